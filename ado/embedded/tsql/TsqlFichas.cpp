/*
 * Splits T-SQL text into tokens and holds the keyword table and the helpers that throw the
 * parser's syntax errors. Lector walks the text once, keeping the offset, the line and where that
 * line starts. It skips blanks and comments, then picks a reader from the first character:
 * strings, bracketed or quoted names, numbers, money, binary, variables, words or symbols. Each
 * reader moves the shared offset past its token. LectorTsql wraps Lector behind the header's
 * opaque Estado, and tokenizarTsql drains it until Fin, with errors carrying SQL Server's message
 * numbers and the position where the token or comment began.
 */
#include "ado/embedded/tsql/TsqlFichas.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace ado::embedded::tsql {

namespace {

// SQL Server's reserved keywords (Transact-SQL and ODBC-only words left out).
const char* const kReservadas[] = {
    "ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "AUTHORIZATION", "BACKUP", "BEGIN",
    "BETWEEN", "BREAK", "BROWSE", "BULK", "BY", "CASCADE", "CASE", "CHECK", "CHECKPOINT",
    "CLOSE", "CLUSTERED", "COALESCE", "COLLATE", "COLUMN", "COMMIT", "COMPUTE", "CONSTRAINT",
    "CONTAINS", "CONTAINSTABLE", "CONTINUE", "CONVERT", "CREATE", "CROSS", "CURRENT",
    "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_USER", "CURSOR", "DATABASE",
    "DBCC", "DEALLOCATE", "DECLARE", "DEFAULT", "DELETE", "DENY", "DESC", "DISK", "DISTINCT",
    "DISTRIBUTED", "DOUBLE", "DROP", "DUMP", "ELSE", "END", "ERRLVL", "ESCAPE", "EXCEPT", "EXEC",
    "EXECUTE", "EXISTS", "EXIT", "EXTERNAL", "FETCH", "FILE", "FILLFACTOR", "FOR", "FOREIGN",
    "FREETEXT", "FREETEXTTABLE", "FROM", "FULL", "FUNCTION", "GOTO", "GRANT", "GROUP", "HAVING",
    "HOLDLOCK", "IDENTITY", "IDENTITY_INSERT", "IDENTITYCOL", "IF", "IN", "INDEX", "INNER",
    "INSERT", "INTERSECT", "INTO", "IS", "JOIN", "KEY", "KILL", "LEFT", "LIKE", "LINENO", "LOAD",
    "MERGE", "NATIONAL", "NOCHECK", "NONCLUSTERED", "NOT", "NULL", "NULLIF", "OF", "OFF",
    "OFFSETS", "ON", "OPEN", "OPENDATASOURCE", "OPENQUERY", "OPENROWSET", "OPENXML", "OPTION",
    "OR", "ORDER", "OUTER", "OVER", "PERCENT", "PIVOT", "PLAN", "PRECISION", "PRIMARY", "PRINT",
    "PROC", "PROCEDURE", "PUBLIC", "RAISERROR", "READ", "READTEXT", "RECONFIGURE", "REFERENCES",
    "REPLICATION", "RESTORE", "RESTRICT", "RETURN", "REVERT", "REVOKE", "RIGHT", "ROLLBACK",
    "ROWCOUNT", "ROWGUIDCOL", "RULE", "SAVE", "SCHEMA", "SECURITYAUDIT", "SELECT",
    "SEMANTICKEYPHRASETABLE", "SEMANTICSIMILARITYDETAILSTABLE", "SEMANTICSIMILARITYTABLE",
    "SESSION_USER", "SET", "SETUSER", "SHUTDOWN", "SOME", "STATISTICS", "SYSTEM_USER", "TABLE",
    "TABLESAMPLE", "TEXTSIZE", "THEN", "TO", "TOP", "TRAN", "TRANSACTION", "TRIGGER", "TRUNCATE",
    "TRY_CONVERT", "TSEQUAL", "UNION", "UNIQUE", "UNPIVOT", "UPDATE", "UPDATETEXT", "USE", "USER",
    "VALUES", "VARYING", "VIEW", "WAITFOR", "WHEN", "WHERE", "WHILE", "WITH",
    "WRITETEXT",
};

// Only a-z in `a` are upper-cased, so `b` must be upper-case ASCII to match; lengths are compared
// first, so the loop never indexes past either side.
bool igualAscii(QStringView a, const char* b) {
    const auto n = static_cast<qsizetype>(std::strlen(b));
    if (a.size() != n) {
        return false;
    }
    for (qsizetype i = 0; i < n; ++i) {
        char16_t c = a[i].unicode();
        if (c >= u'a' && c <= u'z') {
            c = static_cast<char16_t>(c - 32);
        }
        if (c != static_cast<unsigned char>(b[i])) {
            return false;
        }
    }
    return true;
}

// Characters that may begin a word; sigueNombre adds those allowed after the first, so "a@b#1"
// reads as one word.
bool letra(QChar c) { return c.isLetter() || c == u'_'; }
bool sigueNombre(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$';
}
bool digito(QChar c) { return c >= u'0' && c <= u'9'; }
bool hex(QChar c) {
    return digito(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// One-character symbols; the two-character operators are recognised separately in leerSimbolo
// before this list is tried.
const char kSimples[] = "+-*/%&|^~=<>(),.;:{}";

// Single-pass cursor over the text: i_ only grows, and linea_ and inicioLinea_ change only in
// avanzar, so any step that may cross a newline goes through it.
class Lector {
  public:
    explicit Lector(const QString& sql)
        : s_(sql), c_(sql.constData()), n_(static_cast<int>(sql.size())) {}

    // The next token; Fin at the end of the text, and again after it.
    Ficha siguiente() {
        // Blanks and comments are skipped first, so the token's start offset and position fall on
        // its first real character.
        saltarBlancos();
        Ficha f;
        f.inicio = i_;
        f.pos = aqui();
        // At the end f keeps its default type Fin with inicio equal to fin, so later calls keep
        // returning Fin.
        if (i_ < n_) {
            leerFicha(f);
        }
        f.fin = i_;
        return f;
    }

  private:
    Posicion aqui() const { return {linea_, i_ - inicioLinea_ + 1}; }
    // Out-of-range lookahead returns a null QChar, which equals none of the characters tested, so
    // callers peek ahead without their own bounds checks.
    QChar en(int k) const { return k < n_ ? c_[k] : QChar(); }

    void avanzar() {
        if (c_[i_] == u'\n') {
            ++linea_;
            inicioLinea_ = i_ + 1;
        }
        ++i_;
    }

    void saltarBlancos() {
        while (i_ < n_) {
            if (c_[i_].isSpace()) {
                avanzar();
            } else if (c_[i_] == u'-' && en(i_ + 1) == u'-') {
                // The line comment stops before its newline, leaving it to the isSpace branch,
                // whose avanzar keeps the line count right.
                while (i_ < n_ && c_[i_] != u'\n') {
                    ++i_;
                }
            } else if (c_[i_] == u'/' && en(i_ + 1) == u'*') {
                saltarComentario();
            } else {
                return;
            }
        }
    }

    // Block comments nest, as SQL Server's do.
    void saltarComentario() {
        const Posicion desde = aqui();
        int nivel = 0;
        while (i_ < n_) {
            if (c_[i_] == u'/' && en(i_ + 1) == u'*') {
                ++nivel;
                i_ += 2;
            } else if (c_[i_] == u'*' && en(i_ + 1) == u'/') {
                i_ += 2;
                if (--nivel == 0) {
                    return;
                }
            } else {
                avanzar();
            }
        }
        // Reached when the text ends inside a comment; the position is where the outermost comment
        // began.
        throw ErrorTsql(113, QStringLiteral("Missing end comment mark '*/'."), desde);
    }

    void leerFicha(Ficha& f) {
        const QChar c = c_[i_];
        // N' is tested before words, so N'x' is a Unicode string rather than the word N and a
        // string; i_ skips the N and texto leaves it out.
        if ((c == u'N' || c == u'n') && en(i_ + 1) == u'\'') {
            ++i_;
            f.tipo = TipoFicha::CadenaN;
            f.texto = citado(u'\'', f.pos);
        } else if (c == u'\'') {
            f.tipo = TipoFicha::Cadena;
            f.texto = citado(u'\'', f.pos);
        } else if (c == u'[') {
            f.tipo = TipoFicha::NombreCorchetes;
            f.texto = citado(u']', f.pos);
            // The length rule applies to the unquoted name, so ]] counts as one character.
            comprobarLargo(f);
        } else if (c == u'"') {
            f.tipo = TipoFicha::NombreComillas;
            f.texto = citado(u'"', f.pos);
            comprobarLargo(f);
        } else if (c == u'0' && (en(i_ + 1) == u'x' || en(i_ + 1) == u'X')) {
            leerBinario(f);
        } else if (digito(c) || (c == u'.' && digito(en(i_ + 1)))) {
            leerNumero(f);
        } else if (c == u'$' && (digito(en(i_ + 1)) || en(i_ + 1) == u'.')) {
            ++i_;
            leerNumero(f);
            f.tipo = TipoFicha::Moneda;
            f.texto = s_.mid(f.inicio, i_ - f.inicio);
        } else if (c == u'@') {
            leerVariable(f);
        } else if (letra(c) || c == u'#' || (c == u'$' && letra(en(i_ + 1)))) {
            ++i_;
            while (i_ < n_ && sigueNombre(c_[i_])) {
                ++i_;
            }
            f.tipo = TipoFicha::Palabra;
            f.texto = s_.mid(f.inicio, i_ - f.inicio);
            comprobarLargo(f);
        } else {
            // Anything else must be an operator or punctuation, or lanzarCerca throws 102.
            leerSimbolo(f);
        }
    }

    // The text between quotes, a doubled closing mark standing for one.
    QString citado(char16_t cierre, Posicion desde) {
        // i_ moves past the opening mark; tramo marks the start of the run not yet copied, so text
        // is appended in runs rather than per character.
        const int inicio = ++i_;
        QString texto;
        int tramo = inicio;
        for (;;) {
            if (i_ >= n_) {
                // The message quotes everything after the opening mark, and the position is the
                // token's start, which for N'...' is the N.
                throw ErrorTsql(105,
                                QStringLiteral("Unclosed quotation mark after the character "
                                               "string '%1'.")
                                    .arg(s_.mid(inicio)),
                                desde);
            }
            if (c_[i_] == cierre) {
                texto += QStringView(s_).mid(tramo, i_ - tramo);
                // A doubled mark adds one copy and reading goes on: 'it''s' copies "it", adds one
                // quote, then copies "s" at the real close, giving it's.
                if (en(i_ + 1) == cierre) {
                    texto += QChar(cierre);
                    i_ += 2;
                    tramo = i_;
                    continue;
                }
                ++i_;
                return texto;
            }
            // avanzar rather than ++i_, because strings and names may span lines.
            avanzar();
        }
    }

    void comprobarLargo(const Ficha& f) {
        // The check is on texto, so for a variable the leading @ counts toward the 128.
        if (f.texto.size() > 128) {
            throw ErrorTsql(103,
                            QStringLiteral("The identifier that starts with '%1' is too long. "
                                           "Maximum length is 128.")
                                .arg(f.texto.left(128)),
                            f.pos);
        }
    }

    void leerBinario(Ficha& f) {
        i_ += 2;
        while (i_ < n_ && hex(c_[i_])) {
            ++i_;
        }
        f.tipo = TipoFicha::Binario;
        f.texto = s_.mid(f.inicio, i_ - f.inicio);
    }

    void leerNumero(Ficha& f) {
        f.tipo = TipoFicha::Entero;
        while (i_ < n_ && digito(c_[i_])) {
            ++i_;
        }
        // At most one dot: "1.2.3" reads 1.2 and then ".3" as the next token.
        if (i_ < n_ && c_[i_] == u'.') {
            f.tipo = TipoFicha::Decimal;
            ++i_;
            while (i_ < n_ && digito(c_[i_])) {
                ++i_;
            }
        }
        // An exponent mark turns an integer or decimal into Flotante; i_ moves only after k has
        // consumed the optional sign and the digits.
        const QChar e = en(i_);
        if (e == u'e' || e == u'E') {
            int k = i_ + 1;
            if (en(k) == u'+' || en(k) == u'-') {
                ++k;
            }
            // "1e" with no exponent digits is a float of exponent 0 in SQL Server.
            while (k < n_ && digito(c_[k])) {
                ++k;
            }
            i_ = k;
            f.tipo = TipoFicha::Flotante;
        }
        f.texto = s_.mid(f.inicio, i_ - f.inicio);
    }

    void leerVariable(Ficha& f) {
        ++i_;
        f.tipo = TipoFicha::Variable;
        // A second @ makes a global; its name may be empty, so "@@" alone is a Global with texto
        // "@@".
        if (en(i_) == u'@') {
            ++i_;
            f.tipo = TipoFicha::Global;
        }
        const int desde = i_;
        while (i_ < n_ && sigueNombre(c_[i_])) {
            ++i_;
        }
        f.texto = s_.mid(f.inicio, i_ - f.inicio);
        // A lone @ with no name characters after it is rejected with 102, quoting just "@".
        if (i_ == desde && f.tipo == TipoFicha::Variable) {
            lanzarCerca(f.texto, false, f.pos);
        }
        comprobarLargo(f);
    }

    void leerSimbolo(Ficha& f) {
        f.tipo = TipoFicha::Simbolo;
        const char16_t c = c_[i_].unicode();
        const char16_t d = en(i_ + 1).unicode();
        // Two-character operators are matched first: any of + - * / % & | ^ < > ! before '=', plus
        // <>, !<, !> and ::. Since '=' is not in that list, "==" reads as two '=' symbols.
        const bool doble = (d == u'=' && c < 128 && std::strchr("+-*/%&|^<>!", c) != nullptr) ||
                           (c == u'<' && d == u'>') || (c == u'!' && (d == u'<' || d == u'>')) ||
                           (c == u':' && d == u':');
        if (doble) {
            f.texto = s_.mid(i_, 2);
            i_ += 2;
            return;
        }
        // c != 0 is needed because strchr also finds the terminating NUL of kSimples; c < 128
        // keeps the narrowing cast to char exact.
        if (c < 128 && c != 0 && std::strchr(kSimples, static_cast<char>(c)) != nullptr) {
            f.texto = QString(QChar(c));
            ++i_;
            return;
        }
        // A lone '!', a '?' or any other character that starts no token stops reading here with
        // error 102.
        lanzarCerca(QString(QChar(c)), false, f.pos);
    }

    const QString& s_;
    const QChar* c_;  // the text without QString's checked access, read per character
    const int n_;
    int i_ = 0;
    int linea_ = 1;
    int inicioLinea_ = 0;
};

}  // namespace

// Only bare words match; [SELECT] and "SELECT" are names and never equal a keyword here.
bool Ficha::es(const char* palabra) const {
    return tipo == TipoFicha::Palabra && igualAscii(texto, palabra);
}

// Exact, case-sensitive comparison, limited to Simbolo tokens.
bool Ficha::simbolo(const char* s) const { return tipo == TipoFicha::Simbolo && texto == QLatin1String(s); }

// Derives from the file-local Lector so the header can hold it through an opaque pointer without
// exposing the reader.
struct LectorTsql::Estado : Lector {
    using Lector::Lector;
};

LectorTsql::LectorTsql(const QString& sql) : e_(std::make_unique<Estado>(sql)) {}
LectorTsql::~LectorTsql() = default;
Ficha LectorTsql::siguiente() { return e_->siguiente(); }

// The do-while keeps the Fin token, so even empty text yields one element; an error thrown partway
// propagates and no vector is returned.
std::vector<Ficha> tokenizarTsql(const QString& sql) {
    LectorTsql lector(sql);
    std::vector<Ficha> fichas;
    do {
        fichas.push_back(lector.siguiente());
    } while (fichas.back().tipo != TipoFicha::Fin);
    return fichas;
}

bool esReservadaTsql(QStringView palabra) {
    // Asked for nearly every token: a binary search over the sorted list.
    static const std::vector<const char*> ordenadas = [] {
        std::vector<const char*> v(std::begin(kReservadas), std::end(kReservadas));
        std::sort(v.begin(), v.end(),
                  [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
        return v;
    }();
    // No listed word is longer than 30 characters, so longer input is rejected before the fixed
    // buffer is filled.
    if (palabra.size() > 32) {
        return false;
    }
    char mayusculas[33];
    for (qsizetype i = 0; i < palabra.size(); ++i) {
        const char16_t c = palabra[i].unicode();
        // A non-ASCII character rules out a keyword and keeps the cast to char exact.
        if (c >= 128) {
            return false;
        }
        // Upper-cases a-z only, matching the upper-case table: "select" becomes "SELECT".
        mayusculas[i] = static_cast<char>(c >= u'a' && c <= u'z' ? c - 32 : c);
    }
    mayusculas[palabra.size()] = '\0';
    return std::binary_search(
        ordenadas.begin(), ordenadas.end(), static_cast<const char*>(mayusculas),
        [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
}

// SQL Server's message 156 when the offending text is a reserved word, otherwise 102.
void lanzarCerca(const QString& texto, bool palabraReservada, Posicion pos) {
    if (palabraReservada) {
        throw ErrorTsql(156, QStringLiteral("Incorrect syntax near the keyword '%1'.").arg(texto),
                        pos);
    }
    throw ErrorTsql(102, QStringLiteral("Incorrect syntax near '%1'.").arg(texto), pos);
}

void lanzarNoAdmitido(const QString& construccion, Posicion pos) {
    ErrorTsql e(40517,
                QStringLiteral("Keyword or statement option '%1' is not supported in this "
                               "version of SQL Server.")
                    .arg(construccion),
                pos);
    // The severity is set on this error before it is thrown.
    e.severidad = 16;
    throw e;
}

void lanzarAnidamiento(Posicion pos) {
    throw ErrorTsql(191,
                    QStringLiteral("Some part of your SQL statement is nested too deeply. "
                                   "Rewrite the query or break it up into smaller queries."),
                    pos);
}

}  // namespace ado::embedded::tsql
