// The configuration store on the main and statistics connections, and the audit row.
#include "app/Configuracion.h"
#include "app/Auditoria.h"
#include "app/Globales.h"
#include "app/Inicio.h"
#include "db/DB_Dll.h"
#include "platform/Equipo.h"
#include "tests/db/ServidorFamilia.h"
#include "ui/OperadorGuionado.h"

#include <gtest/gtest.h>

namespace {

class Configuracion : public ::testing::Test {
  protected:
    void SetUp() override {
        prueba::prepararServidor();
        operador.aceptarAvisos(true);
        ASSERT_TRUE(app::AbrirConexionDesdeTexto(prueba::lanzamiento()));
        app::AbrirEstadisticas();
        ASSERT_TRUE(db::estadisticas().gOpenFlag);
    }
    static QString estadistica(const QString& columna, const QString& clave) {
        return prueba::valor("QX_ESTADISTICAS",
                             QStringLiteral("SELECT %1 FROM TA_CONFIGURACION WHERE Clave = '%2'")
                                 .arg(columna, clave))
            .toString();
    }
    ui::OperadorGuionado operador;
    ui::OperadorEnUso enUso{operador};
};

TEST_F(Configuracion, LecturaDeClaves) {
    QString aux = QStringLiteral("previo");
    EXPECT_EQ(app::Cfg("TituloClientes", aux), QStringLiteral(" Socios "));
    EXPECT_EQ(aux, QStringLiteral("aux"));
    EXPECT_EQ(app::Cfg("NoHay", aux), QStringLiteral(" "));  // a missing key reads as one blank
    EXPECT_EQ(aux, QString());
    EXPECT_EQ(app::Cfg("theme", aux), QStringLiteral("1"));
    EXPECT_EQ(app::Cfg("x' OR '1'='1", aux), QStringLiteral(" "));  // the key stays a literal
    EXPECT_EQ(app::Cfg("Top_Default", aux), QStringLiteral(" 50 "));
    EXPECT_EQ(aux, QString());  // NULL gives empty text
    EXPECT_TRUE(operador.mostrados().empty());

    db::principal().gOpenFlag = false;  // closed: no question reaches the server
    aux = QStringLiteral("intacto");
    EXPECT_EQ(app::Cfg("TituloClientes", aux), QString());
    EXPECT_EQ(aux, QStringLiteral("intacto"));
}

TEST_F(Configuracion, GrabaEnEstadisticas) {
    EXPECT_TRUE(app::GrabaCfgQX(" nueva ", QStringLiteral(" 12 "), " a ", true, "G1", true));
    EXPECT_EQ(estadistica("Valor", "NUEVA"), QStringLiteral("12"));
    EXPECT_EQ(estadistica("ValorAux", "NUEVA"), QStringLiteral("a"));
    EXPECT_EQ(estadistica("Grupo", "NUEVA"), QStringLiteral("G1"));
    EXPECT_EQ(prueba::valor("QX_ESTADISTICAS",
                            "SELECT PoliticaNegocio FROM TA_CONFIGURACION WHERE Clave = 'NUEVA'")
                  .toInt(),
              1);
    // Updating keeps the stored auxiliary value when none is given.
    EXPECT_TRUE(app::GrabaCfgQX("NUEVA", QStringLiteral(" 13 "), "", false, "G2", false));
    EXPECT_EQ(estadistica("Valor", "NUEVA"), QStringLiteral(" 13 "));
    EXPECT_EQ(estadistica("ValorAux", "NUEVA"), QStringLiteral("a"));
    EXPECT_EQ(prueba::valor("QX_ESTADISTICAS", "SELECT COUNT(*) FROM TA_CONFIGURACION").toInt(), 2);

    QString aux;
    EXPECT_EQ(app::CfgQX("nueva", aux), QStringLiteral(" 13 "));
    EXPECT_EQ(aux, QStringLiteral("a"));
}

TEST_F(Configuracion, TablaInexistenteNoSeGrabaNiSeMedioEscribe) {
    app::configuracion().gTablaConfiguracion = QStringLiteral("NO_EXISTE");
    operador.respuestaPorDefecto(ui::kAbort);
    EXPECT_FALSE(app::GrabaCfgQX("K", QStringLiteral("v"), "", false, "G", true));
    QString aux;
    EXPECT_EQ(app::CfgQX("K", aux), QString());
    EXPECT_FALSE(operador.mostrados().empty());
    app::configuracion().gTablaConfiguracion = QStringLiteral("TA_CONFIGURACION");
}

TEST_F(Configuracion, AuditoriaConNombresParticulares) {
    db::DB_Dll& base = db::principal();
    // A login named like the database: the task is the program's name.
    base.gDBName = prueba::kUsuario;
    base.gUsuario = prueba::kUsuario;
    app::RegistrarAcceso();
    EXPECT_EQ(app::ultimoRegistroAcceso().Tarea, platform::nombreEjecutable().toUpper());

    // A user name with an apostrophe neither breaks the lookup nor reaches the row.
    base.gDBName = prueba::kBase;
    base.gUsuario = QStringLiteral("o'neil");
    app::RegistrarAcceso(QStringLiteral("frmPrueba"));
    EXPECT_TRUE(app::ultimoRegistroAcceso().grabado);
    EXPECT_EQ(app::inicio().gUsuarioLogeado, QStringLiteral("oneil"));
    EXPECT_EQ(prueba::valor(prueba::kBase,
                            "SELECT NombreUsuario + '|' + Usuario + '|' + Formulario FROM "
                            "Control_Acceso ORDER BY id DESC")
                  .toString(),
              QStringLiteral("oneil|ONEIL|FRMPRUEBA"));
    EXPECT_TRUE(operador.mostrados().empty());
}

}  // namespace
