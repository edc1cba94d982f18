// GOTO: a jump to a label of the same batch or module. The innermost list of
// statements that holds the label goes on from it, inside the IF branch or
// WHILE body it is in; every block, loop, TRY or CATCH the jump leaves ends as
// its exception passes. Where a GOTO may go is checked as the text is read.
#include "ado/embedded/ConexionEmbebida.h"
#include "ado/embedded/ErroresNativos.h"

namespace ado::embedded {

void ConexionEmbebida::correrLista(const Lote& lote, const std::vector<Nodo>& nodos,
                                   const std::vector<int>& ruta, std::size_t k) {
    std::vector<int> destino = ruta;
    std::size_t i = 0;
    for (;;) {
        try {
            if (k < destino.size()) {
                i = static_cast<std::size_t>(destino[k]);
                reanudar(lote, nodos[i], destino, k + 1);
                ++i;
            }
            destino.clear();
            for (; i < nodos.size(); ++i) {
                correrSentencia(lote, nodos[i]);
            }
            return;
        } catch (const SaltoEtiqueta& s) {
            // A label of an enclosing list is that list's to find.
            destino = rutaEtiqueta(lote.tokens, nodos, s.nombre);
            if (destino.empty()) {
                throw;
            }
            k = 0;
            comprobarLimite();  // a loop made of GOTOs stops at the time limit too
        }
    }
}

void ConexionEmbebida::reanudar(const Lote& lote, const Nodo& n, const std::vector<int>& ruta,
                                std::size_t k) {
    if (k >= ruta.size()) {
        return;  // `n` is the label
    }
    const Nodo& hijo = n.hijos[static_cast<std::size_t>(ruta[k])];
    switch (n.tipo) {
        case Tipo::Bloque:
            return correrLista(lote, n.hijos, ruta, k);
        case Tipo::If:
            // The branch runs from the label on; the IF is done after it.
            return reanudar(lote, hijo, ruta, k + 1);
        case Tipo::While:
            // The rest of the body, then the loop goes on with its test.
            try {
                reanudar(lote, hijo, ruta, k + 1);
            } catch (const SaltoBucle& s) {
                if (s.romper) {
                    return;
                }
            }
            return correrMientras(lote, n);
        default:
            // Into a TRY or CATCH block from outside it: refused as the text is read.
            lanzarNativo(1026, QStringLiteral("GOTO cannot be used to jump into a TRY or CATCH "
                                              "scope."));
    }
}

}  // namespace ado::embedded
