#pragma once

// Cuts a T-SQL batch into statements the way SQL Server does: by the keyword
// that starts each statement, with or without semicolons, across line breaks,
// never inside parentheses, strings, brackets or comments. IF and BEGIN...END
// nest statements.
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
};

struct Nodo {
    Tipo tipo = Tipo::Select;
    int desde = 0;  // tokens [desde, hasta), without the closing ';'
    int hasta = 0;
    int condDesde = 0;  // IF: the condition's tokens
    int condHasta = 0;
    std::vector<Nodo> hijos;  // IF: then [, else]; BEGIN...END: the statements
};

// Throws FalloProveedor (102, "Incorrect syntax near ...") for text that
// cannot be cut into statements.
std::vector<Nodo> analizarLote(const std::vector<Token>& t, int desde = 0);

}  // namespace ado::embedded
