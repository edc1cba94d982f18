#include "app/Globales.h"
#include "ado/Recordset.h"
#include "app/MascaraConsultas.h"
#include "lookup/Lib_ClsCons3.h"
#include "tests/lookup/DemoConTablas.h"
#include "tests/support/TestEnv.h"
#include "ui/OperadorGuionado.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace lookup;

namespace {

// Records what the engine hands the dialogs and answers with a fixed choice.
class DialogosGrabadores : public DialogosConsulta {
  public:
    EleccionConsulta mostrarLista(const PedidoLista& p) override {
        listas.push_back(p);
        return respuesta;
    }
    EleccionConsulta mostrarArbol(const PedidoArbol& p) override {
        arboles.push_back(p);
        return respuesta;
    }
    std::vector<PedidoLista> listas;
    std::vector<PedidoArbol> arboles;
    EleccionConsulta respuesta;
};

class Motor : public ::testing::Test {
  protected:
    void SetUp() override {
        pruebas::crearDemoConTablas();
        instalarDialogosConsulta(&dialogos);
    }
    void TearDown() override { instalarDialogosConsulta(nullptr); }
    DialogosGrabadores dialogos;
};

}  // namespace

TEST_F(Motor, StartUpLeavesTheMaskSettingsAndTheFileForTheEngine) {
    Lib_ClsCons3 motor;
    EXPECT_TRUE(motor.gUsarMascarasConsultas);
    EXPECT_TRUE(motor.gRutaMascaraConsultas.endsWith("consultas.qxd"));
    EXPECT_TRUE(QFile::exists(motor.gRutaMascaraConsultas));
    // The contacts mask of the default file names its search column first.
    QString campo, where;
    const auto r = motor.ArmarConsultaSearch("MA_CONTACTOS", campo, where);
    EXPECT_EQ(r.sql,
              "SELECT TOP 1000 Nombre_y_Apellido,Domicilio,Localidad,Telefono FROM MA_CONTACTOS "
              "with(nolock)  ORDER BY Nombre_y_Apellido");
}

TEST_F(Motor, ColumnsComeFromTheTableAndTheLimitFromTheConfiguration) {
    pruebas::configurar("TopConsArt", "25");
    Lib_ClsCons3 motor;
    dialogos.respuesta = {true, QVariant("P0002"), {QVariant("P0002")}, {1}, {}};
    motor.CampoDevuelto = "CODIGO";
    QString campo, where = "PRECIO > 1";
    QStringList devueltos{"CODIGO", "PRECIO"};
    ASSERT_TRUE(
        motor.ConsultaSearch("LKP_PRODUCTOS", &devueltos, QVariant("P0002"), &campo, &where));
    ASSERT_EQ(dialogos.listas.size(), 1u);
    const PedidoLista& p = dialogos.listas[0];
    EXPECT_EQ(
        p.SQL,
        "SELECT TOP 25 PRECIO,DESCRIPCION,CODIGO FROM LKP_PRODUCTOS WHERE   (PRECIO > 1)  ORDER "
        "BY DESCRIPCION");
    EXPECT_EQ(p.CampoBusqueda, "DESCRIPCION");
    EXPECT_EQ(p.CampoDevuelto, "CODIGO");
    EXPECT_FALSE(p.OrdenarPorLwv);
    EXPECT_EQ(p.CmpsDevueltos, QStringList({"CODIGO", "PRECIO"}));
    EXPECT_EQ(campo, "DESCRIPCION");
    EXPECT_EQ(where, " (PRECIO > 1) ");
    // The choice stays with the engine; the returned column and list are cleared.
    EXPECT_EQ(motor.ValorDevuelto.toString(), "P0002");
    EXPECT_TRUE(motor.CampoDevuelto.isEmpty());
    EXPECT_TRUE(devueltos.isEmpty());
    pruebas::configurar("TopConsArt", "0");
    QString c2, w2;
    EXPECT_TRUE(
        motor.ArmarConsultaSearch("LKP_PRODUCTOS", c2, w2).sql.startsWith("SELECT TOP 1000 "));
}

TEST_F(Motor, ASingleColumnMaskAsksForConfigurationAndShowsNoDialog) {
    Lib_ClsCons3 motor;
    motor.gRutaMascaraConsultas = testenv::temp() + "/una.qxd";
    QFile f(motor.gRutaMascaraConsultas);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(app::RegistroMascara({"UNA", "LKP_CLIENTES", "|RAZON_SOCIAL|", ""}));
    f.close();
    ui::OperadorGuionado op;
    op.responder(ui::kOK);
    ui::OperadorEnUso enUso(op);
    EXPECT_FALSE(motor.ConsultaSearch("LKP_CLIENTES"));
    EXPECT_TRUE(dialogos.listas.empty());
    ASSERT_EQ(op.mostrados().size(), 1u);
    EXPECT_EQ(op.mostrados()[0].prompt, "Debe configurar la consulta para esta tabla");
    EXPECT_EQ(op.mostrados()[0].title, "Aviso al operador");
    EXPECT_EQ(op.mostrados()[0].style, ui::mb::kInformation);
}

// Each default mask names what the demo holds, so each default lookup runs.
TEST_F(Motor, EveryDefaultLookupWorksOnTheDemo) {
    Lib_ClsCons3 motor;
    for (const app::MascaraConsulta& m : app::MascarasPorDefecto()) {
        SCOPED_TRACE(m.fuente.toStdString());
        QString campo, where;
        const ConsultaArmada r = motor.ArmarConsultaSearch(m.fuente, campo, where);
        ASSERT_TRUE(r.rechazo.isEmpty() && !r.sinConfigurar);
        db::DB_Dll& base = db::principal();
        base.gCnn->errors().Clear();
        ado::Recordset rs;
        base.AbrirRecordset(r.sql, rs);
        ASSERT_EQ(rs.State(), ado::adStateOpen) << r.sql.toStdString();
        EXPECT_FALSE(rs.EOF_()) << r.sql.toStdString();
        base.CierraRecordset(rs);
        // The search runs too.
        ado::Recordset busqueda;
        base.AbrirRecordset(SentenciaBusqueda(r.partes, "a", false, 10), busqueda);
        EXPECT_EQ(busqueda.State(), ado::adStateOpen);
        base.CierraRecordset(busqueda);
    }
}

// A condition in the mask file that would run a statement ends the lookup with
// the reason, before anything reaches the server.
TEST_F(Motor, AMaskConditionWithAStatementEndsTheLookup) {
    Lib_ClsCons3 motor;
    motor.gRutaMascaraConsultas = testenv::temp() + "/trampa.qxd";
    QFile f(motor.gRutaMascaraConsultas);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(app::RegistroMascara(
        {"T", "LKP_CLIENTES", "|RAZON_SOCIAL|CODIGO|", "1=1 DROP TABLE LKP_PRODUCTOS"}));
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ui::OperadorGuionado op;
    op.responder(ui::kOK);
    ui::OperadorEnUso enUso(op);
    EXPECT_FALSE(motor.ConsultaSearch("LKP_CLIENTES"));
    EXPECT_TRUE(dialogos.listas.empty());
    ASSERT_EQ(op.mostrados().size(), 1u);
    EXPECT_TRUE(op.mostrados()[0].prompt.contains("otra sentencia (DROP)"))
        << op.mostrados()[0].prompt.toStdString();
    EXPECT_TRUE(db::principal().ExisteTablaDB("LKP_PRODUCTOS"));
}

TEST_F(Motor, TreeLookupAndPickers) {
    Lib_ClsCons3 motor;
    motor.Checks = true;
    dialogos.respuesta = {true, QVariant("C1"), {QVariant("C1"), QVariant("C3")}, {}, {}};
    ASSERT_TRUE(motor.ConsultaSearch("SELECT CODIGO, RAZON_SOCIAL FROM LKP_CLIENTES", nullptr, {},
                                     nullptr, nullptr, {}, true));
    ASSERT_EQ(dialogos.arboles.size(), 1u);
    EXPECT_TRUE(dialogos.arboles[0].Checks);
    EXPECT_EQ(motor.Valores, QVariantList({"C1", "C3"}));

    dialogos.respuesta = {true, QVariant("dos"), {QVariant("uno"), QVariant("dos")}, {}, {}};
    EXPECT_EQ(motor.CheckOpciones("Elegir", {"uno", "dos", "tres"}), QStringList({"uno", "dos"}));
    EXPECT_TRUE(dialogos.listas.back().CheckBoxes);
    EXPECT_EQ(dialogos.listas.back().Opciones, QStringList({"uno", "dos", "tres"}));
    EXPECT_EQ(motor.MenuOpciones("Menu", {"uno", "dos"}), "dos");
    EXPECT_FALSE(dialogos.listas.back().CheckBoxes);
}

TEST_F(Motor, LookupOverTheLinesOfAFile) {
    Lib_ClsCons3 motor;
    const QString ruta = testenv::temp() + "/lineas.txt";
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("primera\r\nsegunda\r\n");
    f.close();
    dialogos.respuesta = {true, QVariant("segunda"), {}, {}, {}};
    EXPECT_EQ(motor.ConsultaDesdeArchivo("Lineas", "\"" + ruta + "\""), "segunda");
    EXPECT_EQ(dialogos.listas.back().Opciones, QStringList({"primera", "segunda"}));
    EXPECT_EQ(dialogos.listas.back().Caption, "Lineas");
    motor.ConsultaDesdeArchivo("Lineas", ruta, ";");
    EXPECT_EQ(dialogos.listas.back().Separador, ";");
    EXPECT_EQ(dialogos.listas.back().CampoBusqueda, "");

    ui::OperadorGuionado op;
    op.responder(ui::kOK);
    ui::OperadorEnUso enUso(op);
    EXPECT_EQ(motor.ConsultaDesdeArchivo("Lineas", "/no/existe.txt"), "");
    ASSERT_EQ(op.mostrados().size(), 1u);
    EXPECT_EQ(op.mostrados()[0].prompt,
              "No existe el archivo /no/existe.txt que desea consultar consulta ");
}
