#include "ado/embedded/Funciones.h"

#include "ado/embedded/Tipos.h"

#include <QDateTime>
#include <QLocale>

namespace ado::embedded {

namespace {

QString arg(sqlite3_value* v) {
    const void* p = sqlite3_value_text16(v);
    if (!p) {
        return QString();
    }
    return QString(reinterpret_cast<const QChar*>(p), sqlite3_value_bytes16(v) / 2);
}

bool nulo(sqlite3_value* v) {
    return sqlite3_value_type(v) == SQLITE_NULL;
}

void resultado(sqlite3_context* ctx, const QString& s) {
    sqlite3_result_text16(ctx, s.utf16(), static_cast<int>(s.size() * 2), SQLITE_TRANSIENT);
}

Sesion* sesionDe(sqlite3_context* ctx) {
    return static_cast<Sesion*>(sqlite3_user_data(ctx));
}

int compararCi(void*, int n1, const void* a, int n2, const void* b) {
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    int m1 = n1;
    int m2 = n2;
    while (m1 > 0 && x[m1 - 1] == ' ') {
        --m1;
    }
    while (m2 > 0 && y[m2 - 1] == ' ') {
        --m2;
    }
    // ASCII needs no decoding; anything else is folded as Unicode.
    int i = 0;
    for (; i < m1 && i < m2; ++i) {
        unsigned char c = x[i];
        unsigned char d = y[i];
        if ((c | d) & 0x80) {
            const QString u = QString::fromUtf8(reinterpret_cast<const char*>(x), m1);
            const QString v = QString::fromUtf8(reinterpret_cast<const char*>(y), m2);
            return u.toCaseFolded().compare(v.toCaseFolded());
        }
        c = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        d = static_cast<unsigned char>(d >= 'A' && d <= 'Z' ? d + 32 : d);
        if (c != d) {
            return c < d ? -1 : 1;
        }
    }
    return m1 == m2 ? 0 : (m1 < m2 ? -1 : 1);
}

// Dates kept as text in any accepted form compare as the moments they name.
QString claveFecha(const QString& s) {
    const bool iso = s.size() >= 10 && s[4] == QLatin1Char('-') && s[7] == QLatin1Char('-');
    if (iso && s.size() == 23) {
        return s;
    }
    if (iso && s.size() == 10) {
        return s + QStringLiteral(" 00:00:00.000");
    }
    if (iso && s.size() == 19) {
        return s + QStringLiteral(".000");
    }
    bool ok = false;
    const QString r = fechaIso(s, &ok);
    return ok ? r : s;
}

int compararFechas(void*, int n1, const void* a, int n2, const void* b) {
    const QString x = claveFecha(QString::fromUtf8(static_cast<const char*>(a), n1));
    const QString y = claveFecha(QString::fromUtf8(static_cast<const char*>(b), n2));
    return x.compare(y);
}

#define QX_FN(nombre) void nombre(sqlite3_context* ctx, int argc, sqlite3_value** argv)

QX_FN(fnLen) {
    if (nulo(argv[0])) {
        return sqlite3_result_null(ctx);
    }
    QString s = arg(argv[0]);
    int n = static_cast<int>(s.size());
    while (n > 0 && s[n - 1] == QLatin1Char(' ')) {
        --n;
    }
    sqlite3_result_int(ctx, n);
}

// SQL Server's "+": texts are joined, numbers added, a text next to a number
// read as a number.
QX_FN(fnMas) {
    sqlite3_value* a = argv[0];
    sqlite3_value* b = argv[1];
    if (nulo(a) || nulo(b)) {
        return sqlite3_result_null(ctx);
    }
    const int ta = sqlite3_value_type(a);
    const int tb = sqlite3_value_type(b);
    if (ta == SQLITE_TEXT && tb == SQLITE_TEXT) {
        return resultado(ctx, arg(a) + arg(b));
    }
    if (ta == SQLITE_BLOB || tb == SQLITE_BLOB) {
        QByteArray r(static_cast<const char*>(sqlite3_value_blob(a)), sqlite3_value_bytes(a));
        r.append(static_cast<const char*>(sqlite3_value_blob(b)), sqlite3_value_bytes(b));
        return sqlite3_result_blob(ctx, r.constData(), static_cast<int>(r.size()),
                                   SQLITE_TRANSIENT);
    }
    auto numero = [&](sqlite3_value* v, bool* entero, qint64* i, double* d) -> bool {
        if (sqlite3_value_type(v) == SQLITE_INTEGER) {
            *entero = true;
            *i = sqlite3_value_int64(v);
            *d = static_cast<double>(*i);
            return true;
        }
        if (sqlite3_value_type(v) == SQLITE_FLOAT) {
            *entero = false;
            *d = sqlite3_value_double(v);
            return true;
        }
        const QString t = arg(v).trimmed();
        bool ok = false;
        *i = t.toLongLong(&ok);
        *entero = ok;
        if (ok) {
            *d = static_cast<double>(*i);
            return true;
        }
        *d = t.toDouble(&ok);
        return ok;
    };
    bool ea = false;
    bool eb = false;
    qint64 ia = 0;
    qint64 ib = 0;
    double da = 0;
    double db = 0;
    if (!numero(a, &ea, &ia, &da) || !numero(b, &eb, &ib, &db)) {
        const QString malo = ta == SQLITE_TEXT ? arg(a) : arg(b);
        const QString m =
            QStringLiteral(
                "Conversion failed when converting the nvarchar value '%1' to data type int.")
                .arg(malo);
        return sqlite3_result_error16(ctx, m.utf16(), static_cast<int>(m.size() * 2));
    }
    if (ea && eb) {
        return sqlite3_result_int64(ctx, ia + ib);
    }
    sqlite3_result_double(ctx, da + db);
}

QX_FN(fnCharindex) {
    if (nulo(argv[0]) || nulo(argv[1])) {
        return sqlite3_result_null(ctx);
    }
    int desde = argc > 2 && !nulo(argv[2]) ? sqlite3_value_int(argv[2]) - 1 : 0;
    if (desde < 0) {
        desde = 0;
    }
    const QString buscado = arg(argv[0]);
    const QString texto = arg(argv[1]);
    if (buscado.isEmpty()) {
        return sqlite3_result_int(ctx, 0);
    }
    sqlite3_result_int(ctx,
                       static_cast<int>(texto.indexOf(buscado, desde, Qt::CaseInsensitive)) + 1);
}

QX_FN(fnUpper) {
    if (nulo(argv[0])) {
        return sqlite3_result_null(ctx);
    }
    resultado(ctx, arg(argv[0]).toUpper());
}

QX_FN(fnLower) {
    if (nulo(argv[0])) {
        return sqlite3_result_null(ctx);
    }
    resultado(ctx, arg(argv[0]).toLower());
}

QX_FN(fnReplace) {
    if (nulo(argv[0]) || nulo(argv[1]) || nulo(argv[2])) {
        return sqlite3_result_null(ctx);
    }
    QString s = arg(argv[0]);
    const QString a = arg(argv[1]);
    if (!a.isEmpty()) {
        s.replace(a, arg(argv[2]), Qt::CaseInsensitive);
    }
    resultado(ctx, s);
}

QX_FN(fnLeft) {
    if (nulo(argv[0]) || nulo(argv[1])) {
        return sqlite3_result_null(ctx);
    }
    resultado(ctx, arg(argv[0]).left(qMax(0, sqlite3_value_int(argv[1]))));
}

QX_FN(fnRight) {
    if (nulo(argv[0]) || nulo(argv[1])) {
        return sqlite3_result_null(ctx);
    }
    resultado(ctx, arg(argv[0]).right(qMax(0, sqlite3_value_int(argv[1]))));
}

QX_FN(fnSubstring) {
    if (nulo(argv[0]) || nulo(argv[1]) || nulo(argv[2])) {
        return sqlite3_result_null(ctx);
    }
    const QString s = arg(argv[0]);
    qint64 inicio = sqlite3_value_int64(argv[1]);
    qint64 fin = inicio + sqlite3_value_int64(argv[2]);  // exclusive, 1-based
    inicio = qMax<qint64>(inicio, 1);
    if (fin <= inicio) {
        return resultado(ctx, QString());
    }
    resultado(ctx, s.mid(inicio - 1, fin - inicio));
}

QX_FN(fnGetdate) {
    resultado(ctx,
              QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
}

QX_FN(fnUsuario) {
    resultado(ctx, sesionDe(ctx)->usuario);
}

QX_FN(fnBase) {
    resultado(ctx, sesionDe(ctx)->base);
}

QX_FN(fnServidor) {
    resultado(ctx, sesionDe(ctx)->servidor);
}

QX_FN(fnTrancount) {
    sqlite3_result_int(ctx, sesionDe(ctx)->trancount);
}

QX_FN(fnLike) {
    if (nulo(argv[0]) || nulo(argv[1])) {
        return sqlite3_result_null(ctx);
    }
    QChar esc;
    if (argc > 2) {
        const QString e = arg(argv[2]);
        esc = e.isEmpty() ? QChar() : e[0];
    }
    sqlite3_result_int(ctx, coincideLike(arg(argv[1]), arg(argv[0]), esc) ? 1 : 0);
}

QDateTime leerFecha(sqlite3_value* v, bool* ok) {
    const QString iso = fechaIso(arg(v), ok);
    return QDateTime::fromString(iso, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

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
QX_FN(fnTipo) {
    const TipoSql t = leerTipo(arg(argv[0]));
    const auto cual = reinterpret_cast<intptr_t>(sqlite3_user_data(ctx));
    auto entero = [&](auto opt) {
        if (opt) {
            sqlite3_result_int64(ctx, *opt);
        } else {
            sqlite3_result_null(ctx);
        }
    };
    switch (cual) {
        case 0:
            return resultado(ctx, t.base);
        case 1:
            return entero(t.largoMaximo());
        case 2:
            return entero(t.largoOctetos());
        case 3:
            return entero(t.precisionNumerica());
        case 4:
            return entero(t.escalaNumerica());
        case 5:
            return sqlite3_result_int(ctx, t.tipoOleDb());
        case 6:
            return t.esFecha() ? sqlite3_result_int(ctx, 3) : sqlite3_result_null(ctx);
        case 7: {
            // DBCOLUMNFLAGS without the nullability bits: WRITEUNKNOWN, ISFIXEDLENGTH, ISLONG.
            const bool largo = t.base == QLatin1String("ntext") ||
                               t.base == QLatin1String("text") ||
                               t.base == QLatin1String("image") || t.largo == 0;
            const bool fijo = !largo && !(t.base == QLatin1String("nvarchar") ||
                                          t.base == QLatin1String("varchar") ||
                                          t.base == QLatin1String("varbinary"));
            return sqlite3_result_int(ctx, 0x8 | (fijo ? 0x10 : 0) | (largo ? 0x80 : 0));
        }
        default:
            return sqlite3_result_null(ctx);
    }
}

// OBJECT_ID('[dbo].[X]'): the id of a catalogue object.
QX_FN(fnObjectId) {
    if (nulo(argv[0])) {
        return sqlite3_result_null(ctx);
    }
    QString n = arg(argv[0]).trimmed();
    const int punto = n.lastIndexOf(QLatin1Char('.'));
    if (punto >= 0) {
        n = n.mid(punto + 1);
    }
    n.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    sqlite3* db = sqlite3_context_db_handle(ctx);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT id FROM qx_objetos WHERE name = ?1 AND xtype IN "
                       "('U','V','TR','P','PK','D','UQ','F','C') ORDER BY id LIMIT 1",
                       -1, &st, nullptr);
    const QByteArray u = n.toUtf8();
    sqlite3_bind_text(st, 1, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) {
        sqlite3_result_int64(ctx, sqlite3_column_int64(st, 0));
    } else {
        sqlite3_result_null(ctx);
    }
    sqlite3_finalize(st);
}

QX_FN(fnObjectProperty) {
    if (nulo(argv[0]) || nulo(argv[1])) {
        return sqlite3_result_null(ctx);
    }
    const QString p = arg(argv[1]).toLower();
    QString xtype;
    if (p == QLatin1String("isusertable"))
        xtype = QStringLiteral("U");
    else if (p == QLatin1String("isview"))
        xtype = QStringLiteral("V");
    else if (p == QLatin1String("istrigger"))
        xtype = QStringLiteral("TR");
    else if (p == QLatin1String("isprocedure"))
        xtype = QStringLiteral("P");
    else
        return sqlite3_result_null(ctx);
    sqlite3* db = sqlite3_context_db_handle(ctx);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT xtype FROM qx_objetos WHERE id = ?1", -1, &st, nullptr);
    sqlite3_bind_int64(st, 1, sqlite3_value_int64(argv[0]));
    if (sqlite3_step(st) == SQLITE_ROW) {
        const QString x =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_result_int(ctx, x.compare(xtype, Qt::CaseInsensitive) == 0 ? 1 : 0);
    } else {
        sqlite3_result_null(ctx);
    }
    sqlite3_finalize(st);
}

QX_FN(fnSpace) {
    resultado(ctx, QString(qMax(0, sqlite3_value_int(argv[0])), QLatin1Char(' ')));
}

QX_FN(fnReplicate) {
    if (nulo(argv[0])) {
        return sqlite3_result_null(ctx);
    }
    resultado(ctx, arg(argv[0]).repeated(qMax(0, sqlite3_value_int(argv[1]))));
}

QX_FN(fnIsNumeric) {
    bool ok = false;
    arg(argv[0]).trimmed().toDouble(&ok);
    sqlite3_result_int(ctx, !nulo(argv[0]) && ok ? 1 : 0);
}

QX_FN(fnDatalength) {
    if (nulo(argv[0])) {
        return sqlite3_result_null(ctx);
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_BLOB) {
        return sqlite3_result_int(ctx, sqlite3_value_bytes(argv[0]));
    }
    sqlite3_result_int(ctx, sqlite3_value_bytes16(argv[0]));
}

void crear(sqlite3* db, const char* nombre, int n, void* datos,
           void (*f)(sqlite3_context*, int, sqlite3_value**), bool determinista = true) {
    const int flags = SQLITE_UTF16 | (determinista ? SQLITE_DETERMINISTIC : 0);
    sqlite3_create_function_v2(db, nombre, n, flags, datos, f, nullptr, nullptr, nullptr);
}

}  // namespace

QString plegar(const QString& s) {
    int n = static_cast<int>(s.size());
    while (n > 0 && s[n - 1] == QLatin1Char(' ')) {
        --n;
    }
    return s.left(n).toCaseFolded();
}

bool coincideLike(const QString& texto, const QString& patron, QChar escape) {
    // Iterative matcher with backtracking on '%'.
    const QString t = texto.toCaseFolded();
    const QString p = patron.toCaseFolded();
    int ti = 0;
    int pi = 0;
    int estrellaP = -1;
    int estrellaT = 0;
    auto unPaso = [&](int& pj, QChar c) -> std::optional<bool> {
        // Matches one pattern element at pj against c; advances pj past it.
        const QChar e = p[pj];
        if (!escape.isNull() && e == escape && pj + 1 < p.size()) {
            pj += 2;
            return p[pj - 1] == c;
        }
        if (e == QLatin1Char('_')) {
            ++pj;
            return true;
        }
        if (e == QLatin1Char('[')) {
            const int cierre = static_cast<int>(p.indexOf(QLatin1Char(']'), pj + 1));
            if (cierre > pj) {
                bool negado = false;
                int k = pj + 1;
                if (k < cierre && p[k] == QLatin1Char('^')) {
                    negado = true;
                    ++k;
                }
                bool hay = false;
                for (; k < cierre; ++k) {
                    if (k + 2 < cierre && p[k + 1] == QLatin1Char('-')) {
                        if (c >= p[k] && c <= p[k + 2])
                            hay = true;
                        k += 2;
                    } else if (p[k] == c) {
                        hay = true;
                    }
                }
                pj = cierre + 1;
                return hay != negado;
            }
        }
        ++pj;
        return e == c;
    };
    while (ti < t.size()) {
        if (pi < p.size() && p[pi] == QLatin1Char('%')) {
            estrellaP = ++pi;
            estrellaT = ti;
            continue;
        }
        if (pi < p.size()) {
            int pj = pi;
            if (*unPaso(pj, t[ti])) {
                pi = pj;
                ++ti;
                continue;
            }
        }
        if (estrellaP >= 0) {
            pi = estrellaP;
            ti = ++estrellaT;
            continue;
        }
        return false;
    }
    while (pi < p.size() && p[pi] == QLatin1Char('%')) {
        ++pi;
    }
    return pi == p.size();
}

QString fechaIso(const QString& texto, bool* ok) {
    const QString t = texto.trimmed();
    static const char* formatos[] = {"yyyy-MM-dd HH:mm:ss.zzz",
                                     "yyyy-MM-dd HH:mm:ss",
                                     "yyyy-MM-ddTHH:mm:ss.zzz",
                                     "yyyy-MM-ddTHH:mm:ss",
                                     "yyyy-MM-dd HH:mm",
                                     "yyyy-MM-dd",
                                     "yyyyMMdd",
                                     "yyyyMMdd HH:mm:ss",
                                     "dd/MM/yyyy HH:mm:ss",
                                     "dd/MM/yyyy HH:mm",
                                     "dd/MM/yyyy",
                                     "d/M/yyyy",
                                     "d/M/yyyy H:mm",
                                     "dd/MM/yy HH:mm:ss",
                                     "dd/MM/yy HH:mm",
                                     "dd/MM/yy",
                                     "d/M/yy"};
    for (const char* f : formatos) {
        QDateTime d = QDateTime::fromString(t, QLatin1String(f));
        if (d.isValid()) {
            if (QString::fromLatin1(f).contains(QLatin1String("yy")) &&
                !QString::fromLatin1(f).contains(QLatin1String("yyyy")) && d.date().year() < 1950) {
                d = d.addYears(100);
            }
            if (ok)
                *ok = true;
            return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        }
    }
    if (ok)
        *ok = false;
    return t;
}

void registrarFunciones(sqlite3* db, Sesion* sesion) {
    sqlite3_create_collation_v2(db, kColacion, SQLITE_UTF8, nullptr, compararCi, nullptr);
    sqlite3_create_collation_v2(db, "QXFECHA", SQLITE_UTF8, nullptr, compararFechas, nullptr);
    crear(db, "len", 1, nullptr, fnLen);
    crear(db, "qx_mas", 2, nullptr, fnMas);
    crear(db, "charindex", 2, nullptr, fnCharindex);
    crear(db, "charindex", 3, nullptr, fnCharindex);
    crear(db, "upper", 1, nullptr, fnUpper);
    crear(db, "lower", 1, nullptr, fnLower);
    crear(db, "replace", 3, nullptr, fnReplace);
    crear(db, "qx_left", 2, nullptr, fnLeft);
    crear(db, "qx_right", 2, nullptr, fnRight);
    crear(db, "substring", 3, nullptr, fnSubstring);
    crear(db, "getdate", 0, nullptr, fnGetdate, false);
    crear(db, "qx_usuario", 0, sesion, fnUsuario, false);
    crear(db, "db_name", 0, sesion, fnBase, false);
    crear(db, "qx_db", 0, sesion, fnBase, false);
    crear(db, "qx_servidor", 0, sesion, fnServidor, false);
    crear(db, "qx_trancount", 0, sesion, fnTrancount, false);
    crear(db, "like", 2, nullptr, fnLike);
    crear(db, "like", 3, nullptr, fnLike);
    crear(db, "year", 1, reinterpret_cast<void*>(0), fnParteFecha);
    crear(db, "month", 1, reinterpret_cast<void*>(1), fnParteFecha);
    crear(db, "day", 1, reinterpret_cast<void*>(2), fnParteFecha);
    crear(db, "dateadd", 3, nullptr, fnDateadd);
    crear(db, "datediff", 3, nullptr, fnDatediff);
    crear(db, "qx_convert", 2, nullptr, fnConvert);
    crear(db, "qx_convert", 3, nullptr, fnConvert);
    const char* tipos[] = {"qx_tipo_base",      "qx_tipo_largo",   "qx_tipo_octetos",
                           "qx_tipo_precision", "qx_tipo_escala",  "qx_tipo_oledb",
                           "qx_tipo_fecha",     "qx_tipo_banderas"};
    for (intptr_t i = 0; i < 8; ++i) {
        crear(db, tipos[i], 1, reinterpret_cast<void*>(i), fnTipo);
    }
    crear(db, "object_id", 1, nullptr, fnObjectId, false);
    crear(db, "objectproperty", 2, nullptr, fnObjectProperty, false);
    crear(db, "space", 1, nullptr, fnSpace);
    crear(db, "replicate", 2, nullptr, fnReplicate);
    crear(db, "isnumeric", 1, nullptr, fnIsNumeric);
    crear(db, "datalength", 1, nullptr, fnDatalength);
}

}  // namespace ado::embedded
