#pragma once

#include "lookup/DialogosConsulta.h"

#include <QDialog>

class QTreeWidget;
class QTreeWidgetItem;

namespace lookup {

// The tree lookup: the query's rows grouped by their first column, each row a
// leaf showing the other columns; the leaf's returned column is the choice.
class Lib_FrmCons3Tree : public QDialog {
    Q_OBJECT
  public:
    // Runs the query at once; a failing query throws platform::RunError.
    explicit Lib_FrmCons3Tree(const PedidoArbol& pedido, QWidget* parent = nullptr);

    EleccionConsulta eleccion() const { return eleccion_; }
    QTreeWidget* arbol() const { return arbol_; }

  private:
    void cargar();
    void aceptar();
    QVariant valorDe(const QTreeWidgetItem* hoja) const;

    PedidoArbol pedido_;
    QTreeWidget* arbol_;
    EleccionConsulta eleccion_;
};

}  // namespace lookup
