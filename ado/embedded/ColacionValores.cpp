#include "ado/embedded/ColacionValores.h"

namespace ado::embedded {

namespace {

bool esComparacion(const Token& t) {
    if (t.clase != Clase::Simbolo) {
        return false;
    }
    for (const char* s : {"=", "<>", "<", ">", "<=", ">=", "!=", "!<", "!>"}) {
        if (t.texto == QLatin1String(s)) {
            return true;
        }
    }
    return false;
}

bool esValor(const Token& t) {
    return t.clase == Clase::Cadena || t.clase == Clase::Variable || t.clase == Clase::Numero;
}

bool esNombre(const std::vector<Token>& t, int k) {
    return k >= 0 && k < static_cast<int>(t.size()) &&
           (t[k].clase == Clase::Nombre ||
            (t[k].clase == Clase::Palabra && !esReservada(t[k].texto)));
}

bool sigue(const std::vector<Token>& t, int k, char c) {
    return k + 1 < static_cast<int>(t.size()) && t[k + 1].simbolo(c);
}

// A column reference ends at `k` ("x", "t.x"), not a call.
bool terminaColumna(const std::vector<Token>& t, int k) {
    return esNombre(t, k) && !sigue(t, k, '(');
}

// A column reference starts at `k`.
bool empiezaColumna(const std::vector<Token>& t, int k) {
    while (esNombre(t, k) && sigue(t, k, '.')) {
        k += 2;
    }
    return terminaColumna(t, k);
}

// "x [NOT] IN (..., t[i], ...)": where the left operand ends, or -1.
int operandoDeIn(const std::vector<Token>& t, int i) {
    int k = i - 1;
    while (k >= 0 && (t[k].simbolo(',') || t[k].simbolo('-') || esValor(t[k]))) {
        --k;
    }
    if (k < 1 || !t[k].simbolo('(') || !t[k - 1].es("IN")) {
        return -1;
    }
    return k >= 3 && t[k - 2].es("NOT") ? k - 3 : k - 2;
}

bool terminaLista(const Token& t) {
    if (t.clase == Clase::Simbolo) {
        return t.simbolo(',') || t.simbolo(')') || t.simbolo(';');
    }
    for (const char* w : {"FROM", "AS", "UNION", "EXCEPT", "INTERSECT", "ORDER", "GROUP", "HAVING",
                          "WHERE", "ASC", "DESC"}) {
        if (t.es(w)) {
            return true;
        }
    }
    return t.clase == Clase::Nombre;  // an alias
}

}  // namespace

bool necesitaColacion(const std::vector<Token>& t, int i) {
    const int n = static_cast<int>(t.size());
    if (i + 1 < n && t[i + 1].es("COLLATE")) {
        return false;
    }
    // The other side names its collation: that one wins on the server, and
    // SQLite would let this side's win instead.
    if ((i + 3 < n && t[i + 3].es("COLLATE")) || (i >= 3 && t[i - 3].es("COLLATE"))) {
        return false;
    }
    const Token* previo = i > 0 ? &t[i - 1] : nullptr;
    const Token* siguiente = i + 1 < n ? &t[i + 1] : nullptr;
    if (previo && esComparacion(*previo)) {
        return !terminaColumna(t, i - 2);
    }
    if (siguiente && esComparacion(*siguiente)) {
        return !empiezaColumna(t, i + 2);
    }
    if (siguiente &&
        (siguiente->es("IN") || siguiente->es("BETWEEN") ||
         (siguiente->es("NOT") && i + 2 < n && (t[i + 2].es("IN") || t[i + 2].es("BETWEEN"))))) {
        return true;
    }
    if (previo && previo->es("BETWEEN")) {
        return !terminaColumna(t, i - 2);
    }
    if (previo && previo->es("AND") && i >= 3 && t[i - 3].es("BETWEEN")) {
        return !terminaColumna(t, i - 4);
    }
    if (const int izquierda = operandoDeIn(t, i); izquierda >= 0) {
        return !terminaColumna(t, izquierda);
    }
    if (previo &&
        (previo->es("CASE") || (previo->es("WHEN") && siguiente && siguiente->es("THEN")))) {
        return true;
    }
    // An item of a select list, GROUP BY or ORDER BY: DISTINCT, UNION and the
    // grouping compare it.
    return previo &&
           (previo->es("SELECT") || previo->es("DISTINCT") || previo->es("BY") ||
            previo->simbolo(',')) &&
           (!siguiente || terminaLista(*siguiente));
}

}  // namespace ado::embedded
