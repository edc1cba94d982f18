// The start-up sequence end to end on a local test server.
#include "app/Inicio.h"
#include "db/Sinonimos.h"
#include "app/Auditoria.h"
#include "app/Globales.h"
#include "app/MascaraConsultas.h"
#include "db/DB_Dll.h"
#include "platform/Equipo.h"
#include "platform/Ini.h"
#include "platform/Utilidades.h"
#include "tests/db/ServidorFamilia.h"
#include "ui/OperadorGuionado.h"

#include <gtest/gtest.h>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

class Inicio : public ::testing::Test {
  protected:
    void SetUp() override {
        prueba::prepararServidor();
        operador.aceptarAvisos(true);
    }
    static int accesos() {
        return prueba::valor(prueba::kBase, "SELECT COUNT(*) FROM Control_Acceso").toInt();
    }
    static QVariant acceso(const char* columna) {
        return prueba::valor(
            prueba::kBase,
            QStringLiteral("SELECT %1 FROM Control_Acceso ORDER BY id DESC").arg(columna));
    }
    ui::OperadorGuionado operador;
    ui::OperadorEnUso enUso{operador};
};

TEST_F(Inicio, SecuenciaCompleta) {
    ASSERT_TRUE(app::InicioSistema(false, prueba::lanzamiento(), QString(), ado::adUseClient));
    const db::DB_Dll& base = db::principal();
    EXPECT_TRUE(base.gOpenFlag);
    EXPECT_TRUE(base.gEsAdmin);
    EXPECT_EQ(base.gServidor, prueba::kServidor);
    EXPECT_EQ(app::inicio().gUsuarioLogeado, prueba::kAdmin);
    EXPECT_EQ(app::inicio().gCaja, QStringLiteral("1"));

    // Statistics connection and time-out: no "TimeOut" key gives 360 and creates the key.
    const db::DB_Dll& est = db::estadisticas();
    EXPECT_TRUE(est.gOpenFlag);
    EXPECT_EQ(est.gDBName, QStringLiteral("QX_ESTADISTICAS"));
    EXPECT_EQ(est.gProveedor, QStringLiteral("SQLOLEDB"));
    EXPECT_EQ(app::inicio().gTiempoSQL, 360);
    EXPECT_EQ(base.gCnn->CommandTimeout, 360);
    EXPECT_EQ(base.gCnn->IsolationLevel(), ado::adXactReadUncommitted);
    EXPECT_EQ(
        prueba::valor("QX_ESTADISTICAS",
                      "SELECT Valor + '|' + Grupo FROM TA_CONFIGURACION WHERE Clave = 'TIMEOUT'")
            .toString(),
        QStringLiteral("0|BaseDeDatos"));

    // Lookup settings and the mask file.
    const app::AjustesConsultas& c = app::ajustesConsultas();
    EXPECT_EQ(c.gCnnString, base.gConnString);
    EXPECT_TRUE(c.gUsarMascarasConsultas);
    EXPECT_EQ(c.gRutaMascaraConsultas, app::CarpetaDatos() + QStringLiteral("consultas.qxd"));
    EXPECT_EQ(QFileInfo(c.gRutaMascaraConsultas).size(), 11 * app::kLargoRegistroMascara);

    // Configuration variables.
    EXPECT_EQ(app::configuracion().gTablaConfiguracion, QStringLiteral("ta_configuracion"));
    EXPECT_TRUE(db::gConfidencialidad);
    EXPECT_EQ(app::configuracion().gTituloClientes, QStringLiteral("Socios"));
    EXPECT_EQ(app::configuracion().gTopDefault, QStringLiteral(" 50 "));  // raw text keeps its blanks
    EXPECT_EQ(app::configuracion().gCondIvaEmpresa, 3);                   // from CONDIVA
    EXPECT_EQ(app::configuracion().gUNegocio, QStringLiteral("  7"));
    EXPECT_TRUE(app::configuracion().gModuloOrdenDeTrabajo);  // unless-NO: a missing key is true
    EXPECT_FALSE(app::configuracion().gMaderera);             // set-unless-NO: a missing key is false
    EXPECT_EQ(app::configuracion().gColorFondo, 16776960);
    EXPECT_TRUE(app::configuracion().gArchivoDocTareas.endsWith(QStringLiteral("QXDOCTareas.qxd")));

    // The audit row.
    EXPECT_EQ(accesos(), 1);
    EXPECT_EQ(acceso("Maquina").toString(), platform::NombreEquipo().trimmed().toUpper());
    EXPECT_EQ(acceso("Usuario").toString(), QStringLiteral("ADMIN"));
    EXPECT_EQ(acceso("Formulario").toString(), platform::nombreEjecutable().toUpper());
    EXPECT_EQ(acceso("Tarea").toString(), QStringLiteral("CAMPOS PERSONALIZADOS"));
    EXPECT_EQ(acceso("NombreUsuario").toString(), QStringLiteral("admin"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d$"))
                    .match(acceso("Ingreso").toString())
                    .hasMatch())
        << acceso("Ingreso").toString().toStdString();
    EXPECT_TRUE(app::ultimoRegistroAcceso().grabado);
    EXPECT_TRUE(operador.mostrados().empty());
}

TEST_F(Inicio, TiempoDeEsperaConfigurado) {
    prueba::ejecutar("QX_ESTADISTICAS",
                     {"INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES "
                      "('BaseDeDatos', 'TIMEOUT', '120')"});
    ASSERT_TRUE(app::InicioSistema(false, prueba::lanzamiento(), QString(), ado::adUseClient));
    EXPECT_EQ(app::inicio().gTiempoSQL, 120);
    EXPECT_EQ(db::principal().gCnn->CommandTimeout, 120);
}

// A time-out the connection cannot take falls back to 360 (the stored key is
// left as the administrator wrote it).
TEST_F(Inicio, TiempoDeEsperaFueraDeRangoUsa360) {
    for (const char* valor : {"99999999999", "-5", "32768", "1e20"}) {
        SCOPED_TRACE(valor);
        prueba::reiniciarEstado();
        prueba::ejecutar("QX_ESTADISTICAS",
                         {QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES "
                                         "('BaseDeDatos', 'TIMEOUT', '%1')")
                              .arg(valor)});
        ASSERT_TRUE(
            app::InicioSistema(false, prueba::lanzamiento(), QString(), ado::adUseClient));
        EXPECT_EQ(app::inicio().gTiempoSQL, 360);
        EXPECT_EQ(db::principal().gCnn->CommandTimeout, 360);
        EXPECT_EQ(prueba::valor("QX_ESTADISTICAS",
                                "SELECT Valor FROM TA_CONFIGURACION WHERE Clave = 'TIMEOUT'")
                      .toString(),
                  QString::fromLatin1(valor));
    }
}

// A business's VAT condition beyond a 16-bit number is a failed lookup of its
// own: the shared "CONDIVA" is still read.
TEST_F(Inicio, CondicionDeIvaFueraDeRangoPasaACondiva) {
    prueba::ejecutar(prueba::kBase,
                     {"INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, ValorAux) VALUES ('G', "
                      "'CONDIVAEMPRESA', '70000', '')"});
    app::configuracion().gCondIvaEmpresa = 0;
    const bool abierta =
        app::InicioSistema(false, prueba::lanzamiento(), QString(), ado::adUseClient);
    prueba::ejecutar(prueba::kBase,
                     {"DELETE FROM TA_CONFIGURACION WHERE Clave = 'CONDIVAEMPRESA'"});
    ASSERT_TRUE(abierta);
    EXPECT_EQ(app::configuracion().gCondIvaEmpresa, 3);
}

TEST_F(Inicio, ArchivoDeMascarasSeCreaUnaSolaVez) {
    ASSERT_TRUE(app::InicioSistema(false, prueba::lanzamiento(), QString(), ado::adUseClient));
    const QString ruta = app::ajustesConsultas().gRutaMascaraConsultas;
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("x");  // a mark that a second creation would bury under new records
    f.close();
    const qint64 tam = QFileInfo(ruta).size();
    // The connection is already open: start-up goes straight to the rest.
    ASSERT_TRUE(app::InicioSistema(false, QString(), QString(), ado::adUseClient));
    EXPECT_EQ(QFileInfo(ruta).size(), tam);
    EXPECT_EQ(accesos(), 2);
}

TEST_F(Inicio, UsuarioSinTareaNiAdministrador) {
    ASSERT_TRUE(app::InicioSistema(false,
                                   prueba::lanzamiento(prueba::kUsuario, prueba::kClaveUsuario),
                                   QString(), ado::adUseClient));
    EXPECT_FALSE(db::principal().gEsAdmin);
    EXPECT_EQ(acceso("Tarea").toString(), QString());
    EXPECT_EQ(acceso("Usuario").toString(), QStringLiteral("ANA"));
}

TEST_F(Inicio, LineaDeComandosNoHaceAdministradorAUnUsuarioComun) {
    // The command line opens silently, yet reads the flag from TA_USUARIOS.
    ASSERT_TRUE(
        app::AbrirConexionDesdeTexto(prueba::lanzamiento(prueba::kUsuario, prueba::kClaveUsuario)));
    EXPECT_FALSE(db::principal().gEsAdmin);
    EXPECT_EQ(db::principal().SS_TSinonimos("SELECT * FROM MA_CUENTAS WHERE 1=1"),
              QStringLiteral("SELECT * FROM SS_MA_CUENTAS WHERE 1=1"));
    prueba::reiniciarEstado();
    ASSERT_TRUE(app::AbrirConexionDesdeTexto(prueba::lanzamiento()));
    EXPECT_TRUE(db::principal().gEsAdmin);
    EXPECT_TRUE(operador.mostrados().empty());
}

TEST_F(Inicio, ClaveIncorrectaTerminaSinEscribirNada) {
    operador.responder(ui::kNo);
    EXPECT_FALSE(app::InicioSistema(false, prueba::lanzamiento(prueba::kAdmin, "mala"), QString(),
                                    ado::adUseClient));
    EXPECT_FALSE(db::principal().gOpenFlag);
    EXPECT_FALSE(db::estadisticas().gOpenFlag);
    EXPECT_EQ(accesos(), 0);
    EXPECT_TRUE(app::ajustesConsultas().gRutaMascaraConsultas.isEmpty());
}

TEST_F(Inicio, ServidorDesconocidoTermina) {
    operador.responder(ui::kNo);
    EXPECT_FALSE(app::InicioSistema(false,
                                    "@Server=NOEXISTE;@DbName=BASE;@Usuario=admin;@Password=x;",
                                    QString(), ado::adUseClient));
    EXPECT_EQ(accesos(), 0);
}

TEST_F(Inicio, DatosDesdeElArchivoDeAjustes) {
    const QString seccion = app::SeccionBaseDeDatos();
    platform::EscribirIni("DE000da.INI", seccion, "Servidor", prueba::kServidor);
    platform::EscribirIni("DE000da.INI", seccion, "DbName", prueba::kBase);
    platform::EscribirIni("DE000da.INI", seccion, "Usuario", platform::Codificar(prueba::kUsuario));
    platform::EscribirIni("DE000da.INI", seccion, "UserPassWord",
                          platform::Codificar(prueba::kClaveUsuario));
    // A blank launch text is "given" but empty: the settings file decides.
    ASSERT_TRUE(app::InicioSistema(true, QStringLiteral(" "), QString(), ado::adUseClient));
    EXPECT_EQ(db::principal().gUsuario, prueba::kUsuario);
    EXPECT_EQ(app::inicio().gCaja, QStringLiteral("1"));
    EXPECT_EQ(accesos(), 1);
}

TEST_F(Inicio, SinParametrosNiDialogo) {
    // Nothing to connect with and no dialog to ask: a clear notice and no connection.
    EXPECT_FALSE(
        app::InicioSistema(false, QStringLiteral("@Menu=1;"), QString(), ado::adUseClient));
    ASSERT_EQ(operador.mostrados().size(), 1u);
    EXPECT_TRUE(operador.mostrados()[0].prompt.contains(QStringLiteral("@Server")));
}

TEST_F(Inicio, EstadisticasInalcanzablesDejan360) {
    // A statistics password that the server refuses: the main connection goes on.
    platform::EscribirIni(app::kArchivoIni, app::kSeccionEstadisticas, app::kClaveIniEstadisticas,
                          platform::Codificar("otra"));
    ASSERT_TRUE(app::InicioSistema(false, prueba::lanzamiento(), QString(), ado::adUseClient));
    EXPECT_FALSE(db::estadisticas().gOpenFlag);
    EXPECT_EQ(app::inicio().gTiempoSQL, 360);
    EXPECT_EQ(accesos(), 1);
}

}  // namespace
