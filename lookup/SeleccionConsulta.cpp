/*
 * Answers the list dialog's questions from the model and the request it was given. It holds both
 * by reference, so both must outlive it. Each search goes through the model's buscar, so it loads
 * rows only from the current run.
 */
#include "lookup/SeleccionConsulta.h"

namespace lookup {

SeleccionConsulta::SeleccionConsulta(ModeloConsulta& modelo, const PedidoLista& pedido)
    : modelo_(modelo), pedido_(pedido) {}

int SeleccionConsulta::columnaDevuelta() const {
    const int c = modelo_.columna(pedido_.CampoDevuelto);
    // An empty or unknown CampoDevuelto falls back to column 0.
    return c >= 0 ? c : 0;
}

int SeleccionConsulta::columnaBusqueda() const {
    const int c = modelo_.columna(pedido_.CampoBusqueda);
    return c >= 0 ? c : 0;
}

void SeleccionConsulta::marcarPredeterminados() {
    if (!pedido_.CheckBoxes || pedido_.ValoresDefault.isEmpty()) {
        return;
    }
    const int col = columnaDevuelta();
    for (const QVariant& buscado : pedido_.ValoresDefault) {
        // Each default is searched from the first row. Values are compared whole and without
        // trimming, ignoring case, and a default not found in the loaded run is skipped.
        const int fila = modelo_.buscar([&](int f) {
            return modelo_.valor(f, col).toString().compare(buscado.toString(),
                                                            Qt::CaseInsensitive) == 0;
        });
        if (fila >= 0) {
            modelo_.marcar(fila, true);
        }
    }
}

int SeleccionConsulta::filaClave() {
    if (pedido_.Clave.isNull() || pedido_.Clave.toString().isEmpty()) {
        return -1;
    }
    const int col = columnaDevuelta();
    // Unlike the defaults, both the key and the cell are trimmed, so " A1 " matches "a1".
    const QString clave = pedido_.Clave.toString().trimmed();
    return modelo_.buscar([&](int f) {
        return modelo_.valor(f, col).toString().trimmed().compare(clave, Qt::CaseInsensitive) == 0;
    });
}

int SeleccionConsulta::buscarTexto(const QString& texto) {
    if (texto.isEmpty()) {
        return -1;
    }
    const int col = columnaBusqueda();
    return modelo_.buscar([&](int f) {
        const QString v = modelo_.valor(f, col).toString();
        return pedido_.UsaLike ? v.contains(texto, Qt::CaseInsensitive)
                               : v.startsWith(texto, Qt::CaseInsensitive);
    });
}

EleccionConsulta SeleccionConsulta::elegir(int filaActual) const {
    EleccionConsulta e;
    const int col = columnaDevuelta();
    if (filaActual >= 0) {
        e.ValorDevuelto = modelo_.valor(filaActual, col);
        for (const QString& campo : pedido_.CmpsDevueltos) {
            // A returned field whose name is not a column gives an empty value under that name.
            e.CamposDevueltos.insert(campo, modelo_.valor(filaActual, modelo_.columna(campo)));
        }
    }
    // With check boxes, Valores lists the ticked loaded rows in order rather than the current row.
    // A current row alone still makes the choice accepted, even with nothing ticked.
    if (pedido_.CheckBoxes) {
        for (int f = 0; f < modelo_.rowCount(); ++f) {
            if (modelo_.marcada(f)) {
                e.Valores << modelo_.valor(f, col);
                e.Cantidades << modelo_.cantidad(f);
            }
        }
    } else if (filaActual >= 0) {
        e.Valores << e.ValorDevuelto;
        e.Cantidades << modelo_.cantidad(filaActual);
    }
    e.aceptada = filaActual >= 0 || !e.Valores.isEmpty();
    return e;
}

}  // namespace lookup
