#pragma once

#include <sqlite3.h>

namespace ado::embedded {

// Registers qx_suma and qx_lista, the translation of a chain of SQL Server's "+".
void registrarSuma(sqlite3* db);

}  // namespace ado::embedded
