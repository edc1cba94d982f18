// The database upgrade: the fixed order of its steps, the catalogue on a real
// database, V_TA_Percepcion and the additional indexes.
#include "scripts/Verifica.h"

#include <QRegularExpression>
#include "SoporteGuiones.h"
#include "ado/Connection.h"
#include "ado/demo/Demo.h"
#include "controls/Display.h"
#include "scripts/qt/FrmVerifica.h"
#include "scripts/IndicesAdicionales.h"

using namespace soporte;
using scripts::OpcionesVerifica;
using scripts::ResultadoVerifica;
using scripts::Verifica;

namespace {

class VerificaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        abrirBaseNueva();
        carpeta = QDir(qEnvironmentVariable("TEMP")).filePath("programa");
        QDir(carpeta).removeRecursively();
        QDir().mkpath(carpeta);
        verifica.setCarpetaScripts(carpeta);
        scripts::OpcionesEjecutar o;
        o.abrirDocumento = [](const QString&) {};
        verifica.setOpcionesEjecutar(o);
    }

    QString archivo(const QString& nombre, const QString& texto) {
        QFile f(QDir(carpeta).filePath(nombre));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto.toUtf8());
        return f.fileName();
    }

    // Every column of the database: table, column, type, size and nullability.
    QStringList esquema() {
        auto rs = db::principal().gCnn->OpenSchema(ado::adSchemaColumns);
        QStringList r;
        while (!rs->EOF_()) {
            r << QStringList({(*rs)["TABLE_NAME"].Value().toString().toUpper(),
                              (*rs)["COLUMN_NAME"].Value().toString().toUpper(),
                              (*rs)["DATA_TYPE"].Value().toString(),
                              (*rs)["CHARACTER_MAXIMUM_LENGTH"].Value().toString(),
                              (*rs)["IS_NULLABLE"].Value().toString()})
                     .join('|');
            rs->MoveNext();
        }
        r.sort();
        return r;
    }

    Operador op;
    QString carpeta;
    Verifica verifica;
};

}  // namespace

TEST_F(VerificaTest, DefaultPathsAndTheDropCompanion) {
    const OpcionesVerifica o = Verifica::opcionesPorDefecto("/opt/zimo");
    EXPECT_EQ(o.txtVistas, "/opt/zimo/vistas.sql");
    EXPECT_EQ(o.txtStores, "/opt/zimo/Stores.sql");
    EXPECT_EQ(o.txtMenu, "/opt/zimo/Menujr.sql");
    EXPECT_EQ(o.txtCompleto, "/opt/zimo/Completo.sql");
    EXPECT_EQ(Verifica::rutaDrop("/opt/zimo/completo.sql"), "/opt/zimo/COMPLETODROP.SQL");
    EXPECT_EQ(Verifica::rutaDrop("/opt/zimo/todo.sql"), "/opt/zimo/todo.sql");
}

TEST_F(VerificaTest, NothingTickedOnlyFinishes) {
    std::vector<bool> estados;
    verifica.setMostrarEstado([&](bool v) { estados.push_back(v); });
    const ResultadoVerifica r = verifica.ejecutar({});
    EXPECT_TRUE(r.completo);
    EXPECT_EQ(estados, std::vector<bool>({true, false}));
    ASSERT_EQ(op.guion.mostrados().size(), 1);
    EXPECT_EQ(op.guion.mostrados()[0].prompt, "PROCESO FINALIZADO");
    EXPECT_EQ(op.guion.mostrados()[0].title, "AVISO AL OPERADOR");
    EXPECT_EQ(db::principal().gCnn->CommandTimeout, 0);
}

TEST_F(VerificaTest, ScriptsRunInTheFixedOrderWithTheirFilters) {
    ejecutar({"CREATE TABLE TRAZA (paso nvarchar(20) NULL)"});
    auto traza = [](const char* paso, const char* extra = "") {
        return QStringLiteral("INSERT INTO TRAZA VALUES ('%1') %2\nGO\n").arg(paso, extra);
    };
    OpcionesVerifica o;
    o.vistas = o.disparadores = o.procesos = o.menu = o.completo = true;
    o.desactivarDisparadores = o.archivoSQL = true;
    o.txtVistas = archivo("vistas.sql", traza("vistas"));
    o.txtStores = archivo("Stores.sql", traza("procesos"));
    o.txtMenu = archivo("Menujr.sql", traza("menu"));
    o.txtCompleto =
        archivo("completo.sql", traza("completo") + traza("trigger", "-- Create Trigger"));
    archivo("COMPLETODROP.SQL", traza("otro") + traza("drop", "-- DROP TRIGGER x"));
    o.txtArchSQL =
        archivo("propio.sql", "INSERT INTO TRAZA VALUES ('propio')\nDROP TABLE BORRABLE\n");
    ejecutar({"CREATE TABLE BORRABLE (id int NULL)"});

    const ResultadoVerifica r = verifica.ejecutar(o);
    EXPECT_TRUE(r.completo);
    EXPECT_EQ(filas("SELECT paso FROM TRAZA"),
              QStringList({"vistas", "trigger", "procesos", "menu", "completo", "trigger", "drop",
                           "propio"}));
    EXPECT_FALSE(existe("BORRABLE"));  // the operator's own file may drop without asking
    EXPECT_TRUE(op.guion.preguntas().isEmpty());
}

TEST_F(VerificaTest, PercepcionTableOnlyWhenMissing) {
    OpcionesVerifica o;
    o.tablas = true;
    EXPECT_TRUE(verifica.ejecutar(o).tablaCreada);
    EXPECT_TRUE(existe("V_TA_Percepcion"));
    ejecutar(
        {"INSERT INTO V_TA_Percepcion (idPercepcion, Descripcion, Percepcion) VALUES ('1', "
         "'Una', 3)"});
    EXPECT_EQ(filas("SELECT MinimoNoImponible, IVA FROM V_TA_Percepcion"),
              QStringList({"0|false"}));
    EXPECT_FALSE(verifica.ejecutar(o).tablaCreada);
    EXPECT_EQ(filas("SELECT idPercepcion FROM V_TA_Percepcion"), QStringList({"1"}));
}

TEST_F(VerificaTest, IndexesTwiceAreHarmless) {
    ejecutar({"CREATE TABLE TA_COTIZACION (FECHA_HORA datetime NULL)",
              "CREATE TABLE V_MA_ARTICULOS (Descripcion nvarchar(100) NULL)"});
    scripts::CrearIndicesAdicionales();
    scripts::CrearIndicesAdicionales();
    const QStringList m = op.mensajes();
    ASSERT_EQ(m.size(), 4);
    EXPECT_TRUE(m[0].startsWith("Se crearan Indices adicionales"));
    EXPECT_EQ(m[1], "CREACION DE INDICES FINALIZADO");
    EXPECT_EQ(db::principal().gCnn->errors().Count(), 0);
}

TEST_F(VerificaTest, TheCatalogueAddsWhatIsMissingAndTwiceGivesTheSameDatabase) {
    ejecutar({
        "CREATE TABLE MV_APLICACION (Transmision int NULL, UNegocio nvarchar(10) NULL)",
        "CREATE TABLE V_MA_PRECIOS (IdArticulo nvarchar(25) NOT NULL)",
        "INSERT INTO V_MA_PRECIOS VALUES ('A1')",
        "INSERT INTO V_MA_PRECIOS VALUES ('A2')",
        "CREATE TABLE MV_ASIENTOS (TC nvarchar(4) NULL, LIVA_TIPO nvarchar(4) NULL)",
        "INSERT INTO MV_ASIENTOS VALUES ('NCFP', 'X')",
        "INSERT INTO MV_ASIENTOS VALUES ('FC', 'Y')",
        "CREATE TABLE LOG (paso nvarchar(40) NULL)",
    });
    for (const char* nombre :
         {"TA_CONFIG_IMP_CPTE.SQL", "MA_CUENTAS_USUARIOS.SQL", "V_TA_UNIDADNEGOCIO.SQL"}) {
        archivo(nombre, QStringLiteral("INSERT INTO LOG VALUES ('%1')\n").arg(nombre));
    }
    OpcionesVerifica o;
    o.campos = true;
    ResultadoVerifica r = verifica.ejecutar(o);
    ASSERT_TRUE(r.completo);
    const QStringList una = esquema();

    // A column present with another size is left as it is.
    EXPECT_TRUE(una.contains("MV_APLICACION|UNEGOCIO|130|10|true"))
        << una.filter("MV_APLICACION|UNEGOCIO").join(",").toStdString();
    EXPECT_EQ(una.filter("MV_APLICACION|").size(), 7);
    EXPECT_EQ(una.filter("V_MA_PRECIOS|").size(), 23);
    // A NOT NULL column with a default fills the rows already there; a nullable
    // one leaves them null.
    EXPECT_EQ(filas("SELECT IdArticulo, TipoLista, PRECIO6 FROM V_MA_PRECIOS ORDER BY IdArticulo"),
              QStringList({"A1|V|", "A2|V|"}));
    EXPECT_TRUE(una.contains("V_MA_PRECIOS|TIPOLISTA|130|1|false"));
    // Tables the database lacks get nothing and cost no message.
    EXPECT_FALSE(existe("V_TA_INTERFACES"));
    EXPECT_EQ(op.mensajes(), QStringList({"PROCESO FINALIZADO"}));
    // The statement and the three scripts ran, in their order.
    EXPECT_EQ(filas("SELECT TC, LIVA_TIPO FROM MV_ASIENTOS ORDER BY TC"),
              QStringList({"FC|Y", "NCFP|"}));
    EXPECT_EQ(filas("SELECT paso FROM LOG"),
              QStringList(
                  {"TA_CONFIG_IMP_CPTE.SQL", "MA_CUENTAS_USUARIOS.SQL", "V_TA_UNIDADNEGOCIO.SQL"}));

    r = verifica.ejecutar(o);
    ASSERT_TRUE(r.completo);
    EXPECT_EQ(esquema(), una);
    EXPECT_EQ(filas("SELECT paso FROM LOG").size(), 6);
}

// The catalogue on the demonstration database, whose tables carry real data.
TEST(VerificaDemo, TheCatalogueTwiceOnTheDemoGivesTheSameDatabase) {
    conectarDemo();
    db::DB_Dll& db = db::principal();
    ASSERT_TRUE(db.gOpenFlag);

    const QString carpeta = QDir(qEnvironmentVariable("TEMP")).filePath("programa-demo");
    QDir().mkpath(carpeta);
    for (const char* nombre :
         {"TA_CONFIG_IMP_CPTE.SQL", "MA_CUENTAS_USUARIOS.SQL", "V_TA_UNIDADNEGOCIO.SQL"}) {
        escribir(QStringLiteral("../programa-demo/%1").arg(nombre), "SELECT 1\nGO\n");
    }
    Operador op;
    Verifica v;
    v.setCarpetaScripts(carpeta);
    OpcionesVerifica o;
    o.campos = true;
    const QStringList cuentas = filas("SELECT CODIGO FROM MA_CUENTAS ORDER BY CODIGO");
    const QStringList antes = filas("SELECT COUNT(*) FROM V_MA_ARTICULOS");
    ASSERT_TRUE(v.ejecutar(o).completo);
    auto columnas = [] {
        auto rs = db::principal().gCnn->OpenSchema(ado::adSchemaColumns);
        QStringList r;
        for (; !rs->EOF_(); rs->MoveNext()) {
            r << (*rs)["TABLE_NAME"].Value().toString().toUpper() + "." +
                     (*rs)["COLUMN_NAME"].Value().toString().toUpper() + " " +
                     (*rs)["DATA_TYPE"].Value().toString();
        }
        r.sort();
        return r;
    };
    const QStringList una = columnas();
    for (const char* c : {"V_MA_ARTICULOS.TASAIVA ", "MA_CUENTASADIC.FAX_FIS ",
                          "TA_USUARIOS.V_CONSULTAHISTORICA ", "CONTROL_ACCESO.NOMBREUSUARIO ",
                          "P_MA_EMPRESAS.IDPROVINCIA ", "V_MA_MANTENIMIENTOS.ARCHIVOS "}) {
        EXPECT_EQ(una.filter(QRegularExpression("^" + QRegularExpression::escape(c))).size(), 1)
            << c;
    }
    ASSERT_TRUE(v.ejecutar(o).completo);
    EXPECT_EQ(columnas(), una);
    EXPECT_EQ(filas("SELECT CODIGO FROM MA_CUENTAS ORDER BY CODIGO"), cuentas);
    EXPECT_EQ(filas("SELECT COUNT(*) FROM V_MA_ARTICULOS"), antes);
    EXPECT_EQ(op.mensajes(), QStringList({"PROCESO FINALIZADO", "PROCESO FINALIZADO"}));
}

// A login that may not change the schema is told so, and no step runs.
TEST(VerificaDemo, ALoginWithoutSchemaRightsIsToldBeforeAnythingRuns) {
    conectarDemo(ado::demo::kOperador);
    db::DB_Dll& db = db::principal();
    ASSERT_TRUE(db.gOpenFlag);
    Operador op;
    Verifica v;
    OpcionesVerifica o;
    o.tablas = true;
    o.campos = true;
    o.indices = true;
    const ResultadoVerifica r = v.ejecutar(o);
    EXPECT_FALSE(r.completo);
    EXPECT_FALSE(r.tablaCreada);
    ASSERT_EQ(op.mensajes().size(), 1);
    EXPECT_TRUE(op.mensajes().front().contains("db_ddladmin")) << op.mensajes().front().toStdString();
    EXPECT_TRUE(op.mensajes().front().contains("operador"));
    conectarDemo();
    EXPECT_FALSE(existe("V_TA_Percepcion"));
}

TEST_F(VerificaTest, AnErrorClosesTheBannerAndTheOperatorChoosesToGoOn) {
    scripts::CartelVentana cartel{controls::FabricaCartel()};
    cartel.display().CartelInicio("Actualizando", true);
    verifica.setCartel(&cartel);
    db::principal().gCnn->Close();
    // The table question reports its own failure first; then the creation fails.
    op.guion.responder(ui::kAbort);
    op.guion.responder(ui::kIgnore);
    OpcionesVerifica o;
    o.tablas = true;
    const ResultadoVerifica r = verifica.ejecutar(o);
    EXPECT_EQ(cartel.display().ventana(), nullptr);
    EXPECT_TRUE(r.completo);
    ASSERT_EQ(op.guion.mostrados().size(), 3);
    EXPECT_TRUE(op.guion.mostrados()[1].title.contains("Aviso al Operador") ||
                op.guion.mostrados()[1].prompt.contains("VerificaCampos"))
        << op.guion.mostrados()[1].title.toStdString();
    EXPECT_EQ(op.guion.mostrados()[2].prompt, "PROCESO FINALIZADO");

    // Leaving instead: no closing message.
    op.guion.responder(ui::kAbort);
    op.guion.responder(ui::kAbort);
    EXPECT_FALSE(verifica.ejecutar(o).completo);
    EXPECT_EQ(op.guion.mostrados().size(), 5);
}

// A column the server refuses in silence (here a view that carries a listed
// table's name) is found missing after its step: the step fails, and the
// operator retries, skips or leaves, as for any failing step.
TEST_F(VerificaTest, AColumnStillMissingAfterItsStepFailsTheStep) {
    ejecutar({"CREATE TABLE BASE_INSUMOS (id int NULL)",
              "CREATE VIEW V_MA_INSUMOSTAREAS AS SELECT id FROM BASE_INSUMOS"});
    for (const char* nombre :
         {"TA_CONFIG_IMP_CPTE.SQL", "MA_CUENTAS_USUARIOS.SQL", "V_TA_UNIDADNEGOCIO.SQL"}) {
        archivo(nombre, "SELECT 1\nGO\n");
    }
    OpcionesVerifica o;
    o.campos = true;
    op.guion.responder(ui::kIgnore);
    ResultadoVerifica r = verifica.ejecutar(o);
    EXPECT_TRUE(r.completo);
    QStringList m = op.mensajes();
    ASSERT_EQ(m.size(), 2);
    EXPECT_TRUE(m[0].contains("No se pudo agregar el campo DESCRIPCION")) << m[0].toStdString();
    EXPECT_TRUE(m[0].contains("V_MA_INSUMOSTAREAS"));

    op.guion.responder(ui::kAbort);
    r = verifica.ejecutar(o);
    EXPECT_FALSE(r.completo);
    EXPECT_EQ(op.mensajes().size(), 3);
}
