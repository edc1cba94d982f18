/*
 * Shows a lookup's rows as a two-level tree. The first column's value names a group, and each row
 * becomes a leaf under it that carries the returned column's value in a private item role. The
 * constructor loads every row at once from the shared connection. aceptar builds the choice from
 * the current leaf and, with Checks, from the ticked leaves.
 */
#include "lookup/qt/Lib_FrmCons3Tree.h"

#include "ado/Recordset.h"
#include "db/DB_Dll.h"

#include <QDialogButtonBox>
#include <QHash>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace lookup {

namespace {
// Role under which each leaf keeps its returned value, apart from the texts it shows.
constexpr int kRolValor = Qt::UserRole + 1;
}

Lib_FrmCons3Tree::Lib_FrmCons3Tree(const PedidoArbol& pedido, QWidget* parent)
    : QDialog(parent), pedido_(pedido) {
    setObjectName(QStringLiteral("Lib_FrmCons3Tree"));
    setWindowTitle(QStringLiteral("Consulta"));
    arbol_ = new QTreeWidget(this);
    arbol_->setObjectName(QStringLiteral("tvwConsulta"));
    auto* botones = new QDialogButtonBox(this);
    botones->addButton(QStringLiteral("&Aceptar"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("cmdAceptar"));
    botones->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cmdCancelar"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(arbol_, 1);
    layout->addWidget(botones);
    resize(640, 480);
    connect(arbol_, &QTreeWidget::itemDoubleClicked, this, &Lib_FrmCons3Tree::aceptar);
    connect(botones, &QDialogButtonBox::accepted, this, &Lib_FrmCons3Tree::aceptar);
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
    cargar();
}

void Lib_FrmCons3Tree::cargar() {
    ado::Recordset rs;
    db::principal().AbrirRecordset(pedido_.SQL, rs);
    // A query that did not open leaves the tree empty.
    if (rs.State() != ado::adStateOpen) {
        return;
    }
    auto fields = rs.fields();
    QStringList encabezados;
    int devuelta = 0;
    for (int i = 0; i < fields.Count(); ++i) {
        encabezados << fields.Item(i).Name();
        // If several columns match CampoDevuelto the last one wins; if none match, column 0 is
        // returned.
        if (fields.Item(i).Name().compare(pedido_.CampoDevuelto, Qt::CaseInsensitive) == 0) {
            devuelta = i;
        }
    }
    arbol_->setHeaderLabels(encabezados);
    QHash<QString, QTreeWidgetItem*> grupos;
    for (; !rs.EOF_(); rs.MoveNext()) {
        const QString grupo = fields.Item(0).Value().toString();
        // Groups are created on their first row and keep that order. Later rows with the same
        // first value join the same node even when they are not adjacent.
        QTreeWidgetItem*& nodo = grupos[grupo];
        if (!nodo) {
            nodo = new QTreeWidgetItem(arbol_, QStringList{grupo});
        }
        // A leaf's first cell is blank because its group already shows that value.
        QStringList textos{QString()};
        for (int i = 1; i < fields.Count(); ++i) {
            textos << fields.Item(i).Value().toString();
        }
        auto* hoja = new QTreeWidgetItem(nodo, textos);
        hoja->setData(0, kRolValor, fields.Item(devuelta).Value());
        if (pedido_.Checks) {
            hoja->setCheckState(0, Qt::Unchecked);
        }
    }
    arbol_->expandAll();
}

QVariant Lib_FrmCons3Tree::valorDe(const QTreeWidgetItem* hoja) const {
    return hoja->data(0, kRolValor);
}

void Lib_FrmCons3Tree::aceptar() {
    EleccionConsulta e;
    const QTreeWidgetItem* actual = arbol_->currentItem();
    // Only a leaf can be the current choice; a current group node gives none.
    if (actual && actual->childCount() == 0) {
        e.ValorDevuelto = valorDe(actual);
    }
    for (int g = 0; g < arbol_->topLevelItemCount(); ++g) {
        const QTreeWidgetItem* grupo = arbol_->topLevelItem(g);
        for (int h = 0; h < grupo->childCount(); ++h) {
            const QTreeWidgetItem* hoja = grupo->child(h);
            if (pedido_.Checks && hoja->checkState(0) == Qt::Checked) {
                e.Valores << valorDe(hoja);
            }
        }
    }
    // Without Checks, Valores holds just the current leaf's value. With Checks it holds only the
    // ticked leaves, even when a leaf is current.
    if (!pedido_.Checks && !e.ValorDevuelto.isNull()) {
        e.Valores << e.ValorDevuelto;
    }
    // A leaf whose returned value is null counts as no choice; when nothing is chosen, the dialog
    // stays open.
    e.aceptada = !e.ValorDevuelto.isNull() || !e.Valores.isEmpty();
    if (e.aceptada) {
        eleccion_ = e;
        accept();
    }
}

}  // namespace lookup
