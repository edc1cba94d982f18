#pragma once

// SQL Server checks a foreign key once the whole statement has run: rows of a
// table that refer to each other go in together, a whole self-referencing
// table can be deleted, and referenced keys can move within one UPDATE. The
// keys' triggers (ForaneasSqlite.h) only mark what might break through
// qx_fk; the statement runs in a savepoint and the marks are checked when it
// ends, undoing all of it on a violation. A mark with no statement open (a
// path that runs its own SQLite statements) fails at once, row by row.
#include "ado/embedded/Sqlite.h"

#include <QSet>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace ado::embedded::fk {

class Diferidas {
  public:
    // Registers qx_fk on `db`; this object must outlive it.
    void instalar(sqlite3* db);

    // Runs `cuerpo` (the steps of one write statement) with the keys' marks
    // kept for its end. A row still breaking a key then throws FalloSqlite
    // with the key's mark (see errorDeMarca) after everything `cuerpo` wrote
    // is undone.
    void correr(sqlite3* db, const std::function<void()>& cuerpo);

    // Whether a write on `tabla` can set off a key's trigger. The tables that
    // have keys' triggers are read from the schema once per `vigencia`, a
    // value the caller changes whenever a trigger may have been made or
    // dropped (or the file changed under it), not once per table: a script
    // that creates and fills many tables would otherwise read the whole
    // schema for each one.
    using Vigencia = std::tuple<quint64, quint64, unsigned int>;
    bool tieneClaves(sqlite3* db, const QString& tabla, const Vigencia& vigencia);

  private:
    struct LiberaValor {
        void operator()(sqlite3_value* v) const { sqlite3_value_free(v); }
    };
    struct Marca {
        QString texto;  // "\x01K<id>:<side>:<verb>"
        std::vector<std::unique_ptr<sqlite3_value, LiberaValor>> valores;
    };

    static void funcion(sqlite3_context* ctx, int argc, sqlite3_value** argv);
    static void comprobar(sqlite3* db, const std::vector<Marca>& marcas);

    std::vector<Marca>* abiertas_ = nullptr;
    std::optional<Vigencia> vigencia_;
    QSet<QString> conClaves_;  // folded names
};

}  // namespace ado::embedded::fk
