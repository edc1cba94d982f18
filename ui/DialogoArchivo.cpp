#include "ui/DialogoArchivo.h"

#include "ui/Operador.h"

namespace ui {

void DialogoArchivo::MostrarAbrir() {
    const auto elegido = ui::operador().elegirArchivo(Titulo, Filtro, PatronPorDefecto);
    Cancelado = !elegido.has_value() || elegido->isEmpty();
    NombreArchivo = Cancelado ? QString() : *elegido;
}

}  // namespace ui
