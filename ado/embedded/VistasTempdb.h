#pragma once

// tempdb's catalogue as a session sees it: its own #temporary tables and the
// server's ##global ones, in "tempdb.sys.objects", "tempdb.sys.tables",
// "tempdb.sys.columns", "tempdb..sysobjects" and
// "tempdb.INFORMATION_SCHEMA.TABLES" / "COLUMNS" (temp views of each connection,
// as the session's tables are).
#include "ado/embedded/Lexico.h"
#include "ado/embedded/Sqlite.h"

#include <vector>

namespace ado::embedded {

void crearVistasTempdb(sqlite3* db);

// At tokens [i, b), "tempdb.<schema>.<name>" or "tempdb..<name>": sets `sql` to
// what SQLite reads (the view, or the #table itself) and returns the index of
// the name's token; returns -1 when the tokens are not that. A catalogue view
// of tempdb the engine lacks is refused by name.
int nombreEnTempdb(const std::vector<Token>& t, int i, int b, QString& sql);

}  // namespace ado::embedded
