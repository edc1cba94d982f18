// Date functions and CONVERT / CAST with SQL Server's meaning.
#include "ado/embedded/FuncionesSql.h"
#include "ado/embedded/Tipos.h"

#include <QDateTime>

namespace ado::embedded::sql {

namespace {

QDateTime leerFecha(sqlite3_value* v, bool* ok) {
    const QString iso = fechaIso(arg(v), ok);
    return fechaHoraIso(iso);
}

QString parte(const QString& p) {
    const QString x = p.toLower();
    if (x == QLatin1String("yy") || x == QLatin1String("yyyy") || x == QLatin1String("year"))
        return QStringLiteral("y");
    if (x == QLatin1String("mm") || x == QLatin1String("m") || x == QLatin1String("month"))
        return QStringLiteral("m");
    if (x == QLatin1String("dd") || x == QLatin1String("d") || x == QLatin1String("day") ||
        x == QLatin1String("dy") || x == QLatin1String("y") || x == QLatin1String("dayofyear"))
        return QStringLiteral("d");
    if (x == QLatin1String("hh") || x == QLatin1String("hour"))
        return QStringLiteral("h");
    if (x == QLatin1String("mi") || x == QLatin1String("n") || x == QLatin1String("minute"))
        return QStringLiteral("n");
    if (x == QLatin1String("ss") || x == QLatin1String("s") || x == QLatin1String("second"))
        return QStringLiteral("s");
    return x;
}

}  // namespace

QX_FN(fnParteFecha) {
    if (nulo(argv[0])) {
        return sqlite3_result_null(ctx);
    }
    bool ok = false;
    const QDateTime d = leerFecha(argv[0], &ok);
    if (!ok) {
        return sqlite3_result_null(ctx);
    }
    const auto cual = reinterpret_cast<intptr_t>(sqlite3_user_data(ctx));
    sqlite3_result_int(ctx, cual == 0   ? d.date().year()
                            : cual == 1 ? d.date().month()
                                        : d.date().day());
}

QX_FN(fnDateadd) {
    if (nulo(argv[1]) || nulo(argv[2])) {
        return sqlite3_result_null(ctx);
    }
    bool ok = false;
    QDateTime d = leerFecha(argv[2], &ok);
    if (!ok) {
        return sqlite3_result_null(ctx);
    }
    const qint64 n = sqlite3_value_int64(argv[1]);
    const QString p = parte(arg(argv[0]));
    if (p == QLatin1String("y"))
        d = d.addYears(static_cast<int>(n));
    else if (p == QLatin1String("m"))
        d = d.addMonths(static_cast<int>(n));
    else if (p == QLatin1String("d"))
        d = d.addDays(n);
    else if (p == QLatin1String("h"))
        d = d.addSecs(n * 3600);
    else if (p == QLatin1String("n"))
        d = d.addSecs(n * 60);
    else
        d = d.addSecs(n);
    resultado(ctx, d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
}

QX_FN(fnDatediff) {
    if (nulo(argv[1]) || nulo(argv[2])) {
        return sqlite3_result_null(ctx);
    }
    bool ok1 = false;
    bool ok2 = false;
    const QDateTime a = leerFecha(argv[1], &ok1);
    const QDateTime b = leerFecha(argv[2], &ok2);
    if (!ok1 || !ok2) {
        return sqlite3_result_null(ctx);
    }
    const QString p = parte(arg(argv[0]));
    qint64 r = 0;
    if (p == QLatin1String("y"))
        r = b.date().year() - a.date().year();
    else if (p == QLatin1String("m"))
        r = (b.date().year() - a.date().year()) * 12 + b.date().month() - a.date().month();
    else if (p == QLatin1String("d"))
        r = a.date().daysTo(b.date());
    else if (p == QLatin1String("h"))
        r = a.secsTo(b) / 3600;
    else if (p == QLatin1String("n"))
        r = a.secsTo(b) / 60;
    else
        r = a.secsTo(b);
    sqlite3_result_int64(ctx, r);
}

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
        bool esFecha = false;
        const QString iso = sqlite3_value_type(v) == SQLITE_TEXT && estilo != 0
                                ? fechaIso(arg(v), &esFecha)
                                : QString();
        if (esFecha) {
            const QDateTime d =
                QDateTime::fromString(iso, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
            switch (estilo) {
                case 103:
                    s = d.toString(QStringLiteral("dd/MM/yyyy"));
                    break;
                case 3:
                    s = d.toString(QStringLiteral("dd/MM/yy"));
                    break;
                case 101:
                    s = d.toString(QStringLiteral("MM/dd/yyyy"));
                    break;
                case 112:
                    s = d.toString(QStringLiteral("yyyyMMdd"));
                    break;
                case 108:
                    s = d.toString(QStringLiteral("HH:mm:ss"));
                    break;
                case 120:
                    s = d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                    break;
                default:
                    s = iso;
            }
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
            return sqlite3_result_error(
                ctx, "Conversion failed when converting date and/or time from character string.",
                -1);
        }
        return resultado(ctx, iso);
    }
    if (t.base == QLatin1String("int") || t.base == QLatin1String("smallint") ||
        t.base == QLatin1String("bigint") || t.base == QLatin1String("tinyint") ||
        t.base == QLatin1String("bit")) {
        if (sqlite3_value_type(v) == SQLITE_TEXT) {
            bool ok = false;
            const qint64 n = arg(v).trimmed().toLongLong(&ok);
            if (!ok) {
                const QString m = QStringLiteral(
                                      "Conversion failed when converting the nvarchar value '%1' "
                                      "to data type %2.")
                                      .arg(arg(v), t.base);
                return sqlite3_result_error16(ctx, m.utf16(), static_cast<int>(m.size() * 2));
            }
            return sqlite3_result_int64(ctx, t.base == QLatin1String("bit") ? (n != 0) : n);
        }
        const qint64 n = static_cast<qint64>(sqlite3_value_double(v));
        return sqlite3_result_int64(ctx, t.base == QLatin1String("bit") ? (n != 0) : n);
    }
    sqlite3_result_double(ctx, sqlite3_value_double(v));
}

// Functions read by the catalogue views over a stored type text.
}  // namespace ado::embedded::sql
