#include "ado/embedded/ListaSeleccion.h"

#include "ado/embedded/Traductor.h"

namespace ado::embedded {

namespace {

bool terminaLista(const Token& t) {
    for (const char* w : {"FROM", "INTO", "WHERE", "GROUP", "HAVING", "ORDER", "UNION", "EXCEPT",
                          "INTERSECT", "OPTION", "FOR"}) {
        if (t.es(w)) {
            return true;
        }
    }
    return t.simbolo(';');
}

// A token after which a name is an alias: the end of an operand.
bool cierraOperando(const Token& t) {
    switch (t.clase) {
        case Clase::Numero:
        case Clase::Cadena:
        case Clase::Nombre:
        case Clase::Variable:
            return true;
        case Clase::Simbolo:
            return t.simbolo(')') || t.simbolo('*');
        case Clase::Palabra:
            return t.es("END") || t.es("NULL") || !esReservada(t.texto);
    }
    return false;
}

bool esAlias(const Token& t) {
    return t.clase == Clase::Nombre || t.clase == Clase::Cadena ||
           (t.clase == Clase::Palabra && !esReservada(t.texto));
}

ItemSeleccion leerItem(const std::vector<Token>& t, int x, int y) {
    ItemSeleccion it{x, y, y, x, QString(), false, false};
    const int n = y - x;
    if ((n == 1 && t[x].simbolo('*')) || (n >= 3 && t[y - 1].simbolo('*') && t[y - 2].simbolo('.'))) {
        it.estrella = true;
        return it;
    }
    if (n >= 2 && t[x + 1].simbolo('=')) {
        if (t[x].clase == Clase::Variable) {
            it.asigna = true;
            return it;
        }
        if (esAlias(t[x])) {
            it.nombre = t[x].texto;
            it.expresionDesde = x + 2;
            return it;
        }
    }
    if (n >= 3 && t[y - 2].es("AS") && esAlias(t[y - 1])) {
        it.nombre = t[y - 1].texto;
        it.expresionHasta = y - 2;
        return it;
    }
    if (n >= 2 && esAlias(t[y - 1]) && cierraOperando(t[y - 2])) {
        it.nombre = t[y - 1].texto;
        it.expresionHasta = y - 1;
        return it;
    }
    // USER, SYSTEM_USER, CURRENT_TIMESTAMP...: functions, which name no column.
    if (n == 1 && t[x].clase == Clase::Palabra &&
        (t[x].es("USER") || t[x].es("CURRENT_USER") || t[x].es("SESSION_USER") ||
         t[x].es("SYSTEM_USER") || t[x].es("CURRENT_TIMESTAMP"))) {
        return it;
    }
    // "a", "t.a", "[dbo].[t].[a]": the column's own name.
    int k = x;
    while (k < y && (t[k].clase == Clase::Nombre ||
                     (t[k].clase == Clase::Palabra && !esReservada(t[k].texto)))) {
        if (k + 1 == y) {
            it.nombre = t[k].texto;
            return it;
        }
        if (!t[k + 1].simbolo('.')) {
            break;
        }
        k += 2;
    }
    return it;
}

}  // namespace

int inicioLista(const std::vector<Token>& t, int select, int b) {
    int i = select + 1;
    if (i < b && (t[i].es("DISTINCT") || t[i].es("ALL"))) {
        ++i;
    }
    if (i < b && t[i].es("TOP")) {
        ++i;
        if (i < b && t[i].simbolo('(')) {
            i = cierreParentesis(t, i, b);
        }
        ++i;
        if (i < b && t[i].es("PERCENT")) {
            ++i;
        }
        if (i + 1 < b && t[i].es("WITH") && t[i + 1].es("TIES")) {
            i += 2;
        }
    }
    return i;
}

std::vector<ItemSeleccion> itemsSeleccion(const std::vector<Token>& t, int select, int b,
                                          int* fin) {
    std::vector<ItemSeleccion> out;
    int desde = inicioLista(t, select, b);
    // STRING_AGG's "WITHIN GROUP (ORDER BY ...)" belongs to its item.
    const int limite = buscarEnNivel(t, desde, b, [&](int k) {
        return terminaLista(t[k]) && !(t[k].es("GROUP") && k > desde && t[k - 1].es("WITHIN"));
    });
    int cierre = limite;
    // A closing parenthesis of an enclosing query ends the list too.
    int nivel = 0;
    for (int k = desde; k < limite; ++k) {
        nivel += t[k].simbolo('(') ? 1 : (t[k].simbolo(')') ? -1 : 0);
        if (nivel < 0) {
            cierre = k;
            break;
        }
    }
    while (desde < cierre) {
        const int coma = buscarEnNivel(t, desde, cierre, [&](int k) { return t[k].simbolo(','); });
        out.push_back(leerItem(t, desde, coma));
        desde = coma + 1;
    }
    if (fin) {
        *fin = cierre;
    }
    return out;
}

}  // namespace ado::embedded
