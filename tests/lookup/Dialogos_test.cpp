#include "lookup/qt/Lib_FrmCons3.h"
#include "lookup/qt/Lib_FrmCons3Tree.h"
#include "tests/lookup/DemoConTablas.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSet>
#include <algorithm>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

using namespace lookup;

namespace {

class Dialogos : public ::testing::Test {
  protected:
    void SetUp() override { pruebas::crearDemoConTablas(); }

    static PedidoLista productos() {
        PedidoLista p;
        p.SQL = "SELECT CODIGO, DESCRIPCION, PRECIO FROM LKP_PRODUCTOS ORDER BY CODIGO";
        p.CampoBusqueda = "DESCRIPCION";
        p.CampoDevuelto = "CODIGO";
        return p;
    }
    static void aceptar(QDialog& d) { d.findChild<QPushButton*>("cmdAceptar")->click(); }
};

}  // namespace

TEST_F(Dialogos, ListFetchesRowsAsNeededAndReturnsTheChosenRow) {
    PedidoLista p = productos();
    p.CmpsDevueltos = {"PRECIO"};
    Lib_FrmCons3 d(p);
    // A large result opens with its first rows only.
    EXPECT_LT(d.modelo().rowCount(), 1500);
    d.txtBuscar()->setText("Producto 1400");
    EXPECT_EQ(d.grilla()->currentIndex().row(), 1399);
    aceptar(d);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    const EleccionConsulta e = d.eleccion();
    EXPECT_EQ(e.ValorDevuelto.toString(), "P1400");
    EXPECT_EQ(e.Valores, QVariantList({"P1400"}));
    EXPECT_DOUBLE_EQ(e.CamposDevueltos.value("PRECIO").toDouble(), 1400.5);
}

// What the engine hands the dialog for a table it built the query for: the
// first 100 rows, and the parts to search the whole table with.
static PedidoLista productosDelMotor() {
    PedidoLista p;
    p.Busqueda = {"DESCRIPCION,CODIGO", "LKP_PRODUCTOS with(nolock)", "", "DESCRIPCION"};
    p.Filas = 100;
    p.SQL = SentenciaBusqueda(p.Busqueda, {}, false, p.Filas);
    p.CampoBusqueda = "DESCRIPCION";
    p.CampoDevuelto = "CODIGO";
    return p;
}

static QStringList columna(ModeloConsulta& m, int col) {
    QStringList v;
    for (int f = 0; f < m.rowCount(); ++f) {
        v << m.valor(f, col).toString();
    }
    return v;
}

// The search asks the server: a row far beyond the rows the lookup opened with
// is found, and the list holds only the rows that begin with the text.
TEST_F(Dialogos, SearchAsksTheServerForTheRowsThatBeginWithTheText) {
    Lib_FrmCons3 d(productosDelMotor());
    ASSERT_TRUE(d.buscaEnServidor());
    EXPECT_EQ(d.modelo().rowCount(), 100);
    d.txtBuscar()->setText("Producto 1400");
    EXPECT_EQ(columna(d.modelo(), 1), QStringList{"P1400"});
    EXPECT_EQ(d.grilla()->currentIndex().row(), 0);

    // The operator's wildcards and quotes are plain text.
    d.txtBuscar()->setText("Oferta 50%");
    EXPECT_EQ(columna(d.modelo(), 1), QStringList{"X1"});
    d.txtBuscar()->setText("o'neil");
    EXPECT_EQ(columna(d.modelo(), 1), QStringList{"X3"});
    d.txtBuscar()->setText("Producto 1400 que no hay");
    EXPECT_EQ(d.modelo().rowCount(), 0);

    // Emptied, the box gives back the rows the lookup opened with.
    d.txtBuscar()->clear();
    EXPECT_EQ(d.modelo().rowCount(), 100);
    aceptar(d);
    EXPECT_EQ(d.eleccion().ValorDevuelto.toString(), "X3");  // "O'Neil" sorts first
}

// More matching rows come as the operator scrolls: each page asks the server
// again, in order, without repeating or skipping a row.
TEST_F(Dialogos, MatchingRowsBeyondTheFirstPageComeAsTheOperatorScrolls) {
    PedidoLista p = productosDelMotor();
    p.Clave = "NO-HAY";  // looked for among the first rows only, not the whole table
    Lib_FrmCons3 d(p);
    EXPECT_EQ(d.modelo().rowCount(), 100);
    d.txtBuscar()->setText("producto 1");  // "Producto 1000" to "Producto 1500"
    ModeloConsulta& m = d.modelo();
    EXPECT_EQ(m.rowCount(), 100);
    while (m.canFetchMore({})) {
        m.fetchMore({});
    }
    const QStringList codigos = columna(m, 1);
    ASSERT_EQ(codigos.size(), 501);
    EXPECT_EQ(QSet<QString>(codigos.begin(), codigos.end()).size(), 501);
    const QStringList descripciones = columna(m, 0);
    EXPECT_TRUE(std::is_sorted(descripciones.begin(), descripciones.end(),
                               [](const QString& a, const QString& b) {
                                   return a.compare(b, Qt::CaseInsensitive) < 0;
                               }));
}

TEST_F(Dialogos, ListSearchesWithLikeAndPositionsOnTheKey) {
    PedidoLista p = productos();
    p.UsaLike = true;
    p.Clave = "P0150";
    Lib_FrmCons3 d(p);
    EXPECT_EQ(d.grilla()->currentIndex().row(), 149);
    d.txtBuscar()->setText("to 0042");
    EXPECT_EQ(d.grilla()->currentIndex().row(), 41);
}

TEST_F(Dialogos, ListWithCheckBoxesAndQuantitiesReturnsSeveralRows) {
    PedidoLista p = productos();
    p.CheckBoxes = true;
    p.UsaCantidades = true;
    p.ValoresDefault = {"P0005"};
    Lib_FrmCons3 d(p);
    ModeloConsulta& m = d.modelo();
    EXPECT_TRUE(m.marcada(4));  // pre-selected by the caller
    m.setData(m.index(1, 0), Qt::Checked, Qt::CheckStateRole);
    const int colCantidad = m.columnCount() - 1;
    EXPECT_EQ(m.headerData(colCantidad, Qt::Horizontal, Qt::DisplayRole).toString(), "Cantidad");
    EXPECT_TRUE(m.setData(m.index(1, colCantidad), 3, Qt::EditRole));
    EXPECT_FALSE(m.setData(m.index(1, colCantidad), "tres", Qt::EditRole));
    aceptar(d);
    const EleccionConsulta e = d.eleccion();
    EXPECT_EQ(e.Valores, QVariantList({"P0002", "P0005"}));
    EXPECT_EQ(e.Cantidades, QVariantList({3.0, 1}));
}

TEST_F(Dialogos, ListShowsOptionsOnePerRow) {
    PedidoLista p;
    p.Opciones = {"uno", "dos"};
    Lib_FrmCons3 d(p);
    EXPECT_EQ(d.modelo().rowCount(), 2);
    d.grilla()->setCurrentIndex(d.modelo().index(1, 0));
    aceptar(d);
    EXPECT_EQ(d.eleccion().ValorDevuelto.toString(), "dos");

    // A separator puts each part of a line in a column of its own.
    p.Opciones = {"A1;Uno", "B2;Dos"};
    p.Separador = ";";
    Lib_FrmCons3 partida(p);
    ASSERT_EQ(partida.modelo().columnCount(), 2);
    EXPECT_EQ(partida.modelo().index(1, 1).data().toString(), "Dos");
    partida.grilla()->setCurrentIndex(partida.modelo().index(1, 0));
    aceptar(partida);
    EXPECT_EQ(partida.eleccion().ValorDevuelto.toString(), "B2");
}

TEST_F(Dialogos, TreeGroupsRowsAndReturnsOneOrSeveral) {
    PedidoArbol p{"SELECT Dada_De_Baja, CODIGO, RAZON_SOCIAL FROM LKP_CLIENTES ORDER BY CODIGO",
                  "CODIGO", false};
    {
        Lib_FrmCons3Tree d(p);
        QTreeWidget* t = d.arbol();
        ASSERT_EQ(t->topLevelItemCount(), 2);  // active and inactive customers
        t->setCurrentItem(t->topLevelItem(0)->child(1));
        aceptar(d);
        EXPECT_EQ(d.eleccion().ValorDevuelto.toString(), "C3");
    }
    p.Checks = true;
    Lib_FrmCons3Tree d(p);
    QTreeWidget* t = d.arbol();
    t->topLevelItem(0)->child(0)->setCheckState(0, Qt::Checked);
    t->topLevelItem(1)->child(0)->setCheckState(0, Qt::Checked);
    aceptar(d);
    EXPECT_EQ(d.eleccion().Valores, QVariantList({"C1", "C2"}));
}
