#pragma once

// The catalogue procedures ODBC drivers call for SQLTables, SQLColumns and
// SQLPrimaryKeys (sp_tables, sp_columns, sp_pkeys), answered from the engine's
// catalogue with the columns SQL Server's versions return.
#include "ado/Proveedor.h"
#include "ado/tds/TdsParametros.h"

#include <functional>

namespace ado::tds {

using ProcedimientoCatalogo =
    std::function<ResultadoLote(ConexionProveedor& cn, const std::vector<ParametroRpc>& p)>;

// The procedure of that name (with or without "sys." or "dbo."), or nothing.
ProcedimientoCatalogo procedimientoDeCatalogo(const QString& nombre);

// Whether `valor` matches the LIKE pattern `patron` (% and _, [x] and \x for a
// plain x), without regard to case; an empty pattern matches everything.
bool cumplePatron(const QString& valor, const QString& patron);

}  // namespace ado::tds
