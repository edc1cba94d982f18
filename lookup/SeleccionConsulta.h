#pragma once

#include "lookup/DialogosConsulta.h"
#include "lookup/ModeloConsulta.h"

// The rules of the list dialog, apart from its widgets: which column is
// returned, where the dialog starts, how the search box finds a row, and what a
// choice gives back.
namespace lookup {

class SeleccionConsulta {
  public:
    SeleccionConsulta(ModeloConsulta& modelo, const PedidoLista& pedido);

    // The column whose value is returned: CampoDevuelto, else the first.
    int columnaDevuelta() const;
    int columnaBusqueda() const;

    // Ticks the rows whose returned value is among ValoresDefault.
    void marcarPredeterminados();
    // The row holding Clave in the returned column, -1 when none.
    int filaClave();
    // The first row whose search column begins with `texto` (contains it, when
    // the lookup searches with LIKE), ignoring case; -1 when none.
    int buscarTexto(const QString& texto);

    // What the engine reads back when the operator accepts on row `filaActual`
    // (-1 when no row is current).
    EleccionConsulta elegir(int filaActual) const;

  private:
    ModeloConsulta& modelo_;
    const PedidoLista& pedido_;
};

}  // namespace lookup
