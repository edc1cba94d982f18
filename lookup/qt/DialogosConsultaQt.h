#pragma once

#include "lookup/DialogosConsulta.h"

class QWidget;

namespace lookup {

// The lookup's dialogs as modal Qt windows, each built afresh for every lookup.
class DialogosConsultaQt : public DialogosConsulta {
  public:
    explicit DialogosConsultaQt(QWidget* parent = nullptr) : parent_(parent) {}
    EleccionConsulta mostrarLista(const PedidoLista& pedido) override;
    EleccionConsulta mostrarArbol(const PedidoArbol& pedido) override;

  private:
    QWidget* parent_;
};

}  // namespace lookup
