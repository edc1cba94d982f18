#pragma once

#include <sqlite3.h>

namespace ado::embedded {

// Marks a float or real value among the SQL functions' results: the calls that
// take it keep it binary instead of reading its shortest decimal form.
constexpr unsigned int kSubtipoFlotante = 0x46;

// Registers qx_resta, qx_producto, qx_cociente, qx_resto (- * / %) and ROUND.
void registrarAritmetica(sqlite3* db);

}  // namespace ado::embedded
