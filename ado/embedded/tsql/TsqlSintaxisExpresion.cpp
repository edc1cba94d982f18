// Expressions by T-SQL's precedence: OR, AND, NOT, predicates (comparison,
// LIKE, BETWEEN, IN, IS NULL), + - & | ^, * / %, unary - + ~, then primaries.
// A run of one level's operators is read in a loop into one flat node; only
// real nesting (parentheses, NOT, unary signs, calls) recurses, through a Nivel.
#include "ado/embedded/tsql/TsqlSintaxis.h"

namespace ado::embedded::tsql {

namespace {

// Left operand plus (op operand)* as one node; a single operand stays as it is.
class Cadena {
  public:
    // Holds the first operand until an operator arrives, and only then allocates an Encadenada
    // positioned at that operand. For example, "a + b - c" gives operands [a, b, c] and operators
    // ["+", "-"], while a lone "a" comes back unwrapped.
    explicit Cadena(Ptr<Expresion> primero) : primero_(std::move(primero)) {}
    void agregar(QString operador, Ptr<Expresion> operando) {
        if (!nodo_) {
            nodo_ = nodo<Encadenada>(primero_->pos);
            nodo_->operandos.push_back(std::move(primero_));
        }
        nodo_->operadores.push_back(std::move(operador));
        nodo_->operandos.push_back(std::move(operando));
    }
    // Moves the result out, so each Cadena yields its node once.
    Ptr<Expresion> resultado() {
        if (nodo_) {
            return std::move(nodo_);
        }
        return std::move(primero_);
    }

  private:
    Ptr<Expresion> primero_;
    Ptr<Encadenada> nodo_;
};

bool esComparacion(const Ficha& f) {
    static const char* const kOperadores[] = {"=", "<>", "!=", "<", ">", "<=", ">=", "!<", "!>"};
    for (const char* op : kOperadores) {
        if (f.simbolo(op)) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Entry point at the lowest precedence, OR.
Ptr<Expresion> Sintaxis::expresion() { return disyuncion(); }

// Each operand is a conjuncion(), so AND binds tighter: "a OR b AND c" gives OR[a, AND[b, c]].
Ptr<Expresion> Sintaxis::disyuncion() {
    Cadena c(conjuncion());
    while (acepta("OR")) {
        c.agregar(QStringLiteral("OR"), conjuncion());
    }
    return c.resultado();
}

Ptr<Expresion> Sintaxis::conjuncion() {
    Cadena c(negacion());
    while (acepta("AND")) {
        c.agregar(QStringLiteral("AND"), negacion());
    }
    return c.resultado();
}

// Each NOT recurses, so "NOT NOT x" nests two Negacion nodes. A Nivel is taken only on this path.
Ptr<Expresion> Sintaxis::negacion() {
    if (!es("NOT")) {
        return predicado();
    }
    Nivel nivel(*this);
    auto n = nodo<Negacion>(actual().pos);
    avanzar();
    n->operando = negacion();
    return n;
}

// Reads at most one predicate per operand. After a comparison it returns, so in "a = b = c" the
// second "= c" is left for the caller. Both sides are aditiva(), so "a + 1 = b" compares the sum.
Ptr<Expresion> Sintaxis::predicado() {
    auto izquierda = aditiva();
    const Posicion pos = izquierda->pos;
    if (esComparacion(actual())) {
        auto c = nodo<Comparacion>(pos);
        c->operador = actual().texto;
        avanzar();
        c->izquierda = std::move(izquierda);
        // ALL, ANY and SOME are quantifiers only when followed by "(", and that parenthesis must
        // hold a query.
        if ((es("ALL") || es("ANY") || es("SOME")) && ver(1).simbolo("(")) {
            auto q = nodo<Cuantificada>(actual().pos);
            q->cuantificador = palabraClave();
            esperaSimbolo("(");
            q->consulta = consulta();
            esperaSimbolo(")");
            c->derecha = std::move(q);
        } else {
            c->derecha = aditiva();
        }
        return c;
    }
    if (acepta("IS")) {
        auto n = nodo<EsNulo>(pos);
        n->no = acepta("NOT");
        espera("NULL");
        n->valor = std::move(izquierda);
        return n;
    }
    // NOT is consumed here only when LIKE, BETWEEN or IN comes next, as in "x NOT IN (1, 2)";
    // otherwise it stays in place.
    const bool no = es("NOT") && (ver(1).es("LIKE") || ver(1).es("BETWEEN") || ver(1).es("IN"));
    if (no) {
        avanzar();
    }
    if (acepta("LIKE")) {
        auto l = nodo<Like>(pos);
        l->no = no;
        l->valor = std::move(izquierda);
        l->patron = aditiva();
        if (acepta("ESCAPE")) {
            l->escape = aditiva();
        }
        return l;
    }
    if (acepta("BETWEEN")) {
        auto b = nodo<Entre>(pos);
        b->no = no;
        b->valor = std::move(izquierda);
        // The bounds are aditiva(), so this AND is the separator and not a conjunction. "x BETWEEN
        // 1 AND 5 AND y" gives Entre(1, 5), and "AND y" is read by conjuncion().
        b->desde = aditiva();
        espera("AND");
        b->hasta = aditiva();
        return b;
    }
    if (acepta("IN")) {
        auto e = nodo<En>(pos);
        e->no = no;
        e->valor = std::move(izquierda);
        // A query form consumes its "(" here and a list form consumes it through esperaSimbolo;
        // both share the closing ")" check below.
        if (empiezaConsulta()) {
            avanzar();
            e->consulta = consulta();
        } else {
            esperaSimbolo("(");
            e->lista = listaExpresiones();
        }
        esperaSimbolo(")");
        return e;
    }
    return izquierda;
}

// + - & | and ^ share one level and chain left to right in a single node.
Ptr<Expresion> Sintaxis::aditiva() {
    Cadena c(multiplicativa());
    while (esSimbolo("+") || esSimbolo("-") || esSimbolo("&") || esSimbolo("|") ||
           esSimbolo("^")) {
        QString op = actual().texto;
        avanzar();
        c.agregar(std::move(op), multiplicativa());
    }
    return c.resultado();
}

Ptr<Expresion> Sintaxis::multiplicativa() {
    Cadena c(unaria());
    while (esSimbolo("*") || esSimbolo("/") || esSimbolo("%")) {
        QString op = actual().texto;
        avanzar();
        c.agregar(std::move(op), unaria());
    }
    return c.resultado();
}

// Signs nest by recursion, and only the first character of the symbol is stored. The inner call
// also consumes any COLLATE, so "-x COLLATE c" gives Unaria(Colacion(x)), and the loop below only
// wraps operands without a sign.
Ptr<Expresion> Sintaxis::unaria() {
    Ptr<Expresion> e;
    if (esSimbolo("-") || esSimbolo("+") || esSimbolo("~")) {
        Nivel nivel(*this);
        auto u = nodo<Unaria>(actual().pos);
        u->operador = actual().texto[0];
        avanzar();
        u->operando = unaria();
        e = std::move(u);
    } else {
        e = primaria();
    }
    while (es("COLLATE")) {
        auto c = nodo<Colacion>(e->pos);
        avanzar();
        c->colacion = identificador();
        c->valor = std::move(e);
        e = std::move(c);
    }
    return e;
}

// Two tokens of lookahead, with nothing consumed: "(" followed by SELECT or WITH.
bool Sintaxis::empiezaConsulta() const {
    return esSimbolo("(") && (ver(1).es("SELECT") || ver(1).es("WITH"));
}

Ptr<Expresion> Sintaxis::primaria() {
    const Ficha& f = actual();
    // The lambda reads the current token's position and text before calling avanzar().
    auto literal = [&](Literal::Tipo tipo) {
        auto l = nodo<Literal>(f.pos);
        l->tipo = tipo;
        l->texto = f.texto;
        avanzar();
        return l;
    };
    // Literals and variables are chosen by token type first; keywords are checked after that.
    switch (f.tipo) {
        case TipoFicha::Entero:
            return literal(Literal::Tipo::Entero);
        case TipoFicha::Decimal:
            return literal(Literal::Tipo::Decimal);
        case TipoFicha::Flotante:
            return literal(Literal::Tipo::Flotante);
        case TipoFicha::Cadena:
            return literal(Literal::Tipo::Cadena);
        case TipoFicha::CadenaN:
            return literal(Literal::Tipo::CadenaN);
        case TipoFicha::Binario:
            return literal(Literal::Tipo::Binario);
        case TipoFicha::Moneda:
            return literal(Literal::Tipo::Moneda);
        case TipoFicha::Variable:
        case TipoFicha::Global: {
            auto v = nodo<Variable>(f.pos);
            v->nombre = f.texto;
            avanzar();
            return v;
        }
        default:
            break;
    }
    if (f.es("NULL")) {
        return literal(Literal::Tipo::Nulo);
    }
    if (f.es("DEFAULT")) {
        auto d = nodo<PorDefecto>(f.pos);
        avanzar();
        return d;
    }
    // The single Nivel covers both the subquery path and the parenthesised-expression path.
    if (f.simbolo("(")) {
        Nivel nivel(*this);
        if (empiezaConsulta()) {
            auto s = nodo<Subconsulta>(f.pos);
            avanzar();
            s->consulta = consulta();
            esperaSimbolo(")");
            return s;
        }
        auto p = nodo<Parentesis>(f.pos);
        avanzar();
        p->interior = expresion();
        esperaSimbolo(")");
        return p;
    }
    if (f.simbolo("{")) {
        return literalOdbc();
    }
    if (f.es("CASE")) {
        return caso();
    }
    if (f.es("EXISTS")) {
        Nivel nivel(*this);
        auto e = nodo<Existe>(f.pos);
        avanzar();
        esperaSimbolo("(");
        e->consulta = consulta();
        esperaSimbolo(")");
        return e;
    }
    // CAST, TRY_CAST, CONVERT and TRY_CONVERT are conversions only when followed by "("; otherwise
    // the word falls through to nombreOLlamada().
    if (ver(1).simbolo("(")) {
        if (f.es("CAST")) {
            return conversion(Conversion::Forma::Cast);
        }
        if (f.es("TRY_CAST")) {
            return conversion(Conversion::Forma::TryCast);
        }
        if (f.es("CONVERT")) {
            return conversion(Conversion::Forma::Convert);
        }
        if (f.es("TRY_CONVERT")) {
            return conversion(Conversion::Forma::TryConvert);
        }
    }
    return nombreOLlamada();
}

// Reads an escape in braces: the kind must be D, T or TS and is stored lower-cased, then a string
// literal and the closing "}" are required.
Ptr<Expresion> Sintaxis::literalOdbc() {
    auto l = nodo<Literal>(actual().pos);
    avanzar();
    if (!(es("D") || es("T") || es("TS"))) {
        error();
    }
    l->tipo = Literal::Tipo::Odbc;
    l->odbc = actual().texto.toLower();
    avanzar();
    if (actual().tipo != TipoFicha::Cadena) {
        error();
    }
    l->texto = actual().texto;
    avanzar();
    esperaSimbolo("}");
    return l;
}

Ptr<Expresion> Sintaxis::caso() {
    Nivel nivel(*this);
    auto c = nodo<Caso>(actual().pos);
    avanzar();
    // A CASE is simple when something other than WHEN follows it; that operand is read first. At
    // least one WHEN is then required, ELSE is optional and END is mandatory.
    if (!es("WHEN")) {
        c->operando = expresion();
    }
    if (!es("WHEN")) {
        error();
    }
    while (acepta("WHEN")) {
        auto cuando = expresion();
        espera("THEN");
        c->ramas.emplace_back(std::move(cuando), expresion());
    }
    if (acepta("ELSE")) {
        c->sino = expresion();
    }
    espera("END");
    return c;
}

Ptr<Expresion> Sintaxis::conversion(Conversion::Forma forma) {
    Nivel nivel(*this);
    auto c = nodo<Conversion>(actual().pos);
    c->forma = forma;
    avanzar();
    esperaSimbolo("(");
    // CAST and TRY_CAST read "value AS type"; CONVERT and TRY_CONVERT read "type, value" with an
    // optional third style argument.
    if (forma == Conversion::Forma::Cast || forma == Conversion::Forma::TryCast) {
        c->valor = expresion();
        espera("AS");
        c->tipo = tipoDato();
    } else {
        c->tipo = tipoDato();
        esperaSimbolo(",");
        c->valor = expresion();
        if (aceptaSimbolo(",")) {
            c->estilo = expresion();
        }
    }
    esperaSimbolo(")");
    return c;
}

Lista<Expresion> Sintaxis::listaExpresiones() {
    Lista<Expresion> l;
    // Always reads at least one expression before checking for a comma.
    do {
        l.push_back(expresion());
    } while (aceptaSimbolo(","));
    return l;
}

std::vector<OrdenItem> Sintaxis::listaOrden() {
    std::vector<OrdenItem> items;
    do {
        OrdenItem item;
        item.valor = expresion();
        // With no ASC or DESC, sentido keeps its default value.
        if (acepta("ASC")) {
            item.sentido = OrdenItem::Sentido::Asc;
        } else if (acepta("DESC")) {
            item.sentido = OrdenItem::Sentido::Desc;
        }
        items.push_back(std::move(item));
    } while (aceptaSimbolo(","));
    return items;
}

}  // namespace ado::embedded::tsql
