#pragma once

// Function names that SQL Server and the engine's SQLite do not share: those
// SQLite (or the engine itself, for its own use) provides and T-SQL lacks, which
// a batch must not reach; and SQL Server's built-ins the engine lacks, which
// fail naming themselves as not supported rather than as unknown to SQL Server.
#include <QString>

namespace ado::embedded {

// True for `nombre` (any case) being SQLite's or the engine's own and no
// built-in of SQL Server: `instr`, `printf`, `sqlite_version`, `qx_spid`...
bool funcionSoloDelMotor(const QString& nombre);

// True for a built-in function of SQL Server 2019 (any case).
bool funcionDeSqlServer(const QString& nombre);

}  // namespace ado::embedded
