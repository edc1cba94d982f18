// Unique keys checked once an UPDATE has run.
#include "ado/embedded/UnicosAlFinal.h"

#include "ado/embedded/ClavesForaneas.h"

#include <utility>
#include <vector>

namespace ado::embedded {

namespace {

bool cascadaDeActualizacion(sqlite3* db, const QString& tabla) {
    const auto t = buscarObjeto(db, tabla);
    if (!t) {
        return false;
    }
    for (const fk::ClaveForanea& k : fk::deTabla(db, t->id)) {
        if (k.referidaId == t->id && !k.deshabilitada && k.alActualizar == Accion::Cascade) {
            return true;
        }
    }
    return false;
}

// The table's indexes with their SQL, in the order they were made (the
// catalogue numbers them so).
std::vector<std::pair<QString, QString>> indices(sqlite3* db, const QString& tabla) {
    Sentencia s(db, QStringLiteral("SELECT name, sql FROM sqlite_schema WHERE type = 'index' AND "
                                   "tbl_name = ?1 COLLATE NOCASE AND sql IS NOT NULL ORDER BY "
                                   "rowid"));
    s.bind(1, tabla);
    std::vector<std::pair<QString, QString>> out;
    while (s.step()) {
        out.emplace_back(s.texto(0), s.texto(1));
    }
    return out;
}

}  // namespace

bool esFalloDeUnico(const FalloSqlite& f) {
    return f.codigo == SQLITE_CONSTRAINT_UNIQUE;
}

void reintentarSinUnicos(sqlite3* db, const QString& tabla, const FalloSqlite& original,
                         const std::function<void()>& escritura) {
    if (cascadaDeActualizacion(db, tabla)) {
        throw original;
    }
    const auto hechos = indices(db, tabla);
    ejecutarSql(db, QStringLiteral("SAVEPOINT qx_unicos"));
    try {
        for (const auto& [nombre, sql] : hechos) {
            ejecutarSql(db, QStringLiteral("DROP INDEX ") + citar(nombre));
        }
        escritura();
        try {
            for (const auto& [nombre, sql] : hechos) {
                ejecutarSql(db, sql);
            }
        } catch (const FalloSqlite& f) {
            if (!esFalloDeUnico(f)) {
                throw;
            }
            throw original;
        }
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK TO qx_unicos; RELEASE qx_unicos", nullptr, nullptr, nullptr);
        throw;
    }
    ejecutarSql(db, QStringLiteral("RELEASE qx_unicos"));
}

}  // namespace ado::embedded
