// FROM: tables with hints, derived tables, table-valued functions, table
// variables, parenthesised joins, and the joins and APPLYs after each item.
#include "ado/embedded/tsql/TsqlSintaxis.h"

namespace ado::embedded::tsql {

namespace {

// The hints that may follow a table in parentheses without WITH.
bool esSugerenciaAntigua(const Ficha& f) {
    static const char* const kSugerencias[] = {
        "NOLOCK",   "READUNCOMMITTED", "UPDLOCK",  "HOLDLOCK",      "ROWLOCK",
        "PAGLOCK",  "TABLOCK",         "TABLOCKX", "XLOCK",         "READPAST",
        "NOWAIT",   "READCOMMITTED",   "REPEATABLEREAD", "SERIALIZABLE", "INDEX",
    };
    for (const char* s : kSugerencias) {
        if (f.es(s)) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The do-while reads at least one item before it looks for a comma, so `a, b JOIN c ON x` gives
// two entries and the join belongs to the second one.
Lista<FuenteTabla> Sintaxis::listaFrom() {
    Lista<FuenteTabla> l;
    do {
        l.push_back(fuenteConUniones());
    } while (aceptaSimbolo(","));
    return l;
}

Ptr<FuenteTabla> Sintaxis::fuenteConUniones() {
    // Each join is pushed onto base's own uniones, so they do not nest. For example, `a JOIN b ON
    // x JOIN c ON y` gives one source, a, with two unions in left-to-right order.
    auto base = fuente();
    for (;;) {
        Union u;
        using T = Union::Tipo;
        if (es("JOIN")) {
            u.tipo = T::Inner;
            u.palabras = QStringLiteral("JOIN");
        } else if (es("INNER") && ver(1).es("JOIN")) {
            u.tipo = T::Inner;
            u.palabras = QStringLiteral("INNER JOIN");
            avanzar();
        } else if (es("LEFT") || es("RIGHT") || es("FULL")) {
            u.tipo = es("LEFT") ? T::Left : es("RIGHT") ? T::Right : T::Full;
            // The side word is taken as written and OUTER is optional, but JOIN must come next:
            // `LEFT x` is rejected here, and the shared avanzar below consumes JOIN.
            u.palabras = palabraClave();
            if (acepta("OUTER")) {
                u.palabras += QLatin1String(" OUTER");
            }
            u.palabras += QLatin1String(" JOIN");
            if (!es("JOIN")) {
                error();
            }
        } else if (es("CROSS") && ver(1).es("JOIN")) {
            u.tipo = T::Cross;
            u.palabras = QStringLiteral("CROSS JOIN");
            avanzar();
        } else if ((es("CROSS") || es("OUTER")) && ver(1).es("APPLY")) {
            u.tipo = es("CROSS") ? T::CrossApply : T::OuterApply;
            u.palabras = es("CROSS") ? QStringLiteral("CROSS APPLY") : QStringLiteral("OUTER APPLY");
            avanzar();
        } else {
            // Any other token, such as WHERE or a comma, ends the chain and is left for the
            // caller.
            return base;
        }
        // Every branch above leaves exactly one keyword unread, either JOIN or APPLY, and it is
        // consumed here.
        avanzar();
        // The right side is a single fuente, not a whole chain, so joins attach left to right.
        // Other grouping needs a parenthesised source.
        u.tabla = fuente();
        // CROSS JOIN and both APPLY forms take no ON. Every other join type must have `ON
        // expression`.
        if (u.tipo != T::Cross && u.tipo != T::CrossApply && u.tipo != T::OuterApply) {
            espera("ON");
            u.on = expresion();
        }
        base->uniones.push_back(std::move(u));
    }
}

Ptr<FuenteTabla> Sintaxis::fuente() {
    Nivel nivel(*this);
    auto t = std::make_unique<FuenteTabla>();
    t->pos = actual().pos;
    using C = FuenteTabla::Clase;
    if (esSimbolo("(")) {
        // A parenthesis followed by SELECT, WITH or another `(` is read as a derived query.
        // Anything else inside the parentheses is read as a nested join source.
        if (ver(1).es("SELECT") || ver(1).es("WITH") || ver(1).simbolo("(")) {
            t->clase = C::Derivada;
            avanzar();
            t->consulta = consulta();
            esperaSimbolo(")");
        } else {
            t->clase = C::Anidada;
            avanzar();
            t->anidada = fuenteConUniones();
            esperaSimbolo(")");
            // A nested source returns early, so it takes no alias, column list or hints here.
            return t;
        }
    } else if (actual().tipo == TipoFicha::Variable) {
        t->clase = C::Variable;
        t->variable = variable();
    } else if (es("PIVOT") || es("UNPIVOT") || es("OPENXML") || es("OPENROWSET") ||
               es("OPENQUERY") || es("OPENDATASOURCE") || es("CONTAINSTABLE") ||
               es("FREETEXTTABLE")) {
        // These rowset and pivot forms are rejected when they open an item.
        lanzarNoAdmitido(actual().texto.toUpper(), actual().pos);
    } else {
        NombreObjeto nombre = nombreObjeto();
        // A name followed by `(` is a table-valued function call unless the first word inside is
        // an old-style hint. So `dbo.t (NOLOCK)` stays a table and `dbo.f (1)` becomes a call.
        if (esSimbolo("(") && !esSugerenciaAntigua(ver(1))) {
            t->clase = C::Funcion;
            t->funcion = llamada(std::move(nombre));
        } else {
            // clase is not assigned here and keeps the value FuenteTabla starts with.
            t->tabla = std::move(nombre);
        }
    }
    t->alias = aliasOpcional();
    // Only derived tables take column aliases, as in `(SELECT …) AS d (a, b)`.
    if (t->clase == C::Derivada && esSimbolo("(")) {
        t->columnas = listaNombres();
    }
    // Only tables and table variables read hints. After a function or a derived table, a following
    // `WITH (` is left unread.
    if (t->clase == C::Tabla || t->clase == C::Variable) {
        t->sugerencias = sugerenciasTabla();
    }
    // PIVOT, UNPIVOT and TABLESAMPLE are also rejected when they follow an item.
    if (es("PIVOT") || es("UNPIVOT") || es("TABLESAMPLE")) {
        lanzarNoAdmitido(actual().texto.toUpper(), actual().pos);
    }
    return t;
}

std::vector<QString> Sintaxis::sugerenciasTabla() {
    // In the `WITH (…)` form, WITH is skipped and the parenthesised options are read.
    if (es("WITH") && ver(1).simbolo("(")) {
        avanzar();
        return opcionesEntreParentesis();
    }
    // The bare `(…)` form counts as hints only when its first word is in the old hint list.
    if (esSimbolo("(") && esSugerenciaAntigua(ver(1))) {
        return opcionesEntreParentesis();
    }
    return {};
}

}  // namespace ado::embedded::tsql
