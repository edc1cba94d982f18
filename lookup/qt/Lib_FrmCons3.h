#pragma once

#include "lookup/DialogosConsulta.h"
#include "lookup/ModeloConsulta.h"
#include "lookup/SeleccionConsulta.h"

#include <QDialog>

class QLineEdit;
class QTableView;
class QLabel;

namespace lookup {

// The list lookup: a search box over the search column, the rows in a grid
// (fetched as they come into view), optional check boxes and quantities.
class Lib_FrmCons3 : public QDialog {
    Q_OBJECT
  public:
    // Runs the query (or lists the options) at once; a failing query throws
    // platform::RunError before anything is shown.
    explicit Lib_FrmCons3(const PedidoLista& pedido, QWidget* parent = nullptr);

    EleccionConsulta eleccion() const { return eleccion_; }

    QLineEdit* txtBuscar() const { return txtBuscar_; }
    QTableView* grilla() const { return grilla_; }
    ModeloConsulta& modelo() { return modelo_; }

    // Whether the search box asks the server (the engine built the query and
    // the rows carry no check boxes, whose ticks a new query would drop).
    bool buscaEnServidor() const;

  private:
    void buscar(const QString& texto);
    void abrir(const QString& texto);
    void seleccionarFila(int fila);
    void aceptar();

    PedidoLista pedido_;
    ModeloConsulta modelo_;
    SeleccionConsulta seleccion_;
    QLineEdit* txtBuscar_;
    QTableView* grilla_;
    QLabel* lblFilas_;
    EleccionConsulta eleccion_;
};

}  // namespace lookup
