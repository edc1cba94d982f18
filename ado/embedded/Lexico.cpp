#include "ado/embedded/Lexico.h"

#include <algorithm>
#include <string_view>

namespace ado::embedded {

namespace {

bool inicioPalabra(QChar c) {
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('#');
}

bool esHex(QChar c) {
    return c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

bool sigue(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#') ||
           c == QLatin1Char('$') || c == QLatin1Char('@');
}

const ConjuntoPalabras& reservadas() {
    static const ConjuntoPalabras r{
        "ADD",         "ALL",          "ALTER",      "AND",     "ANY",     "AS",
        "ASC",         "BEGIN",        "BETWEEN",    "BY",      "CASCADE", "CASE",
        "CHECK",       "CLUSTERED",    "COLLATE",    "COLUMN",  "COMMIT",  "CONSTRAINT",
        "CREATE",      "CROSS",        "CURRENT",    "DECLARE", "DEFAULT", "DELETE",
        "DESC",        "DISTINCT",     "DROP",       "ELSE",    "END",     "ESCAPE",
        "EXCEPT",      "EXEC",         "EXECUTE",    "EXISTS",  "FOR",     "FOREIGN",
        "FROM",        "FULL",         "GO",         "GROUP",   "HAVING",  "IDENTITY",
        "IF",          "IN",           "INDEX",      "INNER",   "INSERT",  "INTERSECT",
        "INTO",        "IS",           "JOIN",       "KEY",     "LEFT",    "LIKE",
        "NOCHECK",     "NONCLUSTERED", "NOT",        "NULL",    "OF",      "ON",
        "OR",          "ORDER",        "OUTER",      "PRIMARY", "PRINT",   "PROC",
        "PROCEDURE",   "RAISERROR",    "REFERENCES", "RETURN",  "RIGHT",   "ROLLBACK",
        "SELECT",      "SET",          "TABLE",      "THEN",    "TOP",     "TRAN",
        "TRANSACTION", "TRIGGER",      "TRUNCATE",   "UNION",   "UNIQUE",  "UPDATE",
        "USE",         "VALUES",       "VIEW",       "WHEN",    "WHERE",   "WHILE",
        "WITH"};
    return r;
}

// Token text that points into the source: no copy while the source lives.
QString crudo(const QString& sql, int desde, int largo) {
    return QString::fromRawData(sql.constData() + desde, largo);
}

// The text up to the closing mark, a doubled mark standing for one; copied only
// when it holds doubled marks. Leaves `i` after the closing mark.
QString entreComillas(const QString& sql, int& i, QChar cierre, int inicioToken) {
    const int n = static_cast<int>(sql.size());
    const int desde = i;
    bool escapes = false;
    for (;;) {
        if (i >= n) {
            throw ErrorLexico{sql.mid(inicioToken), true};
        }
        if (sql[i] == cierre) {
            if (i + 1 < n && sql[i + 1] == cierre) {
                escapes = true;
                i += 2;
                continue;
            }
            break;
        }
        ++i;
    }
    const int hasta = i++;
    if (!escapes) {
        return crudo(sql, desde, hasta - desde);
    }
    QString v = sql.mid(desde, hasta - desde);
    v.replace(QString(2, cierre), QString(cierre));
    return v;
}

}  // namespace

bool Token::es(const char* palabra) const {
    // Called for nearly every token: compare in place, ASCII letters folded.
    if (clase != Clase::Palabra) {
        return false;
    }
    const qsizetype n = texto.size();
    const QChar* d = texto.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = palabra[i];
        if (c == 0) {
            return false;
        }
        char16_t u = d[i].unicode();
        if (u >= 'a' && u <= 'z') {
            u = static_cast<char16_t>(u - 32);
        }
        const char16_t k = static_cast<char16_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
        if (u != k) {
            return false;
        }
    }
    return palabra[n] == 0;
}

bool Token::esNombre() const {
    return clase == Clase::Nombre || (clase == Clase::Palabra && !esReservada(texto));
}

bool esReservada(QStringView palabra) {
    return reservadas().contiene(palabra);
}

ConjuntoPalabras::ConjuntoPalabras(std::initializer_list<const char*> palabras) {
    for (const char* p : palabras) {
        palabras_.emplace_back(p);
    }
    std::sort(palabras_.begin(), palabras_.end());
}

bool ConjuntoPalabras::contiene(QStringView palabra) const {
    char clave[40];
    const qsizetype n = palabra.size();
    if (n == 0 || n >= static_cast<qsizetype>(sizeof clave)) {
        return false;
    }
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = palabra[i].unicode();
        if (c > 127) {
            return false;
        }
        clave[i] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    return std::binary_search(
        palabras_.begin(), palabras_.end(), std::string_view(clave, static_cast<std::size_t>(n)),
        [](const auto& a, const auto& b) { return std::string_view(a) < std::string_view(b); });
}

std::vector<Token> tokenizar(const QString& sql) {
    std::vector<Token> out;
    out.reserve(static_cast<std::size_t>(sql.size() / 4 + 4));
    const int n = static_cast<int>(sql.size());
    const QChar* s = sql.constData();
    int i = 0;
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            while (i < n && s[i] != QLatin1Char('\n') && s[i] != QLatin1Char('\r')) {
                ++i;
            }
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            // T-SQL block comments nest.
            int nivel = 0;
            const int desde = i;
            do {
                if (i + 1 < n && s[i] == QLatin1Char('/') && s[i + 1] == QLatin1Char('*')) {
                    ++nivel;
                    i += 2;
                } else if (i + 1 < n && s[i] == QLatin1Char('*') && s[i + 1] == QLatin1Char('/')) {
                    --nivel;
                    i += 2;
                } else {
                    ++i;
                }
            } while (nivel > 0 && i < n);
            if (nivel > 0) {
                throw ErrorLexico{sql.mid(desde, 10), true};
            }
            continue;
        }
        Token t;
        t.inicio = i;
        const bool nCadena = (c == QLatin1Char('N') || c == QLatin1Char('n')) && i + 1 < n &&
                             s[i + 1] == QLatin1Char('\'');
        if (c == QLatin1Char('\'') || nCadena) {
            t.clase = Clase::Cadena;
            t.unicode = nCadena;
            i += nCadena ? 2 : 1;
            t.texto = entreComillas(sql, i, QLatin1Char('\''), t.inicio);
        } else if (c == QLatin1Char('[') || c == QLatin1Char('"')) {
            const QChar cierre = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"');
            t.clase = Clase::Nombre;
            ++i;
            t.texto = entreComillas(sql, i, cierre, t.inicio);
        } else if (c == QLatin1Char('0') && i + 1 < n &&
                   (s[i + 1] == QLatin1Char('x') || s[i + 1] == QLatin1Char('X'))) {
            // A binary constant: 0x and its hexadecimal digits, none or many.
            t.clase = Clase::Numero;
            i += 2;
            while (i < n && esHex(s[i])) {
                ++i;
            }
            t.texto = crudo(sql, t.inicio, i - t.inicio);
        } else if (c == QLatin1Char('$') && i + 1 < n &&
                   (s[i + 1].isDigit() ||
                    (s[i + 1] == QLatin1Char('.') && i + 2 < n && s[i + 2].isDigit()))) {
            // A money constant: "$20.00" (the sign before it is an operator).
            t.clase = Clase::Numero;
            ++i;
            while (i < n && (s[i].isDigit() || s[i] == QLatin1Char('.'))) {
                ++i;
            }
            t.texto = crudo(sql, t.inicio, i - t.inicio);
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit())) {
            t.clase = Clase::Numero;
            while (i < n && (s[i].isDigit() || s[i] == QLatin1Char('.'))) {
                ++i;
            }
            if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E')) && i + 1 < n &&
                (s[i + 1].isDigit() || s[i + 1] == QLatin1Char('-') ||
                 s[i + 1] == QLatin1Char('+'))) {
                i += 2;
                while (i < n && s[i].isDigit()) {
                    ++i;
                }
            }
            t.texto = crudo(sql, t.inicio, i - t.inicio);
        } else if (c == QLatin1Char('@')) {
            t.clase = Clase::Variable;
            ++i;
            while (i < n && sigue(s[i])) {
                ++i;
            }
            t.texto = crudo(sql, t.inicio, i - t.inicio);
        } else if (inicioPalabra(c)) {
            t.clase = Clase::Palabra;
            while (i < n && sigue(s[i])) {
                ++i;
            }
            t.texto = crudo(sql, t.inicio, i - t.inicio);
        } else {
            t.clase = Clase::Simbolo;
            static const char* dobles[] = {"<>", "<=", ">=", "!=", "!<", "!>", "||"};
            int largo = 1;
            if (i + 1 < n) {
                for (const char* d : dobles) {
                    if (s[i] == QLatin1Char(d[0]) && s[i + 1] == QLatin1Char(d[1])) {
                        largo = 2;
                    }
                }
            }
            i += largo;
            t.texto = crudo(sql, t.inicio, largo);
        }
        t.fin = i;
        out.push_back(std::move(t));
    }
    return out;
}

}  // namespace ado::embedded
