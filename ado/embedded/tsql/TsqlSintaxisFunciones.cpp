// Names, t.*, function calls with DISTINCT, COUNT(*), WITHIN GROUP and OVER.
#include "ado/embedded/tsql/TsqlSintaxis.h"

namespace ado::embedded::tsql {

namespace {

// Reserved words that are also the names of functions.
bool funcionReservada(const Ficha& f) {
    // This list is consulted only for a reserved word whose next token is `(`. In that case the
    // word becomes a one-part function name.
    return f.es("COALESCE") || f.es("NULLIF") || f.es("LEFT") || f.es("RIGHT") ||
           f.es("UPDATE") || f.es("IDENTITY") || f.es("USER") || f.es("CONTAINS") ||
           f.es("FREETEXT");
}

// Reserved words that are niladic functions, written without parentheses.
bool niladica(const Ficha& f) {
    // USER is in both lists: `USER(` becomes a call, while a bare `USER` becomes a column-like
    // name.
    return f.es("CURRENT_TIMESTAMP") || f.es("CURRENT_USER") || f.es("SESSION_USER") ||
           f.es("SYSTEM_USER") || f.es("USER") || f.es("CURRENT_DATE");
}

}  // namespace

Ptr<Expresion> Sintaxis::nombreOLlamada() {
    const Ficha& f = actual();
    const Posicion pos = f.pos;
    // Reserved words cannot be ordinary names. They become either a call or a niladic function, or
    // they are rejected.
    if (f.tipo == TipoFicha::Palabra && esReservadaTsql(f.texto)) {
        if (funcionReservada(f) && ver(1).simbolo("(")) {
            NombreObjeto n;
            n.pos = pos;
            n.partes.push_back(Identificador{f.texto, Identificador::Cita::Ninguna, pos});
            avanzar();
            return llamada(std::move(n));
        }
        // A reserved word that is neither a call here nor niladic, such as FROM inside an
        // expression, is rejected.
        if (!niladica(f)) {
            error();
        }
        // A niladic function is stored as a Columna with one unquoted part, not as a Llamada.
        auto c = std::make_unique<Columna>();
        c->pos = pos;
        c->nombre.pos = pos;
        c->nombre.partes.push_back(Identificador{f.texto, Identificador::Cita::Ninguna, pos});
        avanzar();
        return c;
    }
    NombreObjeto n;
    n.pos = pos;
    n.partes.push_back(identificador());
    while (esSimbolo(".")) {
        // With four parts already collected, another dot is rejected, so `a.b.c.d.e` fails at the
        // fourth dot.
        if (n.partes.size() == 4) {
            error();
        }
        avanzar();
        // For `t.*` or `db.dbo.t.*`, the parts read so far become the Asterisco's calificador.
        if (esSimbolo("*")) {
            avanzar();
            auto a = std::make_unique<Asterisco>();
            a->pos = pos;
            a->calificador = std::move(n);
            return a;
        }
        // A second dot right after the first adds an empty part and loops again. So `db..t` gives
        // the parts db, empty and t, and the empty part is placed at the second dot.
        if (esSimbolo(".")) {
            n.partes.push_back(Identificador{{}, Identificador::Cita::Ninguna, actual().pos});
            continue;
        }
        n.partes.push_back(identificador());
    }
    // Any name of one to four parts that is followed by `(` is a call.
    if (esSimbolo("(")) {
        return llamada(std::move(n));
    }
    auto c = std::make_unique<Columna>();
    c->pos = pos;
    c->nombre = std::move(n);
    return c;
}

// The caller has already consumed the name, so the current token must be `(`.
Ptr<Expresion> Sintaxis::llamada(NombreObjeto nombre) {
    Nivel nivel(*this);
    auto l = std::make_unique<Llamada>();
    l->pos = nombre.pos;
    l->nombre = std::move(nombre);
    esperaSimbolo("(");
    // `COUNT(*)` sets asterisco and reads no arguments. `f()` leaves the argument list empty.
    if (aceptaSimbolo("*")) {
        l->asterisco = true;
    } else if (!esSimbolo(")")) {
        // DISTINCT is recorded. ALL is consumed but not stored.
        l->distinto = acepta("DISTINCT");
        if (!l->distinto) {
            acepta("ALL");
        }
        l->argumentos = listaExpresiones();
    }
    esperaSimbolo(")");
    // The `WITHIN GROUP (ORDER BY …)` clause is read after the closing parenthesis and before any
    // OVER.
    if (es("WITHIN") && ver(1).es("GROUP")) {
        avanzar();
        avanzar();
        esperaSimbolo("(");
        espera("ORDER");
        espera("BY");
        l->dentroDeGrupo = listaOrden();
        esperaSimbolo(")");
    }
    if (acepta("OVER")) {
        l->ventana = ventana();
    }
    return l;
}

// Each part is optional but must appear in this order: PARTITION BY, ORDER BY, then ROWS or RANGE.
// `OVER ()` gives an empty window.
std::unique_ptr<Ventana> Sintaxis::ventana() {
    auto v = std::make_unique<Ventana>();
    esperaSimbolo("(");
    if (es("PARTITION")) {
        avanzar();
        espera("BY");
        v->particion = listaExpresiones();
    }
    if (acepta("ORDER")) {
        espera("BY");
        v->orden = listaOrden();
    }
    if (es("ROWS") || es("RANGE")) {
        auto m = std::make_unique<MarcoVentana>();
        // rango is read before avanzar consumes the keyword. It is true for RANGE and false for
        // ROWS.
        m->rango = es("RANGE");
        avanzar();
        // The BETWEEN form fills both desde and hasta. The short form such as `ROWS 2 PRECEDING`
        // fills only desde.
        if (acepta("BETWEEN")) {
            m->entre = true;
            m->desde = limiteMarco();
            espera("AND");
            m->hasta = limiteMarco();
        } else {
            m->desde = limiteMarco();
        }
        v->marco = std::move(m);
    }
    esperaSimbolo(")");
    return v;
}

MarcoVentana::Limite Sintaxis::limiteMarco() {
    using T = MarcoVentana::Limite::Tipo;
    MarcoVentana::Limite l;
    // After UNBOUNDED, either PRECEDING or FOLLOWING must come next; anything else fails in
    // espera.
    if (acepta("UNBOUNDED")) {
        if (acepta("PRECEDING")) {
            l.tipo = T::SinLimitePrecedente;
        } else {
            espera("FOLLOWING");
            l.tipo = T::SinLimiteSiguiente;
        }
    } else if (acepta("CURRENT")) {
        espera("ROW");
        l.tipo = T::FilaActual;
    } else {
        // The offset is parsed by primaria before the direction word. So `3 PRECEDING` stores 3
        // with type Precedente.
        l.filas = primaria();
        if (acepta("PRECEDING")) {
            l.tipo = T::Precedente;
        } else {
            espera("FOLLOWING");
            l.tipo = T::Siguiente;
        }
    }
    return l;
}

}  // namespace ado::embedded::tsql
