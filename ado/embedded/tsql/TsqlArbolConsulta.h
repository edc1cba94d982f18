#pragma once

// Queries: WITH, SELECT, FROM with joins and APPLY, set operators, ORDER BY,
// OFFSET/FETCH.
#include "ado/embedded/tsql/TsqlArbol.h"

namespace ado::embedded::tsql {

struct Cte {
    Identificador nombre;
    std::vector<Identificador> columnas;
    Ptr<Consulta> consulta;
};

struct ClausulaWith {
    std::vector<Cte> ctes;
    void imprimir(Impresora& o) const;
};

// TOP n | TOP (n) [PERCENT] [WITH TIES]
struct Top {
    Ptr<Expresion> filas;
    bool parentesis = false;
    bool porcentaje = false;
    bool empates = false;
    void imprimir(Impresora& o) const;
};

struct ItemSelect {
    enum class Forma : unsigned char {
        Valor,       // expr [AS alias]
        AliasIgual,  // alias = expr
        Asignacion,  // @v = expr, @v += expr
    };
    Forma forma = Forma::Valor;
    Ptr<Expresion> valor;
    Identificador alias;
    QString variable;
    QString operador;  // = += -= …
    Posicion pos;
    void imprimir(Impresora& o) const;
};

struct Union;

// One item of FROM: a table or view, a derived table, a table-valued function,
// a table variable, or a parenthesised join; with the joins that follow it.
struct FuenteTabla : Nodo {
    enum class Clase : unsigned char { Tabla, Derivada, Funcion, Variable, Anidada };
    Clase clase = Clase::Tabla;
    NombreObjeto tabla;              // Tabla
    Ptr<Consulta> consulta;          // Derivada
    Ptr<Expresion> funcion;          // Funcion: a Llamada
    QString variable;                // Variable: @t
    Ptr<FuenteTabla> anidada;        // Anidada
    Identificador alias;
    std::vector<Identificador> columnas;  // alias (c1, c2) of a derived table
    std::vector<QString> sugerencias;     // WITH (NOLOCK, INDEX(ix)) as normalised text
    std::vector<Union> uniones;

    FuenteTabla();
    ~FuenteTabla() override;
    void imprimir(Impresora& o) const override;
};

struct Union {
    enum class Tipo : unsigned char { Inner, Left, Right, Full, Cross, CrossApply, OuterApply };
    Tipo tipo = Tipo::Inner;
    QString palabras;  // normalised: JOIN, INNER JOIN, LEFT OUTER JOIN, CROSS APPLY …
    Ptr<FuenteTabla> tabla;
    Ptr<Expresion> on;
};

struct CuerpoConsulta : Nodo {
    enum class Clase : unsigned char { Seleccion, Conjuntos, Parentesis };
    const Clase clase;
    explicit CuerpoConsulta(Clase c) : clase(c) {}
};

struct Seleccion : CuerpoConsulta {
    bool distinto = false;
    bool todos = false;  // ALL written
    std::unique_ptr<Top> top;
    std::vector<ItemSelect> items;
    NombreObjeto into;
    Lista<FuenteTabla> from;
    Ptr<Expresion> where;
    bool agruparTodo = false;  // GROUP BY ALL
    Lista<Expresion> groupBy;
    Ptr<Expresion> having;
    Seleccion() : CuerpoConsulta(Clase::Seleccion) {}
    void imprimir(Impresora& o) const override;
};

// UNION [ALL] / EXCEPT over operands of one level; INTERSECT binds tighter and
// comes as its own node among the operands.
struct Conjuntos : CuerpoConsulta {
    Lista<CuerpoConsulta> operandos;
    std::vector<QString> operadores;  // UNION, UNION ALL, EXCEPT, INTERSECT
    Conjuntos() : CuerpoConsulta(Clase::Conjuntos) {}
    void imprimir(Impresora& o) const override;
};

struct CuerpoParentesis : CuerpoConsulta {
    Ptr<Consulta> consulta;
    CuerpoParentesis();
    ~CuerpoParentesis() override;
    void imprimir(Impresora& o) const override;
};

struct Consulta : Nodo {
    std::unique_ptr<ClausulaWith> with;
    Ptr<CuerpoConsulta> cuerpo;
    std::vector<OrdenItem> orderBy;
    Ptr<Expresion> offset;  // OFFSET n ROWS
    Ptr<Expresion> fetch;   // FETCH NEXT n ROWS ONLY
    std::vector<QString> opciones;  // OPTION (…) as normalised text
    void imprimir(Impresora& o) const override;
};

}  // namespace ado::embedded::tsql
