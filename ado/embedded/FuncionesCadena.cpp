// SQL Server's string and choice functions that SQLite lacks or answers
// otherwise: STUFF, CONCAT, CONCAT_WS, TRANSLATE, QUOTENAME, PATINDEX, REVERSE,
// CHOOSE, ASCII, CHAR, NCHAR, with the server's NULL rules and errors.
#include "ado/embedded/FuncionesSql.h"

namespace ado::embedded {

using namespace sql;

namespace {

// Windows-1252's characters 0x80 to 0x9F, where it differs from Latin-1: the
// code page of varchar under the server's collation.
constexpr char16_t kCp1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void fallo(sqlite3_context* ctx, long numero, const QString& mensaje) {
    errorValor(ctx, {numero, mensaje});
}

bool algunoNulo(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i) {
        if (nulo(argv[i])) {
            return true;
        }
    }
    return false;
}

QX_FN(fnStuff) {
    Q_UNUSED(argc);
    if (nulo(argv[0]) || nulo(argv[1]) || nulo(argv[2])) {
        return sqlite3_result_null(ctx);
    }
    const QString s = arg(argv[0]);
    const qint64 desde = sqlite3_value_int64(argv[1]);
    const qint64 largo = sqlite3_value_int64(argv[2]);
    if (desde < 1 || desde > s.size() || largo < 0) {
        return sqlite3_result_null(ctx);
    }
    QString r = s;
    r.replace(static_cast<qsizetype>(desde - 1), static_cast<qsizetype>(qMin<qint64>(largo, s.size())),
              arg(argv[3]));
    resultado(ctx, r);
}

QX_FN(fnConcat) {
    if (argc < 2 || argc > 254) {
        return fallo(ctx, 189, QStringLiteral("The concat function requires 2 to 254 arguments."));
    }
    QString r;
    for (int i = 0; i < argc; ++i) {
        r += arg(argv[i]);  // NULL is an empty string
    }
    resultado(ctx, r);
}

QX_FN(fnConcatWs) {
    if (argc < 3 || argc > 254) {
        return fallo(ctx, 189,
                     QStringLiteral("The concat_ws function requires 3 to 254 arguments."));
    }
    QStringList partes;
    for (int i = 1; i < argc; ++i) {
        if (!nulo(argv[i])) {
            partes << arg(argv[i]);
        }
    }
    resultado(ctx, partes.join(arg(argv[0])));
}

QX_FN(fnTranslate) {
    if (algunoNulo(argc, argv)) {
        return sqlite3_result_null(ctx);
    }
    const QString de = arg(argv[1]);
    const QString a = arg(argv[2]);
    if (de.size() != a.size()) {
        return fallo(ctx, 9828,
                     QStringLiteral("The second and third arguments of the TRANSLATE built-in "
                                    "function must contain an equal number of characters."));
    }
    QString s = arg(argv[0]);
    for (QChar& c : s) {
        if (const auto k = de.indexOf(c); k >= 0) {
            c = a[k];
        }
    }
    resultado(ctx, s);
}

QX_FN(fnQuotename) {
    if (nulo(argv[0]) || (argc > 1 && nulo(argv[1]))) {
        return sqlite3_result_null(ctx);
    }
    const QString s = arg(argv[0]);
    const QString q = argc > 1 ? arg(argv[1]) : QStringLiteral("[");
    static const QString pares = QStringLiteral("[]\"\"''()<>{}``");  // opening, closing
    for (qsizetype k = 0; k < pares.size() && q.size() == 1 && s.size() <= 128; k += 2) {
        if (q[0] == pares[k] || q[0] == pares[k + 1]) {
            QString dentro = s;
            dentro.replace(pares[k + 1], QString(2, pares[k + 1]));
            return resultado(ctx, pares[k] + dentro + pares[k + 1]);
        }
    }
    sqlite3_result_null(ctx);
}

QX_FN(fnPatindex) {
    Q_UNUSED(argc);
    if (nulo(argv[0]) || nulo(argv[1])) {
        return sqlite3_result_null(ctx);
    }
    const QString patron = arg(argv[0]);
    const QString s = arg(argv[1]);
    const bool libre = patron.startsWith(QLatin1Char('%'));
    const QString resto = libre ? patron.mid(1) : patron;
    const qsizetype ultimo = libre ? s.size() : 0;
    for (qsizetype i = 0; i <= ultimo; ++i) {
        if (coincideLike(s.mid(i), resto)) {
            return sqlite3_result_int64(ctx, i + 1 > s.size() ? 0 : i + 1);
        }
    }
    sqlite3_result_int(ctx, 0);
}

QX_FN(fnReverse) {
    Q_UNUSED(argc);
    if (nulo(argv[0])) {
        return sqlite3_result_null(ctx);
    }
    QString s = arg(argv[0]);
    std::reverse(s.begin(), s.end());
    resultado(ctx, s);
}

QX_FN(fnChoose) {
    if (argc < 2) {
        return fallo(ctx, 174,
                     QStringLiteral("The choose function requires 2 argument(s)."));
    }
    if (nulo(argv[0])) {
        return sqlite3_result_null(ctx);
    }
    const qint64 i = static_cast<qint64>(sqlite3_value_double(argv[0]));
    if (i < 1 || i >= argc) {
        return sqlite3_result_null(ctx);
    }
    sqlite3_result_value(ctx, argv[i]);
}

QX_FN(fnAscii) {
    Q_UNUSED(argc);
    const QString s = arg(argv[0]);
    if (nulo(argv[0]) || s.isEmpty()) {
        return sqlite3_result_null(ctx);
    }
    const char16_t c = s[0].unicode();
    for (int k = 0; k < 32; ++k) {
        if (kCp1252[k] == c) {
            return sqlite3_result_int(ctx, 0x80 + k);
        }
    }
    sqlite3_result_int(ctx, c < 256 ? c : '?');
}

// CHAR(n): a character of the varchar code page; NULL outside 0-255.
QX_FN(fnChar) {
    Q_UNUSED(argc);
    const qint64 n = sqlite3_value_int64(argv[0]);
    if (nulo(argv[0]) || n < 0 || n > 255) {
        return sqlite3_result_null(ctx);
    }
    resultado(ctx, QString(QChar(n >= 0x80 && n < 0xA0 ? kCp1252[n - 0x80]
                                                        : static_cast<char16_t>(n))));
}

QX_FN(fnNchar) {
    Q_UNUSED(argc);
    const qint64 n = sqlite3_value_int64(argv[0]);
    if (nulo(argv[0]) || n < 0 || n > 0x10FFFF) {
        return sqlite3_result_null(ctx);
    }
    const char32_t c = static_cast<char32_t>(n);
    resultado(ctx, QString::fromUcs4(&c, 1));
}

}  // namespace

void sql::registrarFuncionesCadena(sqlite3* db) {
    const int flags = SQLITE_UTF16 | SQLITE_DETERMINISTIC;
    const struct {
        const char* nombre;
        int argumentos;
        void (*f)(sqlite3_context*, int, sqlite3_value**);
    } funciones[] = {{"stuff", 4, fnStuff},         {"concat", -1, fnConcat},
                     {"concat_ws", -1, fnConcatWs}, {"translate", 3, fnTranslate},
                     {"quotename", 1, fnQuotename}, {"quotename", 2, fnQuotename},
                     {"patindex", 2, fnPatindex},   {"reverse", 1, fnReverse},
                     {"choose", -1, fnChoose},      {"ascii", 1, fnAscii},
                     {"char", 1, fnChar},           {"nchar", 1, fnNchar}};
    for (const auto& f : funciones) {
        sqlite3_create_function_v2(db, f.nombre, f.argumentos, flags, nullptr, f.f, nullptr,
                                   nullptr, nullptr);
    }
}

}  // namespace ado::embedded
