/*
 * Each call builds its dialog on the stack and runs it modally. It returns the dialog's choice
 * only when the dialog was accepted, and an empty choice otherwise.
 */
#include "lookup/qt/DialogosConsultaQt.h"

#include "lookup/qt/Lib_FrmCons3.h"
#include "lookup/qt/Lib_FrmCons3Tree.h"

namespace lookup {

EleccionConsulta DialogosConsultaQt::mostrarLista(const PedidoLista& pedido) {
    Lib_FrmCons3 dialogo(pedido, parent_);
    return dialogo.exec() == QDialog::Accepted ? dialogo.eleccion() : EleccionConsulta{};
}

EleccionConsulta DialogosConsultaQt::mostrarArbol(const PedidoArbol& pedido) {
    Lib_FrmCons3Tree dialogo(pedido, parent_);
    return dialogo.exec() == QDialog::Accepted ? dialogo.eleccion() : EleccionConsulta{};
}

}  // namespace lookup
