// Date functions and CONVERT / CAST with SQL Server's meaning.
#include "ado/embedded/FuncionesSql.h"
#include "ado/embedded/Tipos.h"

#include <QDateTime>
#include <cfloat>
#include <cmath>
#include <limits>

namespace ado::embedded {

char parteFecha(const QString& nombre) {
    static const struct {
        const char* nombre;
        char unidad;
    } partes[] = {
        {"yy", 'y'},          {"yyyy", 'y'}, {"year", 'y'},      {"qq", 'q'},     {"q", 'q'},
        {"quarter", 'q'},     {"mm", 'm'},   {"m", 'm'},         {"month", 'm'},  {"wk", 'w'},
        {"ww", 'w'},          {"week", 'w'}, {"dd", 'd'},        {"d", 'd'},      {"day", 'd'},
        {"dy", 'd'},          {"y", 'd'},    {"dayofyear", 'd'}, {"dw", 'd'},     {"w", 'd'},
        {"weekday", 'd'},     {"hh", 'h'},   {"hour", 'h'},      {"mi", 'n'},     {"n", 'n'},
        {"minute", 'n'},      {"ss", 's'},   {"s", 's'},         {"second", 's'}, {"ms", 'l'},
        {"millisecond", 'l'},
    };
    for (const auto& p : partes) {
        if (nombre.compare(QLatin1String(p.nombre), Qt::CaseInsensitive) == 0) {
            return p.unidad;
        }
    }
    return 0;
}

namespace sql {

namespace {

QDateTime leerFecha(sqlite3_value* v) {
    return leerFechaSql(arg(v));
}

// The date and time as written, without a zone: SQL Server's datetime knows none,
// so adding an hour never lands on a skipped or repeated local hour.
QDateTime pared(const QDateTime& d) {
    return QDateTime(d.date(), d.time(), Qt::UTC);
}

qint64 msPared(const QDateTime& d) {
    return d.date().toJulianDay() * 86400000 + d.time().msecsSinceStartOfDay();
}

void error(sqlite3_context* ctx, const QString& m) {
    sqlite3_result_error16(ctx, m.utf16(), static_cast<int>(m.size() * 2));
}

// A DATEADD / DATEDIFF part known to SQL Server, else its error (155).
char unidad(sqlite3_context* ctx, sqlite3_value* v, const char* funcion) {
    const QString p = arg(v);
    const char u = parteFecha(p);
    if (!u) {
        error(ctx,
              QStringLiteral("'%1' is not a recognized %2 option.").arg(p, QLatin1String(funcion)));
    }
    return u;
}

}  // namespace

QX_FN(fnParteFecha) {
    if (nulo(argv[0])) {
        return sqlite3_result_null(ctx);
    }
    const QDateTime d = leerFecha(argv[0]);
    if (!d.isValid()) {
        return sqlite3_result_null(ctx);
    }
    const auto cual = reinterpret_cast<intptr_t>(sqlite3_user_data(ctx));
    sqlite3_result_int(ctx, cual == 0   ? d.date().year()
                            : cual == 1 ? d.date().month()
                                        : d.date().day());
}

QX_FN(fnDateadd) {
    const char u = unidad(ctx, argv[0], "dateadd");
    if (!u) {
        return;
    }
    if (nulo(argv[1]) || nulo(argv[2])) {
        return sqlite3_result_null(ctx);
    }
    QDateTime d = leerFecha(argv[2]);
    if (!d.isValid()) {
        return sqlite3_result_null(ctx);
    }
    d = pared(d);
    const qint64 n = sqlite3_value_int64(argv[1]);
    switch (u) {
        case 'y':
            d = d.addYears(static_cast<int>(n));
            break;
        case 'q':
            d = d.addMonths(static_cast<int>(n * 3));
            break;
        case 'm':
            d = d.addMonths(static_cast<int>(n));
            break;
        case 'w':
            d = d.addDays(n * 7);
            break;
        case 'd':
            d = d.addDays(n);
            break;
        case 'h':
            d = d.addMSecs(n * 3600000);
            break;
        case 'n':
            d = d.addMSecs(n * 60000);
            break;
        case 's':
            d = d.addMSecs(n * 1000);
            break;
        default:
            d = d.addMSecs(n);
    }
    if (!d.isValid() || d.date().year() < 1753 || d.date().year() > 9999) {
        return error(ctx,
                     QStringLiteral("Adding a value to a 'datetime' column caused an overflow."));
    }
    resultado(ctx, d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
}

// Counts the boundaries of the unit crossed between the two moments, as SQL
// Server does: from 10:59 to 11:00 is one hour, from Saturday to Sunday a week.
QX_FN(fnDatediff) {
    const char u = unidad(ctx, argv[0], "datediff");
    if (!u) {
        return;
    }
    if (nulo(argv[1]) || nulo(argv[2])) {
        return sqlite3_result_null(ctx);
    }
    const QDateTime a = leerFecha(argv[1]);
    const QDateTime b = leerFecha(argv[2]);
    if (!a.isValid() || !b.isValid()) {
        return sqlite3_result_null(ctx);
    }
    const QDate da = a.date();
    const QDate db = b.date();
    qint64 r = 0;
    switch (u) {
        case 'y':
            r = db.year() - da.year();
            break;
        case 'q':
            r = (db.year() - da.year()) * 4 + (db.month() - 1) / 3 - (da.month() - 1) / 3;
            break;
        case 'm':
            r = (db.year() - da.year()) * 12 + db.month() - da.month();
            break;
        case 'w':  // weeks start on Sunday whatever DATEFIRST says
            r = da.addDays(-(da.dayOfWeek() % 7)).daysTo(db.addDays(-(db.dayOfWeek() % 7))) / 7;
            break;
        case 'd':
            r = da.daysTo(db);
            break;
        case 'h':
            r = msPared(b) / 3600000 - msPared(a) / 3600000;
            break;
        case 'n':
            r = msPared(b) / 60000 - msPared(a) / 60000;
            break;
        case 's':
            r = msPared(b) / 1000 - msPared(a) / 1000;
            break;
        default:
            r = msPared(b) - msPared(a);
    }
    if (r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max()) {
        return error(ctx,
                     QStringLiteral("The datediff function resulted in an overflow. The number "
                                    "of dateparts separating two date/time instances is too "
                                    "large. Try to use datediff with a less precise datepart."));
    }
    sqlite3_result_int64(ctx, r);
}

namespace {

// A value shown as text in one of CONVERT's date styles.
QString conEstilo(const QDateTime& d, int estilo) {
    switch (estilo) {
        case 103:
            return d.toString(QStringLiteral("dd/MM/yyyy"));
        case 3:
            return d.toString(QStringLiteral("dd/MM/yy"));
        case 101:
            return d.toString(QStringLiteral("MM/dd/yyyy"));
        case 112:
            return d.toString(QStringLiteral("yyyyMMdd"));
        case 108:
            return d.toString(QStringLiteral("HH:mm:ss"));
        case 120:
            return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        default:
            return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    }
}

void aEntero(sqlite3_context* ctx, sqlite3_value* v, const TipoSql& t) {
    const bool bit = t.base == QLatin1String("bit");
    qint64 n = 0;
    if (sqlite3_value_type(v) == SQLITE_TEXT) {
        const QString s = arg(v).trimmed();
        bool ok = s.isEmpty();  // a blank text converts to 0
        if (!ok) {
            n = s.toLongLong(&ok);
        }
        if (!ok && bit &&
            (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
             s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)) {
            ok = true;
            n = s.size() == 4;
        }
        if (!ok) {
            return error(ctx, QStringLiteral("Conversion failed when converting the nvarchar "
                                             "value '%1' to data type %2.")
                                  .arg(arg(v), t.base));
        }
    } else if (sqlite3_value_type(v) == SQLITE_INTEGER) {
        n = sqlite3_value_int64(v);
    } else {
        const double x = std::trunc(sqlite3_value_double(v));
        n = std::fabs(x) < 9.2e18 ? static_cast<qint64>(x) : std::numeric_limits<qint64>::max();
    }
    if (bit) {
        return sqlite3_result_int64(ctx, n != 0);
    }
    const qint64 maximo = t.base == QLatin1String("int")        ? 2147483647
                          : t.base == QLatin1String("smallint") ? 32767
                          : t.base == QLatin1String("tinyint")  ? 255
                                                                : -1;
    const qint64 minimo = t.base == QLatin1String("tinyint") ? 0 : -maximo - 1;
    if (maximo > 0 && (n > maximo || n < minimo)) {
        return error(ctx, QStringLiteral("Arithmetic overflow error converting expression to "
                                         "data type %1.")
                              .arg(t.base));
    }
    sqlite3_result_int64(ctx, n);
}

void aNumero(sqlite3_context* ctx, sqlite3_value* v, const TipoSql& t) {
    const bool decimal = esUnoDe(t.base, {"decimal", "numeric"});
    const bool moneda = esUnoDe(t.base, {"money", "smallmoney"});
    double x = 0;
    if (sqlite3_value_type(v) == SQLITE_TEXT) {
        const QString s = arg(v).trimmed();
        bool ok = s.isEmpty() && !decimal;  // a blank text is 0, except as a decimal
        if (!ok) {
            x = s.toDouble(&ok);
        }
        if (!ok) {
            return error(ctx, moneda ? QStringLiteral("Cannot convert a char value to money. The "
                                                      "char value has incorrect syntax.")
                                     : QStringLiteral("Error converting data type nvarchar to %1.")
                                           .arg(decimal ? QStringLiteral("numeric") : t.base));
        }
    } else {
        x = sqlite3_value_double(v);
    }
    const int escala = decimal ? t.escala : (moneda ? 4 : -1);
    if (escala >= 0) {
        // Halves round away from zero; the factor undoes the binary error of
        // values such as 2.675, stored a hair below the half.
        const double p = std::pow(10.0, escala);
        x = std::round(x * p * (1 + 4 * DBL_EPSILON)) / p;
    }
    if (decimal && std::fabs(x) >= std::pow(10.0, t.precision - t.escala)) {
        return error(ctx, QStringLiteral("Arithmetic overflow error converting nvarchar to data "
                                         "type numeric."));
    }
    sqlite3_result_double(ctx, x);
}

}  // namespace

// CONVERT(type, value[, style]) and CAST(value AS type).
QX_FN(fnConvert) {
    if (nulo(argv[1])) {
        return sqlite3_result_null(ctx);
    }
    const TipoSql t = leerTipo(arg(argv[0]));
    const int estilo = argc > 2 && !nulo(argv[2]) ? sqlite3_value_int(argv[2]) : 0;
    sqlite3_value* v = argv[1];
    if (t.esTexto()) {
        QString s;
        const QDateTime d =
            sqlite3_value_type(v) == SQLITE_TEXT && estilo != 0 ? leerFecha(v) : QDateTime();
        if (d.isValid()) {
            s = conEstilo(d, estilo);
        } else if (sqlite3_value_type(v) == SQLITE_FLOAT) {
            s = QString::number(sqlite3_value_double(v), 'g', 15);
        } else {
            s = arg(v);
        }
        if (t.largo > 0) {
            s = s.left(t.largo);
        }
        return resultado(ctx, s);
    }
    if (t.esFecha()) {
        bool ok = false;
        const QString iso = fechaIso(arg(v), &ok);
        if (!ok) {
            return error(ctx, QStringLiteral("Conversion failed when converting date and/or time "
                                             "from character string."));
        }
        if (t.base == QLatin1String("date")) {
            return resultado(ctx, iso.left(10) + QStringLiteral(" 00:00:00.000"));
        }
        return resultado(ctx, iso);
    }
    if (esUnoDe(t.base, {"int", "smallint", "bigint", "tinyint", "bit"})) {
        return aEntero(ctx, v, t);
    }
    if (esUnoDe(t.base, {"decimal", "numeric", "money", "smallmoney", "float", "real"})) {
        return aNumero(ctx, v, t);
    }
    // uniqueidentifier, binary, varbinary, image: the value as it is.
    sqlite3_result_value(ctx, v);
}

}  // namespace sql
}  // namespace ado::embedded
