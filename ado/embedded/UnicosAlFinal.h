#pragma once

// SQLite checks a unique index row by row, SQL Server once the statement has
// run: "UPDATE t SET Id = Id + 1" or a swap of two keys goes through on SQL
// Server whatever order the rows are visited in. An UPDATE that SQLite refuses
// on a unique index is run again with the table's indexes taken away and made
// again afterwards, which fails only when the keys really end up repeated.
#include "ado/embedded/Sqlite.h"

#include <functional>

namespace ado::embedded {

// Whether `f` is SQLite refusing a repeated value of a unique index.
bool esFalloDeUnico(const FalloSqlite& f);

// Runs `escritura` again, in a savepoint, without `tabla`'s indexes, and makes
// them again in their order. Throws `original` when the keys end up repeated
// or when a key referencing the table cascades its updates (its row-by-row
// action would follow the keys from row to row, as SQL Server does not); any
// other failure of `escritura` as it comes. Nothing is left done on a failure.
void reintentarSinUnicos(sqlite3* db, const QString& tabla, const FalloSqlite& original,
                         const std::function<void()>& escritura);

}  // namespace ado::embedded
