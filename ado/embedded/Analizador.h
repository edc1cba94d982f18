#pragma once

// Cuts a T-SQL batch into statements the way SQL Server does: by the keyword
// that starts each statement, with or without semicolons, across line breaks,
// never inside parentheses, strings, brackets or comments. IF and BEGIN...END
// nest statements, and so do WHILE and BEGIN TRY ... END TRY BEGIN CATCH ...
// END CATCH.
#include "ado/embedded/Lexico.h"

#include <vector>

namespace ado::embedded {

enum class Tipo {
    Select,
    Insert,
    Update,
    Delete,
    Bloque,
    BeginTran,
    Commit,
    Rollback,
    If,
    Exec,
    Create,
    Alter,
    Drop,
    Set,
    Print,
    Raiserror,
    Use,
    Truncate,
    Declare,
    Return,
    Permisos,
    Mantenimiento,  // CHECKPOINT, DBCC, UPDATE STATISTICS
    While,
    Break,
    Continue,
    Try,
    Throw,
    Cursor,      // DECLARE name CURSOR ... FOR SELECT ...
    Open,        // OPEN, FETCH, CLOSE, DEALLOCATE of a cursor
    Fetch,
    Close,
    Deallocate,
    Save,         // SAVE TRAN[SACTION] name
    Disparadores, // DISABLE | ENABLE TRIGGER
    Merge,        // MERGE ... ; (the semicolon is required)
    Etiqueta,     // "name:", a GOTO's target
    Goto,         // GOTO name
    Waitfor,      // WAITFOR DELAY | TIME ...
};

struct Nodo {
    Tipo tipo = Tipo::Select;
    int desde = 0;  // tokens [desde, hasta), without the closing ';'
    int hasta = 0;
    int condDesde = 0;  // IF, WHILE: the condition's tokens; a cursor's: its SELECT
    int condHasta = 0;
    // IF: then [, else]; WHILE: the body; BEGIN...END: the statements;
    // TRY: the TRY block and the CATCH block (both Bloque).
    std::vector<Nodo> hijos;
};

// Throws FalloProveedor (102, "Incorrect syntax near ...") for text that
// cannot be cut into statements; BREAK or CONTINUE outside a loop (135, 136)
// and THROW without arguments outside a CATCH block (10704) are compile
// errors of the whole batch, as in SQL Server; so are a GOTO to a label the
// text does not declare (133), a label declared twice (132) and a GOTO into a
// TRY or CATCH block it is not in (1026).
std::vector<Nodo> analizarLote(const std::vector<Token>& t, int desde = 0);

// The path of child indices from `nodos` down to the label `nombre` (folded),
// empty when none of them holds it.
std::vector<int> rutaEtiqueta(const std::vector<Token>& t, const std::vector<Nodo>& nodos,
                              const QString& nombre);

}  // namespace ado::embedded
