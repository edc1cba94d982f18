// INSERT, UPDATE, DELETE and MERGE, with their OUTPUT clause.
#include "ado/embedded/tsql/TsqlSintaxis.h"

namespace ado::embedded::tsql {

namespace {

// The same operator set as esAsignacion in the select parser, used here for UPDATE and MERGE SET
// lists.
bool esAsignacionCompuesta(const Ficha& f) {
    return f.simbolo("=") || f.simbolo("+=") || f.simbolo("-=") || f.simbolo("*=") ||
           f.simbolo("/=") || f.simbolo("%=") || f.simbolo("&=") || f.simbolo("|=") ||
           f.simbolo("^=");
}

}  // namespace

// The target is either a table variable or an object name.
Destino Sintaxis::destino() {
    Destino d;
    if (actual().tipo == TipoFicha::Variable) {
        d.variable = variable();
    } else {
        d.tabla = nombreObjeto();
    }
    // Table hints are read only when WITH is directly followed by "(". A WITH that starts anything
    // else is not consumed.
    if (es("WITH") && ver(1).simbolo("(")) {
        avanzar();
        d.sugerencias = opcionesEntreParentesis();
    }
    return d;
}

// Returns null when there is no OUTPUT keyword, and callers store that result unchanged. The items
// reuse itemSelect(), so "*", aliases and "alias =" forms are all allowed. INTO takes a table
// variable or an object name, with an optional column list.
std::unique_ptr<ClausulaOutput> Sintaxis::output() {
    if (!acepta("OUTPUT")) {
        return nullptr;
    }
    auto o = std::make_unique<ClausulaOutput>();
    do {
        o->items.push_back(itemSelect());
    } while (aceptaSimbolo(","));
    if (acepta("INTO")) {
        if (actual().tipo == TipoFicha::Variable) {
            o->destinoVariable = variable();
        } else {
            o->destino = nombreObjeto();
        }
        if (esSimbolo("(")) {
            o->columnas = listaNombres();
        }
    }
    return o;
}

// Fills at most one of its two outputs, and leaves both untouched when there is no WHERE. For
// example, "WHERE CURRENT OF GLOBAL c" sets cursorActual to "GLOBAL c"; any other condition fills
// where.
void Sintaxis::whereDml(Ptr<Expresion>& where, QString& cursorActual) {
    if (!acepta("WHERE")) {
        return;
    }
    if (es("CURRENT") && ver(1).es("OF")) {
        avanzar();
        avanzar();
        cursorActual = acepta("GLOBAL") ? QStringLiteral("GLOBAL ") : QString();
        cursorActual += actual().tipo == TipoFicha::Variable ? variable() : nombreImpreso();
        return;
    }
    where = expresion();
}

// The WITH clause is parsed by the caller and passed in. INTO is optional.
Ptr<Sentencia> Sintaxis::insert(std::unique_ptr<ClausulaWith> with) {
    auto s = std::make_unique<Insert>();
    s->pos = actual().pos;
    s->with = std::move(with);
    espera("INSERT");
    if (es("TOP")) {
        s->top = top();
    }
    acepta("INTO");
    s->destino = destino();
    // A "(" after the target is a column list unless it opens a SELECT or WITH. So in "INSERT t
    // (SELECT ...)" the parenthesis is read as the source query.
    if (esSimbolo("(") && !(ver(1).es("SELECT") || ver(1).es("WITH"))) {
        s->columnas = listaNombres();
    }
    s->output = output();
    // The source must be DEFAULT VALUES, one or more VALUES rows, an EXEC, or a query; anything
    // else calls the error path.
    if (acepta("DEFAULT")) {
        espera("VALUES");
        s->valoresPorDefecto = true;
    } else if (acepta("VALUES")) {
        do {
            Nivel nivel(*this);
            esperaSimbolo("(");
            s->valores.push_back(listaExpresiones());
            esperaSimbolo(")");
        } while (aceptaSimbolo(","));
    } else if (es("EXEC") || es("EXECUTE")) {
        s->exec = execOCadena();
    } else if (es("SELECT") || es("WITH") || esSimbolo("(")) {
        s->consulta = consulta();
    } else {
        error();
    }
    return s;
}

// Reads a comma list of assignments: "col op value", "@v op value", or "@v = col op value", which
// sets both the variable and the column. In the last form the second operator replaces the first;
// for example, "@v = c += 1" stores variable @v, column c, operator "+=" and value 1.
std::vector<Asignacion> Sintaxis::asignaciones() {
    std::vector<Asignacion> l;
    do {
        Asignacion a;
        if (actual().tipo == TipoFicha::Variable) {
            a.variable = variable();
            if (!esAsignacionCompuesta(actual())) {
                error();
            }
            a.operador = actual().texto;
            avanzar();
            // @v = column = value sets both.
            if (a.operador == QLatin1String("=") && esNombreLibre(actual()) &&
                esAsignacionCompuesta(ver(1))) {
                a.columna = nombreObjeto();
                a.operador = actual().texto;
                avanzar();
            }
        } else {
            a.columna = nombreObjeto();
            if (!esAsignacionCompuesta(actual())) {
                error();
            }
            a.operador = actual().texto;
            avanzar();
        }
        a.valor = expresion();
        l.push_back(std::move(a));
    } while (aceptaSimbolo(","));
    return l;
}

// Clauses are read in a fixed order: TOP, target, SET list, OUTPUT, FROM, then WHERE.
Ptr<Sentencia> Sintaxis::update(std::unique_ptr<ClausulaWith> with) {
    auto s = std::make_unique<Update>();
    s->pos = actual().pos;
    s->with = std::move(with);
    espera("UPDATE");
    if (es("TOP")) {
        s->top = top();
    }
    s->destino = destino();
    espera("SET");
    s->asignaciones = asignaciones();
    s->output = output();
    if (acepta("FROM")) {
        s->from = listaFrom();
    }
    whereDml(s->where, s->cursorActual);
    return s;
}

Ptr<Sentencia> Sintaxis::deleteSentencia(std::unique_ptr<ClausulaWith> with) {
    auto s = std::make_unique<Delete>();
    s->pos = actual().pos;
    s->with = std::move(with);
    espera("DELETE");
    if (es("TOP")) {
        s->top = top();
    }
    // The first FROM, before the target, is optional and recorded in conFrom. The FROM after
    // OUTPUT is the join source, as in "DELETE FROM t FROM t JOIN u ON ...".
    s->conFrom = acepta("FROM");
    s->destino = destino();
    s->output = output();
    if (acepta("FROM")) {
        s->from = listaFrom();
    }
    whereDml(s->where, s->cursorActual);
    return s;
}

// The alias comes after the target and before USING. The WHEN clauses loop until none remains, and
// at least one is required.
Ptr<Sentencia> Sintaxis::merge(std::unique_ptr<ClausulaWith> with) {
    auto s = std::make_unique<Merge>();
    s->pos = actual().pos;
    s->with = std::move(with);
    espera("MERGE");
    if (es("TOP")) {
        s->top = top();
    }
    acepta("INTO");
    s->destino = destino();
    s->alias = aliasOpcional();
    espera("USING");
    s->origen = fuente();
    espera("ON");
    s->on = expresion();
    using A = Merge::Accion;
    while (acepta("WHEN")) {
        A a;
        // NOT MATCHED and NOT MATCHED BY TARGET both give NoCoincide; only BY SOURCE gives
        // NoCoincideEnOrigen.
        if (acepta("NOT")) {
            espera("MATCHED");
            a.cuando = A::Cuando::NoCoincide;
            if (acepta("BY")) {
                if (acepta("SOURCE")) {
                    a.cuando = A::Cuando::NoCoincideEnOrigen;
                } else {
                    espera("TARGET");
                }
            }
        } else {
            espera("MATCHED");
        }
        if (acepta("AND")) {
            a.y = expresion();
        }
        espera("THEN");
        if (acepta("UPDATE")) {
            espera("SET");
            a.tipo = A::Tipo::Update;
            a.asignaciones = asignaciones();
        } else if (acepta("DELETE")) {
            a.tipo = A::Tipo::Delete;
        } else {
            // The insert action is either DEFAULT VALUES or an optional column list followed by a
            // single VALUES row.
            espera("INSERT");
            if (acepta("DEFAULT")) {
                espera("VALUES");
                a.tipo = A::Tipo::InsertDefecto;
            } else {
                a.tipo = A::Tipo::Insert;
                if (esSimbolo("(")) {
                    a.columnas = listaNombres();
                }
                espera("VALUES");
                esperaSimbolo("(");
                a.valores = listaExpresiones();
                esperaSimbolo(")");
            }
        }
        s->acciones.push_back(std::move(a));
    }
    if (s->acciones.empty()) {
        error();
    }
    // OUTPUT is read only after every WHEN clause.
    s->output = output();
    return s;
}

}  // namespace ado::embedded::tsql
