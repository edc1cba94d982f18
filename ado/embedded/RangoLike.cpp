#include "ado/embedded/RangoLike.h"

#include "ado/embedded/Funciones.h"
#include "ado/embedded/FuncionesSql.h"
#include "ado/embedded/Sqlite.h"

namespace ado::embedded {

namespace {

// coincideLike compares the escape with the folded pattern: a character that
// is the escape either way ends the fixed text.
bool esEscape(QChar c, QChar escape) {
    return !escape.isNull() && (c == escape || QString(c).toCaseFolded() == QString(escape));
}

bool puntoFijo(char16_t c) {
    const QChar q(c);
    return !q.isSurrogate() && c != u' ' && QString(q).toCaseFolded() == QString(q);
}

QString patronDe(int argc, sqlite3_value** argv, QChar* escape) {
    *escape = QChar();
    if (argc > 1 && !sql::nulo(argv[1])) {
        const QString e = sql::arg(argv[1]);
        *escape = e.isEmpty() ? QChar() : e[0];
    }
    return sql::arg(argv[0]);
}

QX_FN(fnLikeDesde) {
    if (sql::nulo(argv[0])) {
        return sqlite3_result_null(ctx);
    }
    QChar escape;
    const QString patron = patronDe(argc, argv, &escape);
    sql::resultado(ctx, prefijoLike(patron, escape));
}

QX_FN(fnLikeHasta) {
    if (sql::nulo(argv[0])) {
        return sqlite3_result_null(ctx);
    }
    QChar escape;
    const QString patron = patronDe(argc, argv, &escape);
    if (const auto cota = cotaSuperiorLike(prefijoLike(patron, escape))) {
        return sql::resultado(ctx, *cota);
    }
    sqlite3_result_zeroblob(ctx, 0);  // a blob sorts after every text
}

}  // namespace

QString prefijoLike(const QString& patron, QChar escape) {
    QString fijo;
    for (qsizetype i = 0; i < patron.size(); ++i) {
        const QChar c = patron[i];
        if (esEscape(c, escape) || c == QLatin1Char('%') || c == QLatin1Char('_')) {
            break;
        }
        if (c == QLatin1Char('[')) {
            // "[x]": a set of one plain character is that character.
            const bool unaLetra = i + 2 < patron.size() && patron[i + 2] == QLatin1Char(']') &&
                                  patron[i + 1] != QLatin1Char('^') &&
                                  patron[i + 1] != QLatin1Char(']') &&
                                  !esEscape(patron[i + 1], escape);
            if (!unaLetra) {
                break;
            }
            fijo += patron[i + 1];
            i += 2;
            continue;
        }
        fijo += c;
    }
    // A surrogate left alone at the end would not survive the trip to UTF-8.
    if (!fijo.isEmpty() && fijo.back().isHighSurrogate()) {
        fijo.chop(1);
    }
    fijo = fijo.toCaseFolded();
    while (!fijo.isEmpty() && fijo.back() == QLatin1Char(' ')) {
        fijo.chop(1);  // the collation ignores trailing blanks
    }
    return fijo;
}

std::optional<QString> cotaSuperiorLike(const QString& prefijo) {
    QString cota = prefijo;
    while (!cota.isEmpty()) {
        const char16_t ultimo = cota.back().unicode();
        cota.chop(1);
        if (QChar(ultimo).isSurrogate()) {
            continue;  // drop the whole pair and raise what comes before it
        }
        // The next character that the collation keeps as it is: one that folds
        // to another (an upper-case letter) would sort as that other one.
        for (char32_t c = ultimo + 1; c <= 0xFFFF; ++c) {
            if (puntoFijo(static_cast<char16_t>(c))) {
                return cota + QChar(static_cast<char16_t>(c));
            }
        }
    }
    return std::nullopt;
}

void registrarRangoLike(sqlite3* db) {
    for (int n : {1, 2}) {
        const int flags = SQLITE_UTF16 | SQLITE_DETERMINISTIC;
        sqlite3_create_function_v2(db, "qx_like_desde", n, flags, nullptr, fnLikeDesde, nullptr,
                                   nullptr, nullptr);
        sqlite3_create_function_v2(db, "qx_like_hasta", n, flags, nullptr, fnLikeHasta, nullptr,
                                   nullptr, nullptr);
    }
}

bool columnaDeTextoCi(sqlite3* db, const QString& tabla, const QString& columna) {
    // The column's origin, through any view, as SQLite resolves it.
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = (QStringLiteral("SELECT ") + citar(columna) + QStringLiteral(" FROM ") +
                            citar(tabla) + QStringLiteral(" LIMIT 0"))
                               .toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK || !st) {
        sqlite3_finalize(st);
        return false;
    }
    bool ci = false;
    const char* base = sqlite3_column_database_name(st, 0);
    const char* origen = sqlite3_column_table_name(st, 0);
    const char* nombre = sqlite3_column_origin_name(st, 0);
    if (base && origen && nombre) {
        const char* tipo = nullptr;
        const char* colacion = nullptr;
        if (sqlite3_table_column_metadata(db, base, origen, nombre, &tipo, &colacion, nullptr,
                                          nullptr, nullptr) == SQLITE_OK &&
            colacion && qstricmp(colacion, kColacion) == 0 && tipo) {
            const QByteArray t = QByteArray(tipo).toUpper();
            ci = t.contains("CHAR") || t.contains("TEXT") || t.contains("CLOB");
        }
    }
    sqlite3_finalize(st);
    return ci;
}

}  // namespace ado::embedded
