#pragma once

#include <QString>
#include <QVariant>

namespace ado {

class Recordset;
class Errors;

// How an administrator's query tool shows a result: either a table with a
// header and a dashed rule, then "(N filas afectadas)", or tab-separated lines
// (a header, then one line per row, nothing else) for other programs to read.
enum class FormatoSalida { Tabla, Tsv };

// Renders the rows of `rs` (read from its current position to EOF) or, when it
// is closed, the count of a statement that returns no rows (`afectadas`, -1 when
// the statement counts nothing). The text ends with a line break when not empty.
QString renderizarResultado(Recordset& rs, long afectadas, FormatoSalida formato);

// A field value as such a tool writes it: NULL for null, ISO dates, money with
// four decimals, binary as 0x hex.
QString textoValor(const QVariant& valor, int tipoAdo);

// The server's diagnostics in sqlcmd's form, one line each:
// "Msg 208, Level 16, State 1: Invalid object name 'X'."
// Records without a native number are written as their description alone.
QString renderizarErrores(const Errors& errores);

}  // namespace ado
