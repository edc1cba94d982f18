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

}  // namespace ado::odbc
