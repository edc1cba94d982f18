#pragma once

// A result set as SQLite gave it, before its values take their ADO types: what
// a cursor keeps while it is open, so that each FETCH hands one row on either
// to variables (as stored) or to the client (as a one-row result set).
#include "ado/Proveedor.h"
#include "ado/embedded/Sqlite.h"
#include "ado/embedded/Tipos.h"

#include <vector>

namespace ado::embedded {

struct FilasCrudas {
    std::vector<Columna> columnas;
    std::vector<TipoSql> tipos;  // declared types; unknown for expressions
    QString tablaBase;           // a one-table SELECT's table, with a locator per row
    bool todasDeLaTabla = false;
    std::vector<std::vector<QVariant>> filas;
    std::vector<QVariant> localizadores;  // the rowid of each row in `tablaBase`
};

// Steps `s` to its end; with `tablaBase`, its last column is the row's locator.
FilasCrudas leerFilasCrudas(Sentencia& s, const QString& tablaBase);

// The rows with their columns' ADO types (an expression's from its values).
Filas armarFilas(FilasCrudas r);

}  // namespace ado::embedded
