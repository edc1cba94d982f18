#pragma once

// SQL Server's @@ functions (@@ROWCOUNT, @@LANGUAGE...) as the SQL the engine
// evaluates for them.
#include <QString>

namespace ado::embedded {

// The SQL for `nombre` ("@@SPID", in any case). An @@ function of SQL Server
// that the engine does not provide fails naming itself as not supported; any
// other @@ name is an undeclared variable to SQL Server (137).
QString variableGlobal(const QString& nombre);

// @@VERSION: SQL Server's first line, so that a script reading the version
// from it finds the one SERVERPROPERTY('ProductVersion') gives.
QString versionServidor();

}  // namespace ado::embedded
