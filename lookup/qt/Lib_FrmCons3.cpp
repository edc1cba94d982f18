/*
 * Runs the list lookup as a modal dialog. The constructor fills the model from the options, a
 * paged server query or a plain query, then builds the search box and grid, ticks the defaults and
 * selects the starting row. Typing either moves to a matching loaded row or, when the search runs
 * on the server, reruns the paged query for the typed text. Accepting asks SeleccionConsulta for
 * the choice and closes only when that choice was accepted.
 */
#include "lookup/qt/Lib_FrmCons3.h"

#include "platform/RunError.h"
#include "ui/Operador.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace lookup {

Lib_FrmCons3::Lib_FrmCons3(const PedidoLista& pedido, QWidget* parent)
    : QDialog(parent), pedido_(pedido), seleccion_(modelo_, pedido_) {
    setObjectName(QStringLiteral("Lib_FrmCons3"));
    setWindowTitle(pedido_.Caption.isEmpty() ? QStringLiteral("Consulta") : pedido_.Caption);
    modelo_.setCasillas(pedido_.CheckBoxes);
    modelo_.setCantidades(pedido_.UsaCantidades);
    // Without SQL the rows are the given options.
    if (pedido_.SQL.isEmpty()) {
        modelo_.mostrarOpciones(pedido_.Opciones, pedido_.Separador);
    } else if (buscaEnServidor()) {
        abrir(QString());
    } else {
        modelo_.abrirConsulta(pedido_.SQL);
    }

    auto* layout = new QVBoxLayout(this);
    auto* lblBuscar = new QLabel(this);
    txtBuscar_ = new QLineEdit(this);
    txtBuscar_->setObjectName(QStringLiteral("txtBuscar"));
    txtBuscar_->setClearButtonEnabled(true);
    lblBuscar->setBuddy(txtBuscar_);
    grilla_ = new QTableView(this);
    grilla_->setObjectName(QStringLiteral("grdConsulta"));
    grilla_->setModel(&modelo_);
    grilla_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grilla_->setSelectionMode(QAbstractItemView::SingleSelection);
    grilla_->setSortingEnabled(false);
    grilla_->setAlternatingRowColors(true);
    grilla_->verticalHeader()->setVisible(false);
    grilla_->horizontalHeader()->setStretchLastSection(true);
    // Cells are editable only when quantities are used; the model lets only the quantity column be
    // edited.
    grilla_->setEditTriggers(pedido_.UsaCantidades ? QAbstractItemView::AllEditTriggers
                                                   : QAbstractItemView::NoEditTriggers);
    lblFilas_ = new QLabel(this);
    auto* botones = new QDialogButtonBox(this);
    botones->addButton(QStringLiteral("&Aceptar"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("cmdAceptar"));
    botones->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cmdCancelar"));

    const int colBusqueda = seleccion_.columnaBusqueda();
    lblBuscar->setText(
        QStringLiteral("&Buscar (%1):")
            .arg(modelo_.headerData(colBusqueda, Qt::Horizontal, Qt::DisplayRole).toString()));
    layout->addWidget(lblBuscar);
    layout->addWidget(txtBuscar_);
    layout->addWidget(grilla_, 1);
    layout->addWidget(lblFilas_);
    layout->addWidget(botones);
    resize(720, 480);

    connect(txtBuscar_, &QLineEdit::textChanged, this, &Lib_FrmCons3::buscar);
    connect(txtBuscar_, &QLineEdit::returnPressed, this, &Lib_FrmCons3::aceptar);
    connect(grilla_, &QTableView::doubleClicked, this, &Lib_FrmCons3::aceptar);
    connect(botones, &QDialogButtonBox::accepted, this, &Lib_FrmCons3::aceptar);
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The first batch is loaded here, so the grid opens with rows and the label counts them.
    if (modelo_.canFetchMore({})) {
        modelo_.fetchMore({});
    }
    seleccion_.marcarPredeterminados();
    const int fila = seleccion_.filaClave();
    // Starts on the key's row, else on the first row; an empty grid gets no current row.
    seleccionarFila(fila >= 0 ? fila : (modelo_.rowCount() > 0 ? 0 : -1));
    // The count is of rows loaded so far, not of the whole result.
    lblFilas_->setText(QStringLiteral("%1 filas").arg(modelo_.rowCount()));
    txtBuscar_->setFocus();
}

bool Lib_FrmCons3::buscaEnServidor() const {
    return !pedido_.SQL.isEmpty() && pedido_.Busqueda.buscable() && !pedido_.CheckBoxes &&
           pedido_.Filas > 0;
}

// The opening query (empty text) or the rows whose search column matches,
// fetched a page at a time.
void Lib_FrmCons3::abrir(const QString& texto) {
    const PedidoLista& p = pedido_;
    modelo_.abrirPaginada(
        [&p, texto](int filas) {
            // The opening query is used as given only for the first run of an empty search. Longer
            // runs and any typed text use the statement built from Busqueda with the text and the
            // row count.
            if (texto.isEmpty() && filas == p.Filas) {
                return p.SQL;
            }
            return SentenciaBusqueda(p.Busqueda, texto, p.UsaLike, filas);
        },
        pedido_.Filas);
}

void Lib_FrmCons3::buscar(const QString& texto) {
    if (!buscaEnServidor()) {
        // A search on the client only moves the selection; no rows are hidden.
        const int fila = seleccion_.buscarTexto(texto);
        if (fila >= 0) {
            seleccionarFila(fila);
        }
        return;
    }
    try {
        abrir(texto);
        if (modelo_.canFetchMore({})) {
            modelo_.fetchMore({});
        }
    } catch (const platform::RunError& e) {
        ui::operador().msgBox(e.description(), ui::mb::kExclamation,
                              QStringLiteral("Aviso al operador"));
        return;
    }
    lblFilas_->setText(QStringLiteral("%1 filas").arg(modelo_.rowCount()));
    seleccionarFila(modelo_.rowCount() > 0 ? 0 : -1);
}

void Lib_FrmCons3::seleccionarFila(int fila) {
    if (fila < 0) {
        return;
    }
    const QModelIndex i = modelo_.index(fila, 0);
    grilla_->setCurrentIndex(i);
    grilla_->scrollTo(i);
}

void Lib_FrmCons3::aceptar() {
    const QModelIndex actual = grilla_->currentIndex();
    // When nothing is chosen, the dialog stays open.
    eleccion_ = seleccion_.elegir(actual.isValid() ? actual.row() : -1);
    if (eleccion_.aceptada) {
        accept();
    }
}

}  // namespace lookup
