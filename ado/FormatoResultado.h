#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace ado {

class Recordset;
class Errors;
struct Error;
struct ParteLote;

// How an administrator's query tool shows a result: either a table with a
// header and a dashed rule, then "(N filas afectadas)", or tab-separated lines
// (a header, then one line per row, nothing else) for other programs to read.
enum class FormatoSalida { Tabla, Tsv };

// Renders the rows of `rs` (read from its current position to EOF) or, when it
// is closed, the count of a statement that returns no rows (`afectadas`, -1 when
// the statement counts nothing). The text ends with a line break when not empty.
QString renderizarResultado(Recordset& rs, long afectadas, FormatoSalida formato);

// A field value as such a tool writes it: NULL for null, ISO dates, money with
// four decimals, a decimal or numeric with its scale (`escala`, when known),
// binary as 0x hex.
QString textoValor(const QVariant& valor, int tipoAdo, int escala = -1);

// One diagnostic as sqlcmd writes it: an error as "Msg 208, Level 16, State 1,
// Line 2" (", Procedure P" before the line when it came from one) and its
// message on the next line; information (PRINT, RAISERROR up to 10) and
// records without a native number as their text alone. Ends with a line break.
QString textoMensaje(const Error& e);

// Every diagnostic of `errores` in that form.
QString renderizarErrores(const Errors& errores);

// A batch's whole outcome as the query tool shows it. Tabla: each result set
// as renderizarResultado draws it, followed by its count (none under SET
// NOCOUNT ON), each statement's row count, and every message and error where
// it occurred, all in one text. Tsv: only the result sets, a header line and
// one line per row, an empty line between two of them; the messages and
// errors then go to `aparte` (for standard error), in order.
QString renderizarPartes(const std::vector<ParteLote>& partes, FormatoSalida formato,
                         QString* aparte);

// A script as a query tool reads it (sqlcmd -i): batches separated by lines
// that hold only GO (any case, blanks around it, an optional repeat count that
// runs the batch that many times). GO inside a string or a block comment
// separates nothing. Batches with nothing but blanks are left out.
QStringList partirEnLotes(const QString& script);

}  // namespace ado
