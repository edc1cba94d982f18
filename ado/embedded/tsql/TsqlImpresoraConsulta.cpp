/*
 * Writes query nodes back as T-SQL: each node's imprimir appends its clause text to the shared
 * Impresora, and nested nodes print through operator<<, which calls their own imprimir. Consulta
 * sets the order of a whole query: WITH, the body, ORDER BY, OFFSET, FETCH, then OPTION.
 * ClausulaWith and Top end with a blank so that the text after them is appended directly.
 */
#include "ado/embedded/tsql/TsqlArbolConsulta.h"
#include "ado/embedded/tsql/TsqlImpresora.h"

namespace ado::embedded::tsql {

void ClausulaWith::imprimir(Impresora& o) const {
    o << "WITH ";
    for (size_t i = 0; i < ctes.size(); ++i) {
        const Cte& c = ctes[i];
        // The separator goes before every CTE but the first.
        o << (i > 0 ? ", " : "") << c.nombre;
        if (!c.columnas.empty()) {
            o << " (";
            o.nombres(c.columnas);
            o << ")";
        }
        // The CTE query always gets its own parentheses after AS.
        o << " AS (" << *c.consulta << ")";
    }
    o << " ";
}

void Top::imprimir(Impresora& o) const {
    o << "TOP ";
    // parentesis keeps whether the count is written as TOP (n) or TOP n.
    if (parentesis) {
        o << "(" << *filas << ")";
    } else {
        o << *filas;
    }
    if (porcentaje) {
        o << " PERCENT";
    }
    if (empates) {
        o << " WITH TIES";
    }
    o << " ";
}

void ItemSelect::imprimir(Impresora& o) const {
    switch (forma) {
        case Forma::Valor:
            o << *valor;
            if (!alias.vacio()) {
                o << " AS " << alias;
            }
            break;
        case Forma::AliasIgual:
            // AliasIgual writes the alias = value form; Asignacion writes a variable, its operator
            // and the value, as in @v = col.
            o << alias << " = " << *valor;
            break;
        case Forma::Asignacion:
            o << variable << " " << operador << " " << *valor;
            break;
    }
}

FuenteTabla::FuenteTabla() = default;
FuenteTabla::~FuenteTabla() = default;

void FuenteTabla::imprimir(Impresora& o) const {
    switch (clase) {
        case Clase::Tabla:
            o << tabla;
            break;
        case Clase::Derivada:
            o << "(" << *consulta << ")";
            break;
        case Clase::Funcion:
            o << *funcion;
            break;
        case Clase::Variable:
            o << variable;
            break;
        case Clase::Anidada:
            o << "(" << *anidada << ")";
            break;
    }
    // Alias, column list and hints belong to this source; joins come last, each chaining another
    // source.
    if (!alias.vacio()) {
        o << " AS " << alias;
    }
    if (!columnas.empty()) {
        o << " (";
        o.nombres(columnas);
        o << ")";
    }
    if (!sugerencias.empty()) {
        o << " WITH (";
        o.palabras(sugerencias);
        o << ")";
    }
    for (const Union& u : uniones) {
        o << " " << u.palabras << " " << *u.tabla;
        // on is optional; a join without a condition prints only its words and the source.
        if (u.on) {
            o << " ON " << *u.on;
        }
    }
}

void Seleccion::imprimir(Impresora& o) const {
    o << "SELECT ";
    if (todos) {
        o << "ALL ";
    }
    if (distinto) {
        o << "DISTINCT ";
    }
    if (top) {
        top->imprimir(o);
    }
    for (size_t i = 0; i < items.size(); ++i) {
        // No separator before the first item; Top has already written its trailing blank.
        o << (i > 0 ? ", " : "");
        items[i].imprimir(o);
    }
    if (!into.vacio()) {
        o << " INTO " << into;
    }
    if (!from.empty()) {
        o << " FROM ";
        o.lista(from);
    }
    if (where) {
        o << " WHERE " << *where;
    }
    // GROUP BY ALL is written when agruparTodo is set, with the grouping list after it.
    if (agruparTodo || !groupBy.empty()) {
        o << (agruparTodo ? " GROUP BY ALL " : " GROUP BY ");
        o.lista(groupBy);
    }
    if (having) {
        o << " HAVING " << *having;
    }
}

void Conjuntos::imprimir(Impresora& o) const {
    // operandos[0] must exist and operadores holds one entry fewer: A UNION B EXCEPT C has three
    // operands and two operators, each operator written between its neighbours.
    o << *operandos[0];
    for (size_t i = 1; i < operandos.size(); ++i) {
        o << " " << operadores[i - 1] << " " << *operandos[i];
    }
}

CuerpoParentesis::CuerpoParentesis() : CuerpoConsulta(Clase::Parentesis) {}
CuerpoParentesis::~CuerpoParentesis() = default;
void CuerpoParentesis::imprimir(Impresora& o) const { o << "(" << *consulta << ")"; }

void Consulta::imprimir(Impresora& o) const {
    if (with) {
        with->imprimir(o);
    }
    o << *cuerpo;
    if (!orderBy.empty()) {
        o << " ORDER BY ";
        o.orden(orderBy);
    }
    if (offset) {
        o << " OFFSET " << *offset << " ROWS";
    }
    if (fetch) {
        o << " FETCH NEXT " << *fetch << " ROWS ONLY";
    }
    if (!opciones.empty()) {
        o << " OPTION (";
        o.palabras(opciones);
        o << ")";
    }
}

}  // namespace ado::embedded::tsql
