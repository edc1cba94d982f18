#pragma once

// Stored procedures and scalar functions as the catalogue keeps them
// (qx_objetos, type 'P' or 'FN', the text exactly as sent) and as the engine
// runs them: the header's parameters and the body's statements, read once
// from that text.
#include "ado/embedded/Motor.h"

#include <memory>
#include <optional>

namespace ado::embedded {

// A parameter of a procedure, or of sp_executesql's definition list.
struct ParametroModulo {
    QString nombre;  // "@x" as declared
    QString tipo;    // the declared type, "nvarchar(10)"
    bool salida = false;
    int defectoDesde = -1;  // the default's tokens in the module's text; -1: none
    int defectoHasta = -1;
};

struct Modulo {
    QString nombre;
    QString xtype;        // "P", "FN", or "IF" / "TF" for a table-valued function
    QString tipoRetorno;  // a function's RETURNS type
    int enUso = 0;        // calls of it running now (a recursive call reads its own copy)
    std::shared_ptr<Lote> lote;  // the text; `nodos` are the body's statements
    std::vector<ParametroModulo> parametros;
    // A table-valued function: "IF" inline, its SELECT after RETURN at tokens
    // [consultaDesde, consultaHasta); "TF" multi-statement, the table variable
    // it returns and its columns' parentheses [columnasDesde, columnasHasta].
    int consultaDesde = -1;
    int consultaHasta = -1;
    QString tablaRetorno;
    int columnasDesde = -1;
    int columnasHasta = -1;
};

// One argument of EXEC or sp_executesql: "[@name =] value [OUTPUT]", its
// value's tokens in the caller's batch.
struct ArgumentoLlamada {
    QString nombre;  // "@x", empty when positional
    int desde = 0;
    int hasta = 0;
    bool salida = false;
    bool porDefecto = false;  // DEFAULT
};

// The arguments in tokens [i, b), separated by commas at the outer level.
std::vector<ArgumentoLlamada> leerArgumentos(const std::vector<Token>& t, int i, int b);

// Reads "@a int = 1, @b nvarchar(10) OUTPUT" from tokens at `i` (in
// parentheses or not) up to AS, WITH, FOR or `b`; advances `i` past them.
std::vector<ParametroModulo> leerParametros(const std::vector<Token>& t, int& i, int b);

// Reads a CREATE / ALTER / CREATE OR ALTER PROCEDURE or FUNCTION batch; a
// syntax error is 102 as SQL Server gives it; a table-valued function is
// refused by name.
std::shared_ptr<Modulo> leerModulo(const QString& texto);

// The text of the procedure ("P") or function ("FN") `nombre`, if any.
std::optional<QString> textoModulo(sqlite3* db, const QString& nombre, const char* xtype);

// Whether `n` creates, alters or drops a procedure or function.
bool esDdlModulo(const Lote& l, const Nodo& n);

// CREATE / ALTER / CREATE OR ALTER, once `modulo` (read from the batch)
// passed its checks: the text is stored as sent; 2714 when CREATE finds the
// name taken, 208 when ALTER finds no such module.
void guardarModulo(Motor& m, const Lote& l, const Nodo& n, const Modulo& modulo);

// DROP PROCEDURE | FUNCTION [IF EXISTS] a [, b]...: 3701 for a missing one
// without IF EXISTS.
void borrarModulos(Motor& m, const Lote& l, const Nodo& n);

}  // namespace ado::embedded
