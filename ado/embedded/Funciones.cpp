// The SQL functions registered on every connection: T-SQL's built-ins that SQLite
// lacks or spells otherwise, and the session's values (SYSTEM_USER, DB_NAME()).
#include "ado/embedded/FuncionesSql.h"
#include "ado/embedded/Colaciones.h"
#include "ado/embedded/RangoLike.h"
#include "ado/embedded/Sqlite.h"
#include "ado/embedded/Tipos.h"

#include <QDateTime>
#include <QRegularExpression>
#include <climits>

namespace ado::embedded {

using namespace sql;

namespace {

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

// The right operand of / and %: SQL Server fails on a zero divisor (8134)
// where SQLite gives NULL.
QX_FN(fnDivisor) {
    Q_UNUSED(argc);
    sqlite3_value* v = argv[0];
    const int tipo = sqlite3_value_numeric_type(v);
    if ((tipo == SQLITE_INTEGER && sqlite3_value_int64(v) == 0) ||
        (tipo == SQLITE_FLOAT && sqlite3_value_double(v) == 0.0)) {
        return errorValor(ctx, {8134, QStringLiteral("Divide by zero error encountered.")});
    }
    sqlite3_result_value(ctx, v);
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

// A negative length is the server's 536 (LEFT, RIGHT) or 537 (SUBSTRING).
bool largoNegativo(sqlite3_context* ctx, sqlite3_value* largo, const char* funcion) {
    if (sqlite3_value_int64(largo) >= 0) {
        return false;
    }
    if (qstrcmp(funcion, "substring") == 0) {
        errorValor(ctx, {537, QStringLiteral("Invalid length parameter passed to the LEFT or "
                                             "SUBSTRING function.")});
    } else {
        errorValor(ctx, {536, QStringLiteral("Invalid length parameter passed to the %1 function.")
                                  .arg(QLatin1String(funcion))});
    }
    return true;
}

QX_FN(fnLeft) {
    if (nulo(argv[0]) || nulo(argv[1])) {
        return sqlite3_result_null(ctx);
    }
    if (largoNegativo(ctx, argv[1], "left")) {
        return;
    }
    resultado(ctx, arg(argv[0]).left(sqlite3_value_int(argv[1])));
}

QX_FN(fnRight) {
    if (nulo(argv[0]) || nulo(argv[1])) {
        return sqlite3_result_null(ctx);
    }
    if (largoNegativo(ctx, argv[1], "right")) {
        return;
    }
    resultado(ctx, arg(argv[0]).right(sqlite3_value_int(argv[1])));
}

QX_FN(fnSubstring) {
    if (nulo(argv[0]) || nulo(argv[1]) || nulo(argv[2])) {
        return sqlite3_result_null(ctx);
    }
    if (largoNegativo(ctx, argv[2], "substring")) {
        return;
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
    resultado(ctx, ahoraLocal());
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

// @@TEXTSIZE: SET TEXTSIZE's bytes, 2147483647 while every byte goes.
QX_FN(fnTamanoTexto) {
    const int n = sesionDe(ctx)->textSize;
    sqlite3_result_int(ctx, n > 0 ? n : INT_MAX);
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
    // Trailing blanks of the value are ignored ('abc  ' LIKE 'abc'), those of
    // the pattern are not ('abc' LIKE 'abc ' is false), as on the server.
    QString valor = arg(argv[1]);
    const QString patron = arg(argv[0]);
    bool coincide = coincideLike(valor, patron, esc);
    if (!coincide && valor.endsWith(QLatin1Char(' '))) {
        while (valor.endsWith(QLatin1Char(' '))) {
            valor.chop(1);
        }
        coincide = coincideLike(valor, patron, esc);
    }
    sqlite3_result_int(ctx, coincide ? 1 : 0);
}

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
            return entero(t.precisionFecha());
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

QX_FN(fnError) {
    sqlite3_result_int64(ctx, sesionDe(ctx)->error);
}

// STR(number [, length [, decimals]]): right-aligned, "*" when it does not fit.
QX_FN(fnStr) {
    if (nulo(argv[0])) {
        return sqlite3_result_null(ctx);
    }
    const int largo = argc > 1 ? sqlite3_value_int(argv[1]) : 10;
    const int decimales = argc > 2 ? qBound(0, sqlite3_value_int(argv[2]), 16) : 0;
    const QString t = QString::number(sqlite3_value_double(argv[0]), 'f', decimales);
    resultado(ctx, t.size() > largo ? QString(qMax(0, largo), QLatin1Char('*'))
                                    : t.rightJustified(largo));
}

// IS_SRVROLEMEMBER('sysadmin') and IS_MEMBER('db_owner'): an administrator login
// holds both roles, any other login neither.
QX_FN(fnEsMiembro) {
    if (nulo(argv[0])) {
        return sqlite3_result_null(ctx);
    }
    const QString rol = arg(argv[0]).trimmed().toLower();
    const bool conocido = rol == QLatin1String("sysadmin") || rol == QLatin1String("db_owner") ||
                          rol == QLatin1String("public");
    if (!conocido) {
        return sqlite3_result_null(ctx);
    }
    sqlite3_result_int(ctx, rol == QLatin1String("public") || sesionDe(ctx)->administrador ? 1 : 0);
}

// A negative count gives NULL, as on the server; a varchar stops at 8000.
QX_FN(fnSpace) {
    const qint64 n = sqlite3_value_int64(argv[0]);
    if (nulo(argv[0]) || n < 0) {
        return sqlite3_result_null(ctx);
    }
    resultado(ctx, QString(static_cast<int>(qMin<qint64>(n, 8000)), QLatin1Char(' ')));
}

QX_FN(fnReplicate) {
    const qint64 veces = sqlite3_value_int64(argv[1]);
    if (nulo(argv[0]) || nulo(argv[1]) || veces < 0) {
        return sqlite3_result_null(ctx);
    }
    const QString texto = arg(argv[0]);
    const int tope = argc > 2 ? sqlite3_value_int(argv[2]) : 0;  // a string not (max) stops there
    qint64 n = veces;
    if (tope > 0 && !texto.isEmpty()) {
        n = qMin<qint64>(n, tope / texto.size() + 1);
    }
    // SQLite holds no text past 1 GB; the server's (max) types stop at 2 GB.
    if (n * texto.size() > 1000000000LL) {
        return sqlite3_result_error_toobig(ctx);
    }
    QString r = texto.repeated(static_cast<int>(n));
    if (tope > 0) {
        r.truncate(tope);
    }
    resultado(ctx, r);
}

// 1 for what converts to some number type, money's forms included, as the
// server's ISNUMERIC answers: a sign or a currency symbol alone, thousands
// separators ("$1,000.50", "-", "+", "."), a float's exponent ("1e5").
QX_FN(fnIsNumeric) {
    static const QRegularExpression flotante(
        QStringLiteral(R"(^[+-]?(\d+[.]?\d*|[.]\d+)([eEdD][+-]?\d+)?$)"));
    static const QRegularExpression dinero(QStringLiteral(
        R"(^[+-]?[$\x{20AC}\x{00A3}\x{00A5}\x{00A2}]?[+-]?[\d,]*[.]?\d*$)"));
    if (nulo(argv[0]) || sqlite3_value_type(argv[0]) == SQLITE_BLOB) {
        return sqlite3_result_int(ctx, 0);
    }
    const QString t = arg(argv[0]).trimmed();
    const bool numero =
        !t.isEmpty() && (flotante.match(t).hasMatch() || dinero.match(t).hasMatch());
    sqlite3_result_int(ctx, numero ? 1 : 0);
}

QX_FN(fnDatalength) {
    if (nulo(argv[0])) {
        return sqlite3_result_null(ctx);
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_BLOB) {
        return sqlite3_result_int(ctx, sqlite3_value_bytes(argv[0]));
    }
    if (argc > 2) {
        // char(n) and nchar(n) hold n characters whatever was written.
        return sqlite3_result_int(ctx, sqlite3_value_int(argv[2]));
    }
    if (argc > 1) {
        // A one-byte type: a character a byte, as in the server's code page.
        return sqlite3_result_int(ctx, sqlite3_value_bytes16(argv[0]) / 2);
    }
    sqlite3_result_int(ctx, sqlite3_value_bytes16(argv[0]));
}

void crear(sqlite3* db, const char* nombre, int n, void* datos,
           void (*f)(sqlite3_context*, int, sqlite3_value**), bool determinista = true) {
    const int flags = SQLITE_UTF16 | (determinista ? SQLITE_DETERMINISTIC : 0);
    sqlite3_create_function_v2(db, nombre, n, flags, datos, f, nullptr, nullptr, nullptr);
}

}  // namespace

void registrarFunciones(sqlite3* db, Sesion* sesion) {
    sqlite3_create_collation_v2(db, kColacion, SQLITE_UTF8, nullptr, compararCi, nullptr);
    sqlite3_create_collation_v2(db, "QXFECHA", SQLITE_UTF8, sesion, compararFechas, nullptr);
    registrarColaciones(db);
    registrarAgregados(db);
    crear(db, "qx_divisor", 1, nullptr, fnDivisor);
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
    crear(db, "qx_textsize", 0, sesion, fnTamanoTexto, false);
    crear(db, "qx_trancount", 0, sesion, fnTrancount, false);
    crear(db, "like", 2, nullptr, fnLike);
    crear(db, "like", 3, nullptr, fnLike);
    registrarRangoLike(db);
    // The date functions read strings under the session's DATEFORMAT and LANGUAGE.
    crear(db, "year", 1, sesion, fnAnio, false);
    crear(db, "month", 1, sesion, fnMes, false);
    crear(db, "day", 1, sesion, fnDia, false);
    crear(db, "dateadd", 3, sesion, fnDateadd, false);
    crear(db, "datediff", 3, sesion, fnDatediff, false);
    crear(db, "datediff_big", 3, sesion, fnDatediffBig, false);
    crear(db, "qx_convert", 2, sesion, fnConvert, false);
    crear(db, "qx_convert", 3, sesion, fnConvert, false);
    crear(db, "qx_convert", 4, sesion, fnConvert, false);
    crear(db, "qx_try_convert", 2, sesion, fnTryConvert, false);
    crear(db, "qx_try_convert", 3, sesion, fnTryConvert, false);
    crear(db, "qx_try_convert", 4, sesion, fnTryConvert, false);
    crear(db, "qx_a", 2, sesion, fnAColumna, false);
    // Their twins for computed columns, which SQLite computes only with functions
    // declared deterministic: over a typed column's values they are.
    crear(db, "year_c", 1, sesion, fnAnio);
    crear(db, "month_c", 1, sesion, fnMes);
    crear(db, "day_c", 1, sesion, fnDia);
    crear(db, "dateadd_c", 3, sesion, fnDateadd);
    crear(db, "datediff_c", 3, sesion, fnDatediff);
    crear(db, "datediff_big_c", 3, sesion, fnDatediffBig);
    for (int n = 2; n <= 4; ++n) {
        crear(db, "qx_convert_c", n, sesion, fnConvert);
        crear(db, "qx_try_convert_c", n, sesion, fnTryConvert);
    }
    crear(db, "qx_a_c", 2, sesion, fnAColumna);
    const char* tipos[] = {"qx_tipo_base",      "qx_tipo_largo",   "qx_tipo_octetos",
                           "qx_tipo_precision", "qx_tipo_escala",  "qx_tipo_oledb",
                           "qx_tipo_fecha",     "qx_tipo_banderas"};
    for (intptr_t i = 0; i < 8; ++i) {
        crear(db, tipos[i], 1, reinterpret_cast<void*>(i), fnTipo);
    }
    crear(db, "qx_error", 0, sesion, fnError, false);
    crear(db, "space", 1, nullptr, fnSpace);
    crear(db, "is_srvrolemember", 1, sesion, fnEsMiembro, false);
    crear(db, "is_member", 1, sesion, fnEsMiembro, false);
    crear(db, "str", 1, nullptr, fnStr);
    crear(db, "str", 2, nullptr, fnStr);
    crear(db, "str", 3, nullptr, fnStr);
    crear(db, "replicate", 2, nullptr, fnReplicate);
    crear(db, "replicate", 3, nullptr, fnReplicate);
    crear(db, "isnumeric", 1, nullptr, fnIsNumeric);
    crear(db, "datalength", 1, nullptr, fnDatalength);
    crear(db, "datalength", 2, nullptr, fnDatalength);
    crear(db, "datalength", 3, nullptr, fnDatalength);
    registrarFuncionesCatalogo(db, sesion);
    registrarFuncionesTipos(db);
    registrarFuncionesConsulta(db);
    registrarFuncionesCadena(db);
    registrarFuncionesNumeros(db);
    registrarFuncionesFechaPartes(db, sesion);
    registrarFuncionesAgregadas(db);
    registrarFuncionesFormato(db, sesion);
}

}  // namespace ado::embedded
