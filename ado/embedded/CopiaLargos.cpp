#include "ado/embedded/CopiaLargos.h"

#include "ado/embedded/Tipos.h"

#include <QHash>
#include <QRegularExpression>
#include <cstring>
#include <optional>

namespace ado::embedded {

namespace {

// A reader over the statement's text as the translator writes it:
// INSERT INTO "t" ("a", "b") SELECT ...
struct Lector {
    const QString& s;
    int i = 0;

    void blancos() {
        while (i < s.size() && s[i].isSpace()) {
            ++i;
        }
    }
    bool palabra(const char* p) {
        blancos();
        const QLatin1String w(p);
        if (s.mid(i, w.size()).compare(w, Qt::CaseInsensitive) != 0) {
            return false;
        }
        const int fin = i + static_cast<int>(w.size());
        if (fin < s.size() && (s[fin].isLetterOrNumber() || s[fin] == QLatin1Char('_'))) {
            return false;
        }
        i = fin;
        return true;
    }
    bool simbolo(char c) {
        blancos();
        if (i < s.size() && s[i] == QLatin1Char(c)) {
            ++i;
            return true;
        }
        return false;
    }
    std::optional<QString> citado() {
        blancos();
        if (i >= s.size() || s[i] != QLatin1Char('"')) {
            return std::nullopt;
        }
        QString n;
        for (++i; i < s.size(); ++i) {
            if (s[i] == QLatin1Char('"')) {
                if (i + 1 < s.size() && s[i + 1] == QLatin1Char('"')) {
                    n += QLatin1Char('"');
                    ++i;
                    continue;
                }
                ++i;
                return n;
            }
            n += s[i];
        }
        return std::nullopt;
    }
};

// A compound SELECT takes its declared types from its first arm only.
bool esCompuesta(const QString& sql) {
    QString fuera;  // the text outside quotes and strings
    QChar cierre;
    for (const QChar c : sql) {
        if (!cierre.isNull()) {
            if (c == cierre) {
                cierre = QChar();
            }
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('[') ||
            c == QLatin1Char('`')) {
            cierre = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            fuera += QLatin1Char(' ');
            continue;
        }
        fuera += c;
    }
    static const QRegularExpression compuesta(QStringLiteral("\\b(UNION|EXCEPT|INTERSECT)\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    return compuesta.match(fuera).hasMatch();
}

struct ColumnaDestino {
    QString tipo;
    bool conDefecto = false;
};

// The table's CREATE text has no CHECK but the engine's own length checks, and
// the table has no trigger.
bool soloChecksDeLargo(sqlite3* db, const QString& tabla) {
    const QString donde = QStringLiteral(" WHERE lower(tbl_name) = lower(?1) AND type = ");
    if (valorSql(db,
                 QStringLiteral("SELECT 1 FROM sqlite_master") + donde +
                     QStringLiteral("'trigger' UNION ALL SELECT 1 FROM sqlite_temp_master") +
                     donde + QStringLiteral("'trigger'"),
                 tabla)
            .isValid()) {
        return false;
    }
    QString sql = valorSql(db,
                           QStringLiteral("SELECT sql FROM sqlite_temp_master") + donde +
                               QStringLiteral("'table' UNION ALL SELECT sql FROM sqlite_master") +
                               donde + QStringLiteral("'table'"),
                           tabla)
                      .toString();
    if (sql.isEmpty()) {
        return false;
    }
    static const QRegularExpression largo(
        QStringLiteral("CONSTRAINT \"qx_largo_(?:[^\"]|\"\")*\" CHECK "
                       "\\(length\\(\"(?:[^\"]|\"\")*\"\\) <= \\d+\\)"));
    sql.remove(largo);
    return !sql.contains(QLatin1String("CHECK"), Qt::CaseInsensitive);
}

QHash<QString, ColumnaDestino> columnasDestino(sqlite3* db, const QString& tabla) {
    QHash<QString, ColumnaDestino> out;
    Sentencia s(db, QStringLiteral("SELECT name, type, dflt_value FROM pragma_table_info(?1)"));
    s.bind(1, tabla);
    while (s.step()) {
        out.insert(s.texto(0).toLower(), {s.texto(1), !s.esNulo(2)});
    }
    return out;
}

}  // namespace

bool copiaDentroDeLargos(sqlite3* db, sqlite3_stmt* insercion) {
    const char* crudo = insercion ? sqlite3_sql(insercion) : nullptr;
    // Every INSERT asks; one without a SELECT anywhere (a plain VALUES list) is
    // answered without decoding and reading its text.
    if (!crudo || !strcasestr(crudo, "select")) {
        return false;
    }
    const QString sql = QString::fromUtf8(crudo);
    Lector l{sql};
    if (!l.palabra("INSERT") || !l.palabra("INTO")) {
        return false;
    }
    const auto tabla = l.citado();
    if (!tabla || !l.simbolo('(')) {
        return false;
    }
    QStringList lista;
    do {
        const auto c = l.citado();
        if (!c) {
            return false;
        }
        lista << c->toLower();
    } while (l.simbolo(','));
    if (!l.simbolo(')')) {
        return false;
    }
    l.blancos();
    const int desde = l.i;
    if (!l.palabra("SELECT") || esCompuesta(sql.mid(desde))) {
        return false;
    }
    try {
        if (!soloChecksDeLargo(db, *tabla)) {
            return false;
        }
        const QHash<QString, ColumnaDestino> destino = columnasDestino(db, *tabla);
        Sentencia origen(db, sql.mid(desde));
        if (origen.columnas() != lista.size()) {
            return false;
        }
        for (auto it = destino.begin(); it != destino.end(); ++it) {
            const auto limite = leerTipo(it->tipo).limite();
            if (!limite) {
                continue;  // no length check on this column
            }
            const int k = static_cast<int>(lista.indexOf(it.key()));
            if (k < 0) {
                if (it->conDefecto) {
                    return false;  // its default is checked row by row
                }
                continue;
            }
            const char* columna = sqlite3_column_origin_name(origen.get(), k);
            const char* declarado = sqlite3_column_decltype(origen.get(), k);
            if (!columna || !declarado) {
                return false;  // an expression: its length is not known
            }
            const TipoSql fuente = leerTipo(QString::fromUtf8(declarado));
            const auto suyo = fuente.limite();
            if (!suyo || *suyo > *limite || fuente.esTexto() != leerTipo(it->tipo).esTexto()) {
                return false;
            }
        }
        return true;
    } catch (const FalloSqlite&) {
        return false;
    }
}

namespace detalle {

ChecksApagados::ChecksApagados(sqlite3* d) : db(d) {
    ejecutarSql(db, QStringLiteral("PRAGMA ignore_check_constraints=ON"));
}

ChecksApagados::~ChecksApagados() {
    sqlite3_exec(db, "PRAGMA ignore_check_constraints=OFF", nullptr, nullptr, nullptr);
}

}  // namespace detalle

}  // namespace ado::embedded
