#pragma once

// The items of a SELECT list as SQL Server names its result columns: an alias
// ("x AS a", "x a", "a = x"), a column's own name, or nothing for an
// expression, which SQL Server leaves without a name.
#include "ado/embedded/Lexico.h"

#include <QString>
#include <vector>

namespace ado::embedded {

struct ItemSeleccion {
    int desde = 0;  // the item's tokens [desde, hasta), alias included
    int hasta = 0;
    int expresionHasta = 0;  // where the expression ends (before AS alias)
    int expresionDesde = 0;  // where it begins (after "alias =")
    QString nombre;          // empty for an expression without alias
    bool estrella = false;   // "*", "t.*"
    bool asigna = false;     // "@v = x"
};

// The items of the SELECT whose keyword is at `select`, within [select, b);
// `fin`, when given, receives the index where the list ends.
std::vector<ItemSeleccion> itemsSeleccion(const std::vector<Token>& t, int select, int b,
                                          int* fin = nullptr);

// The index just after "SELECT [ALL|DISTINCT] [TOP ...]": where the list begins.
int inicioLista(const std::vector<Token>& t, int select, int b);

}  // namespace ado::embedded
