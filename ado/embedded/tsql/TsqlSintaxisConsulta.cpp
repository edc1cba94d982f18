// WITH, SELECT and its clauses, set operators, ORDER BY, OFFSET/FETCH, OPTION.
#include "ado/embedded/tsql/TsqlSintaxis.h"

namespace ado::embedded::tsql {

// Reads one or more comma-separated CTEs. Each CTE is a name, an optional column list, AS and a
// parenthesised body that goes back through consulta(), so a CTE body can carry its own WITH.
// XMLNAMESPACES is rejected before any CTE is built.
std::unique_ptr<ClausulaWith> Sintaxis::with() {
    espera("WITH");
    if (es("XMLNAMESPACES")) {
        lanzarNoAdmitido(QStringLiteral("WITH XMLNAMESPACES"), actual().pos);
    }
    auto w = std::make_unique<ClausulaWith>();
    do {
        Cte c;
        c.nombre = identificador();
        // A column list is read only when "(" comes right after the name; otherwise columnas stays
        // empty.
        if (esSimbolo("(")) {
            c.columnas = listaNombres();
        }
        espera("AS");
        esperaSimbolo("(");
        c.consulta = consulta();
        esperaSimbolo(")");
        w->ctes.push_back(std::move(c));
    } while (aceptaSimbolo(","));
    return w;
}

// Nivel guards the whole query because consulta() is re-entered from CTEs, subqueries and
// parenthesised bodies. The WITH clause is read first but attached only after consultaSinWith()
// has created the Consulta node.
Ptr<Consulta> Sintaxis::consulta() {
    Nivel nivel(*this);
    std::unique_ptr<ClausulaWith> w;
    if (es("WITH")) {
        w = with();
    }
    auto c = consultaSinWith();
    c->with = std::move(w);
    return c;
}

Ptr<Consulta> Sintaxis::consultaSinWith() {
    auto c = std::make_unique<Consulta>();
    // The position is taken before conjuntos() consumes anything, so it points at the first SELECT
    // or "(" of the body.
    c->pos = actual().pos;
    c->cuerpo = conjuntos();
    opcionesConsulta(*c);
    return c;
}

// Clauses are accepted only in this order: ORDER BY, then OFFSET only after ORDER BY, then FETCH
// only after OFFSET, then OPTION. A FOR followed by any other word is left untouched, so FOR READ
// ONLY or FOR UPDATE after a cursor query stays for declare() to read.
void Sintaxis::opcionesConsulta(Consulta& c) {
    if (es("ORDER")) {
        avanzar();
        espera("BY");
        c.orderBy = listaOrden();
        if (acepta("OFFSET")) {
            c.offset = expresion();
            // ROWS is tried first and ROW is demanded otherwise, so either spelling passes and
            // neither calls the error path.
            if (!acepta("ROWS")) {
                espera("ROW");
            }
            if (acepta("FETCH")) {
                if (!acepta("NEXT")) {
                    espera("FIRST");
                }
                c.fetch = expresion();
                if (!acepta("ROWS")) {
                    espera("ROW");
                }
                espera("ONLY");
            }
        }
    }
    if (es("FOR") && (ver(1).es("XML") || ver(1).es("JSON") || ver(1).es("BROWSE"))) {
        lanzarNoAdmitido(QStringLiteral("FOR ") + ver(1).texto.toUpper(), actual().pos);
    }
    if (acepta("OPTION")) {
        c.opciones = opcionesEntreParentesis();
    }
}

// Each operand here is an interseccion(), so INTERSECT binds tighter than UNION and EXCEPT. For
// example, "A UNION ALL B INTERSECT C" gives operands [A, Conjuntos{B, C}] and operators ["UNION
// ALL"]. A single operand is returned without a wrapper. When a wrapper is built, operandos always
// holds one more entry than operadores.
Ptr<CuerpoConsulta> Sintaxis::conjuntos() {
    auto primero = interseccion();
    if (!(es("UNION") || es("EXCEPT"))) {
        return primero;
    }
    auto c = std::make_unique<Conjuntos>();
    c->pos = primero->pos;
    c->operandos.push_back(std::move(primero));
    while (es("UNION") || es("EXCEPT")) {
        QString op = palabraClave();
        // ALL is folded into the operator only after UNION; an ALL after EXCEPT is not read here.
        if (op == QLatin1String("UNION") && acepta("ALL")) {
            op += QLatin1String(" ALL");
        }
        c->operadores.push_back(op);
        c->operandos.push_back(interseccion());
    }
    return c;
}

Ptr<CuerpoConsulta> Sintaxis::interseccion() {
    auto primero = cuerpoSimple();
    if (!es("INTERSECT")) {
        return primero;
    }
    auto c = std::make_unique<Conjuntos>();
    c->pos = primero->pos;
    c->operandos.push_back(std::move(primero));
    while (acepta("INTERSECT")) {
        c->operadores.push_back(QStringLiteral("INTERSECT"));
        c->operandos.push_back(cuerpoSimple());
    }
    return c;
}

// A parenthesised body recurses into a full consulta(), so it may have its own WITH, ORDER BY and
// OPTION. Any start other than "(" or SELECT calls error().
Ptr<CuerpoConsulta> Sintaxis::cuerpoSimple() {
    if (esSimbolo("(")) {
        auto p = std::make_unique<CuerpoParentesis>();
        p->pos = actual().pos;
        avanzar();
        p->consulta = consulta();
        esperaSimbolo(")");
        return p;
    }
    if (!es("SELECT")) {
        error();
    }
    return seleccion();
}

std::unique_ptr<Top> Sintaxis::top() {
    auto t = std::make_unique<Top>();
    espera("TOP");
    // The parenthesised form takes a full expression. The bare form takes only a primaria, so in
    // "SELECT TOP 5 * FROM t" the 5 is the row count and "*" stays as the first select item
    // instead of being read as multiplication.
    if (esSimbolo("(")) {
        avanzar();
        t->parentesis = true;
        t->filas = expresion();
        esperaSimbolo(")");
    } else {
        t->filas = primaria();
    }
    t->porcentaje = acepta("PERCENT");
    // Both tokens are checked before anything is consumed, so a WITH that is not followed by TIES
    // is left in place.
    if (es("WITH") && ver(1).es("TIES")) {
        avanzar();
        avanzar();
        t->empates = true;
    }
    return t;
}

// Clauses are read in a fixed order: ALL or DISTINCT, TOP, the items, then INTO, FROM, WHERE,
// GROUP BY and HAVING. Only the item list is required.
Ptr<Seleccion> Sintaxis::seleccion() {
    auto s = std::make_unique<Seleccion>();
    s->pos = actual().pos;
    espera("SELECT");
    // ALL and DISTINCT exclude each other, so at most one of the two flags is set.
    if (acepta("ALL")) {
        s->todos = true;
    } else if (acepta("DISTINCT")) {
        s->distinto = true;
    }
    if (es("TOP")) {
        s->top = top();
    }
    do {
        s->items.push_back(itemSelect());
    } while (aceptaSimbolo(","));
    if (acepta("INTO")) {
        s->into = nombreObjeto();
    }
    if (acepta("FROM")) {
        s->from = listaFrom();
    }
    if (acepta("WHERE")) {
        s->where = expresion();
    }
    if (acepta("GROUP")) {
        espera("BY");
        // GROUP BY ALL is stored as a flag, and the expression list follows it.
        s->agruparTodo = acepta("ALL");
        s->groupBy = listaExpresiones();
    }
    if (acepta("HAVING")) {
        s->having = expresion();
    }
    return s;
}

namespace {

bool esAsignacion(const Ficha& f) {
    return f.simbolo("=") || f.simbolo("+=") || f.simbolo("-=") || f.simbolo("*=") ||
           f.simbolo("/=") || f.simbolo("%=") || f.simbolo("&=") || f.simbolo("|=") ||
           f.simbolo("^=");
}

}  // namespace

// Four shapes are tried in order: a bare "*", "@v op= expr", "alias = expr", and "expr [alias]".
// The first three must come before expresion(), because predicado() would otherwise read "Total =
// a + b" or "@v = 1" as a comparison.
ItemSelect Sintaxis::itemSelect() {
    ItemSelect item;
    item.pos = actual().pos;
    if (esSimbolo("*")) {
        auto a = std::make_unique<Asterisco>();
        a->pos = actual().pos;
        avanzar();
        item.valor = std::move(a);
        return item;
    }
    if (actual().tipo == TipoFicha::Variable && esAsignacion(ver(1))) {
        item.forma = ItemSelect::Forma::Asignacion;
        item.variable = variable();
        item.operador = actual().texto;
        avanzar();
        item.valor = expresion();
        return item;
    }
    if ((esNombreLibre(actual()) || actual().tipo == TipoFicha::Cadena) && ver(1).simbolo("=")) {
        item.forma = ItemSelect::Forma::AliasIgual;
        // For example, "Total = a + b" stores alias Total and value a + b; avanzar() then skips
        // the "=".
        item.alias = identificadorOCadena();
        avanzar();
        item.valor = expresion();
        return item;
    }
    item.valor = expresion();
    // An expression whose class is Asterisco takes no trailing alias.
    if (item.valor->clase != Expresion::Clase::Asterisco) {
        item.alias = aliasOpcional();
    }
    return item;
}

}  // namespace ado::embedded::tsql
