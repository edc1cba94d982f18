// Date functions and CONVERT / CAST with SQL Server's meaning.
#include "ado/embedded/FuncionesAritmetica.h"
#include "ado/embedded/FuncionesSql.h"
#include "ado/embedded/valores/NumeroComoTexto.h"
#include "ado/embedded/Tipos.h"
#include "ado/embedded/valores/ConversionSql.h"
#include "ado/embedded/valores/FechaPrecisa.h"

#include <QDateTime>
#include <QRegularExpression>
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

valores::ReglasFecha reglasDe(sqlite3_context* ctx) {
    const Sesion* s = sesionDe(ctx);
    return s ? s->fechas : valores::ReglasFecha{};
}

const valores::FalloValor kNoEsFecha{
    241, QStringLiteral("Conversion failed when converting date and/or time from character "
                        "string.")};

QDateTime leerFecha(sqlite3_context* ctx, sqlite3_value* v) {
    return leerFechaSql(arg(v), reglasDe(ctx));
}

// A stored datetime2, time or datetimeoffset that the datetime reading would
// not read whole: a time alone, an offset, other than three digits of fraction.
std::optional<TipoSql> tipoPreciso(sqlite3_value* v) {
    if (sqlite3_value_type(v) != SQLITE_TEXT) {
        return std::nullopt;
    }
    auto t = valores::tipoDeGuardado(arg(v));
    if (t && t->base == QLatin1String("datetime2") && t->escala == 3) {
        return std::nullopt;
    }
    return t;
}

// A datetime2, time or datetimeoffset too (to the millisecond, at UTC when it
// has an offset); invalid when the text is no date.
QDateTime leerFechaDeCualquierTipo(sqlite3_context* ctx, sqlite3_value* v) {
    const auto t = tipoPreciso(v);
    if (!t) {
        return leerFecha(ctx, v);
    }
    try {
        return valores::momentoParaDiferencia(arg(v), *t, reglasDe(ctx));
    } catch (const valores::FalloValor&) {
        return {};
    }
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

namespace {

// YEAR, MONTH, DAY: the part of a date; a string that is no date fails with 241.
void parteFecha(sqlite3_context* ctx, sqlite3_value* v, int (QDate::*parte)() const) {
    if (nulo(v)) {
        return sqlite3_result_null(ctx);
    }
    try {
        const valores::Momento m =
            valores::leerMomento(arg(v), valores::ClaseFecha::DateTime, reglasDe(ctx));
        sqlite3_result_int(ctx, (m.fecha.*parte)());
    } catch (const valores::FalloValor& f) {
        errorValor(ctx, f);
    }
}

}  // namespace

QX_FN(fnAnio) {
    parteFecha(ctx, argv[0], &QDate::year);
}

QX_FN(fnMes) {
    parteFecha(ctx, argv[0], &QDate::month);
}

QX_FN(fnDia) {
    parteFecha(ctx, argv[0], &QDate::day);
}

QX_FN(fnDateadd) {
    const char u = unidad(ctx, argv[0], "dateadd");
    if (!u) {
        return;
    }
    if (nulo(argv[1]) || nulo(argv[2])) {
        return sqlite3_result_null(ctx);
    }
    const qint64 n = sqlite3_value_int64(argv[1]);
    if (const auto t = tipoPreciso(argv[2])) {
        // A datetime2, time or datetimeoffset keeps its type and its digits.
        try {
            return resultado(ctx, valores::sumarPreciso(u, n, arg(argv[2]), *t, reglasDe(ctx)));
        } catch (const valores::FalloValor& f) {
            return errorValor(ctx, f);
        }
    }
    QDateTime d = leerFecha(ctx, argv[2]);
    if (!d.isValid()) {
        return errorValor(ctx, kNoEsFecha);
    }
    d = pared(d);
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
        return errorValor(ctx, {517, QStringLiteral("Adding a value to a 'datetime' column "
                                                    "caused an overflow.")});
    }
    resultado(ctx, d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
}

// Counts the boundaries of the unit crossed between the two moments, as SQL
// Server does: from 10:59 to 11:00 is one hour, from Saturday to Sunday a week.
namespace {

// The boundaries of unit `u` crossed from `a` to `b`, as DATEDIFF counts them.
qint64 diferenciaFechas(char u, const QDateTime& a, const QDateTime& b) {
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
    return r;
}

// DATEDIFF and DATEDIFF_BIG (`grande`): the arguments read, NULL for a NULL
// date; false when the result is already set.
std::optional<qint64> diferenciaDeArgumentos(sqlite3_context* ctx, sqlite3_value** argv,
                                             const char* nombre) {
    const char u = unidad(ctx, argv[0], nombre);
    if (!u) {
        return std::nullopt;
    }
    if (nulo(argv[1]) || nulo(argv[2])) {
        sqlite3_result_null(ctx);
        return std::nullopt;
    }
    const QDateTime a = leerFechaDeCualquierTipo(ctx, argv[1]);
    const QDateTime b = leerFechaDeCualquierTipo(ctx, argv[2]);
    if (!a.isValid() || !b.isValid()) {
        errorValor(ctx, kNoEsFecha);
        return std::nullopt;
    }
    return diferenciaFechas(u, a, b);
}

}  // namespace

// DATEDIFF_BIG counts the same boundaries into a bigint: even nanoseconds
// between any two dates of the types' range fit.
QX_FN(fnDatediffBig) {
    if (const auto r = diferenciaDeArgumentos(ctx, argv, "datediff_big")) {
        sqlite3_result_int64(ctx, *r);
    }
}

QX_FN(fnDatediff) {
    const auto d = diferenciaDeArgumentos(ctx, argv, "datediff");
    if (!d) {
        return;
    }
    const qint64 r = *d;
    if (r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max()) {
        return errorValor(ctx,
                          {535, QStringLiteral("The datediff function resulted in an overflow. "
                                               "The number of dateparts separating two date/time "
                                               "instances is too large. Try to use datediff with "
                                               "a less precise datepart.")});
    }
    sqlite3_result_int64(ctx, r);
}

QVariant valorDe(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return QVariant(static_cast<qint64>(sqlite3_value_int64(v)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_value_double(v));
        case SQLITE_TEXT:
            return QVariant(arg(v));
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char*>(sqlite3_value_blob(v)),
                                       sqlite3_value_bytes(v)));
        default:
            return QVariant();
    }
}

void resultadoValor(sqlite3_context* ctx, const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::LongLong:
            return sqlite3_result_int64(ctx, v.toLongLong());
        case QMetaType::Double:
            return sqlite3_result_double(ctx, v.toDouble());
        case QMetaType::QString:
            return resultado(ctx, v.toString());
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            return sqlite3_result_blob(ctx, b.constData(), static_cast<int>(b.size()),
                                       SQLITE_TRANSIENT);
        }
        default:
            return sqlite3_result_null(ctx);
    }
}

// CONVERT(type, value[, style]) and CAST(value AS type). The engine keeps dates
// as text, so a text in the stored form is taken for a date when written as text.
namespace {

// A number of known type (the fourth argument, a valores::TipoNumero code)
// written as text in its type's own form; 8115 when the text is longer than
// the target, as the server refuses to cut a number.
std::optional<QString> numeroEnTexto(sqlite3_value* v, sqlite3_value* codigo, const TipoSql& t,
                                     int estilo) {
    const auto tipo = valores::TipoNumero::deCodigo(sqlite3_value_int64(codigo));
    std::optional<QString> s = valores::numeroComoTexto(valorDe(v), tipo, estilo);
    if (!s || t.largo <= 0 || s->size() <= t.largo) {
        return s;
    }
    if (tipo.clase == valores::TipoNumero::Clase::Flotante) {
        return s->left(t.largo);
    }
    valores::fallar(8115, QStringLiteral("Arithmetic overflow error converting %1 to data type %2.")
                              .arg(tipo.clase == valores::TipoNumero::Clase::Decimal
                                       ? QStringLiteral("numeric")
                                       : QStringLiteral("expression"),
                                   t.base));
}

// CONVERT's styles 1 and 2 between binary and text: the bytes as hexadecimal
// digits, with "0x" in style 1 and without in style 2 (style 0 keeps the bytes
// as characters). 8114-like failure when a text is not such digits.
std::optional<QVariant> binarioEnEstilo(sqlite3_value* v, const TipoSql& t, int estilo) {
    const bool desdeBinario = sqlite3_value_type(v) == SQLITE_BLOB;
    if (desdeBinario && t.esTexto()) {
        const QByteArray b(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
        QString s = QString::fromLatin1(b.toHex().toUpper());
        if (estilo == 1) {
            s.prepend(QStringLiteral("0x"));
        }
        return QVariant(t.largo > 0 ? s.left(t.largo) : s);
    }
    if (desdeBinario || !t.esBinario() || sqlite3_value_type(v) != SQLITE_TEXT) {
        return std::nullopt;
    }
    QString s = arg(v);
    const bool prefijo = s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    if (estilo == 1 && !prefijo) {
        valores::fallar(8114, QStringLiteral("Error converting data type varchar to %1.").arg(t.base));
    }
    if (prefijo) {
        s = s.mid(2);
    }
    static const QRegularExpression hex(QStringLiteral("^([0-9A-Fa-f]{2})*$"));
    if (!hex.match(s).hasMatch()) {
        valores::fallar(8114, QStringLiteral("Error converting data type varchar to %1.").arg(t.base));
    }
    QByteArray b = QByteArray::fromHex(s.toLatin1());
    if (t.largo > 0) {
        b = b.left(t.largo);
    }
    return QVariant(b);
}

// The value layer cannot tell a varchar from an nvarchar and names every text
// nvarchar; the translation names a one-byte text source ("varchar", "char")
// in a fourth argument, and SQL Server's message names it so.
valores::FalloValor conOrigen(valores::FalloValor f, int argc, sqlite3_value** argv) {
    if (argc > 3 && sqlite3_value_type(argv[3]) == SQLITE_TEXT &&
        (f.nativo == 245 || f.nativo == 244 || f.nativo == 248 || f.nativo == 8114 ||
         f.nativo == 242)) {
        const qsizetype k = f.mensaje.indexOf(QLatin1String("nvarchar"));
        if (k >= 0) {
            f.mensaje.replace(k, 8, arg(argv[3]));
        }
    }
    return f;
}

// CONVERT, and TRY_CONVERT (`intento`): NULL where the value does not convert,
// an error still where the types never do (529).
void convertir(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool intento) {
    if (nulo(argv[1])) {
        return sqlite3_result_null(ctx);
    }
    const TipoSql t = leerTipo(arg(argv[0]));
    const int estilo = argc > 2 && !nulo(argv[2]) ? sqlite3_value_int(argv[2]) : -1;
    const valores::ReglasFecha reglas = reglasDe(ctx);
    try {
        if (estilo == 1 || estilo == 2) {
            if (auto b = binarioEnEstilo(argv[1], t, estilo)) {
                return resultadoValor(ctx, *b);
            }
        }
        if (t.esTexto() && argc > 3) {
            if (auto s = numeroEnTexto(argv[1], argv[3], t, estilo)) {
                return resultado(ctx, *s);
            }
        }
        if (t.esTexto() && sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
            if (const auto iso = valores::desfaseEnIso(arg(argv[1]), estilo, reglas)) {
                return resultado(ctx, t.largo > 0 ? iso->left(t.largo) : *iso);
            }
            if (const auto m = valores::leerGuardada(arg(argv[1]))) {
                QString s = valores::fechaComoTexto(*m, qMax(0, estilo), reglas);
                if (t.largo > 0) {
                    s = s.left(t.largo);
                }
                return resultado(ctx, s);
            }
        }
        resultadoValor(ctx, valores::convertirValor(valorDe(argv[1]), t, reglas,
                                                    valores::Modo::Explicito, estilo));
        if (esUnoDe(t.base, {"float", "real"})) {
            sqlite3_result_subtype(ctx, kSubtipoFlotante);  // arithmetic keeps it binary
        }
    } catch (const valores::FalloValor& f) {
        if (intento && f.nativo != 529) {
            return sqlite3_result_null(ctx);
        }
        errorValor(ctx, conOrigen(f, argc, argv));
    }
}

}  // namespace

QX_FN(fnConvert) {
    convertir(ctx, argc, argv, false);
}

QX_FN(fnTryConvert) {
    convertir(ctx, argc, argv, true);
}

// The column type of a qx_a call, read once per statement: SQLite keeps it with
// the constant argument between rows.
TipoSql tipoDeColumna(sqlite3_context* ctx, sqlite3_value* tipo) {
    if (const auto* t = static_cast<const TipoSql*>(sqlite3_get_auxdata(ctx, 0))) {
        return *t;
    }
    const TipoSql t = leerTipo(arg(tipo));
    sqlite3_set_auxdata(ctx, 0, new TipoSql(t), [](void* p) { delete static_cast<TipoSql*>(p); });
    return t;
}

// A value that already is what the column stores: a whole number within an
// integer type's range, a float into float, a real already at a money's or
// decimal's scale (x * 10^s is whole and reads back as x) within its digits.
bool yaEsDelTipo(sqlite3_value* v, int tipo, const TipoSql& t) {
    if (tipo == SQLITE_INTEGER) {
        const qint64 x = sqlite3_value_int64(v);
        const qint64 limite = t.base == QLatin1String("int")        ? 2147483647
                              : t.base == QLatin1String("smallint") ? 32767
                              : t.base == QLatin1String("bigint")   ? INT64_MAX
                              : t.base == QLatin1String("money")    ? 922337203685477
                              : t.base == QLatin1String("float")    ? (qint64(1) << 53)
                                                                    : -1;
        return limite >= 0 && x <= limite && x >= -limite;
    }
    if (tipo != SQLITE_FLOAT) {
        return false;
    }
    if (t.base == QLatin1String("float")) {
        return true;
    }
    const bool moneda = t.base == QLatin1String("money");
    if (!moneda && !esUnoDe(t.base, {"decimal", "numeric"})) {
        return false;
    }
    const int escala = moneda ? 4 : t.escala;
    const int enteros = moneda ? 14 : t.precision - t.escala;
    if (escala < 0 || escala > 15 || enteros < 0 || enteros > 15) {
        return false;
    }
    static constexpr double kPotencias[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double x = sqlite3_value_double(v);
    const double escalado = std::nearbyint(x * kPotencias[escala]);
    return std::fabs(escalado) < 9007199254740992.0 && escalado / kPotencias[escala] == x &&
           std::fabs(x) < kPotencias[enteros];
}

// qx_a(type, value): the value an INSERT or UPDATE stores in a column of that type.
QX_FN(fnAColumna) {
    if (nulo(argv[1])) {
        return sqlite3_result_null(ctx);
    }
    // The common cases cost no conversion: a text into a text column, a value
    // that already is of the column's type.
    const TipoSql t = tipoDeColumna(ctx, argv[0]);
    const int tipo = sqlite3_value_type(argv[1]);
    if ((tipo == SQLITE_TEXT && t.esTexto()) || yaEsDelTipo(argv[1], tipo, t)) {
        return sqlite3_result_value(ctx, argv[1]);
    }
    try {
        resultadoValor(ctx, valores::convertirValor(valorDe(argv[1]), t, reglasDe(ctx),
                                                    valores::Modo::Columna));
    } catch (const valores::FalloValor& f) {
        errorValor(ctx, f);
    }
}

}  // namespace sql
}  // namespace ado::embedded
