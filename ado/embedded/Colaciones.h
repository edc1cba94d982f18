// SQL Server's collations that the engine can compare as, by the SQLite
// collation that does it.
#pragma once

#include <QString>

struct sqlite3;

namespace ado::embedded {

// The SQLite collation that compares as the SQL Server collation `nombre`
// does: "QXCI" for database_default and the server's own case-insensitive,
// accent-sensitive family, "QXCS" (case-sensitive), "QXCIAI" (accents
// ignored too), "QXBIN" (code points). A collation none of them matches is
// refused by name: comparing it as another would silently give other rows.
QString colacionSqlite(const QString& nombre);

// Registers the collations above (QXCI is registered with the functions).
void registrarColaciones(sqlite3* db);

}  // namespace ado::embedded
