#pragma once

#include "ado/Proveedor.h"

#include <QString>
#include <memory>

// The ODBC provider: SQL Server, Oracle and Access connection strings of the
// family, translated to an installed ODBC driver's connection string.
namespace ado::odbc {

// Connects with a family connection string ("PROVIDER=SQLOLEDB;Server=...",
// "Provider=OraOLEDB.Oracle.1;...", "PROVIDER=Microsoft.Jet.OLEDB.4.0;...").
// Throws FalloProveedor; when the driver is missing the message names the
// package to install and the setting that names the driver.
std::unique_ptr<ConexionProveedor> abrir(const QString& connectionString, const QString& user,
                                         const QString& password);

// Connects with an ODBC connection string as it stands
// ("Driver=SQLite3;Database=/tmp/x.db"), for tools and tests that speak ODBC.
// Throws FalloProveedor.
std::unique_ptr<ConexionProveedor> abrirCadenaOdbc(const QString& cadenaOdbc);

// For tests: drops the link under a connection made by this provider, as a
// server that goes away does. The next use fails as a lost link does.
void cortarEnlace(ConexionProveedor& conexion);

}  // namespace ado::odbc
