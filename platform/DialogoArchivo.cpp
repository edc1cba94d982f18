#include "platform/DialogoArchivo.h"

#include "ui/Operador.h"

namespace platform {

void DialogoArchivo::MostrarAbrir() {
    const auto elegido = ui::operador().elegirArchivo(Titulo, Filtro, PatronPorDefecto);
    Cancelado = !elegido.has_value() || elegido->isEmpty();
    NombreArchivo = Cancelado ? QString() : *elegido;
}

}  // namespace platform
