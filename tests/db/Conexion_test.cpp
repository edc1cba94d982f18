// Opening the connection: built strings, administrator check, refused logins,
// unknown servers, the access dialog and headless runs.
#include "ado/embedded/Embebido.h"
#include "db/DB_Dll.h"
#include "tests/db/Apoyo.h"
#include "tests/db/ServidorFamilia.h"
#include "ui/OperadorGuionado.h"

#include <gtest/gtest.h>

namespace {

class Conexion : public ::testing::Test {
  protected:
    void SetUp() override {
        prueba::prepararServidor();
        operador.aceptarAvisos(true);
    }
    void login(const QString& usuario, const QString& clave,
               const QString& servidor = prueba::kServidor) {
        base.gServidor = servidor;
        base.gDBName = prueba::kBase;
        base.gUsuario = usuario;
        base.gUserPassWord = clave;
    }
    ui::OperadorGuionado operador;
    ui::OperadorEnUso enUso{operador};
    db::DB_Dll base;
};

TEST_F(Conexion, AbreConLaCadenaArmadaYLeeSiEsAdministrador) {
    login(prueba::kAdmin, prueba::kClaveAdmin);
    base.OpenServerADODB(false, ado::adUseClient, QString(), true, true);
    EXPECT_TRUE(base.gOpenFlag);
    EXPECT_EQ(base.gProveedor, QStringLiteral("SQLOLEDB"));
    EXPECT_EQ(base.gConnString,
              QStringLiteral(
                  "PROVIDER=SQLOLEDB;Server=PRUEBAS;Database =BASE;UId=admin;Pwd=clave-admin;"));
    EXPECT_EQ(base.gCnn->State(), ado::adStateOpen);
    EXPECT_EQ(base.gCnn->CursorLocation, ado::adUseClient);
    EXPECT_TRUE(base.gEsAdmin);

    db::DB_Dll comun;
    comun.gServidor = prueba::kServidor;
    comun.gDBName = prueba::kBase;
    comun.gUsuario = prueba::kUsuario;
    comun.gUserPassWord = prueba::kClaveUsuario;
    comun.gProveedor = QStringLiteral("OTRO");  // kept, but never in the SQL Server string
    comun.OpenServerADODB(false, ado::adUseClient, QString(), true, true);
    EXPECT_TRUE(comun.gOpenFlag);
    EXPECT_FALSE(comun.gEsAdmin);
    EXPECT_EQ(comun.gProveedor, QStringLiteral("OTRO"));
    EXPECT_TRUE(comun.gConnString.startsWith(QStringLiteral("PROVIDER=SQLOLEDB;")));
    EXPECT_TRUE(operador.mostrados().empty());
}

TEST_F(Conexion, SinValidarOEnSilencioEsAdministrador) {
    login(prueba::kUsuario, prueba::kClaveUsuario);
    base.OpenServerADODB(false, ado::adUseClient, QString(), false, true);
    EXPECT_TRUE(base.gEsAdmin);
    db::DB_Dll otra;
    otra.gServidor = prueba::kServidor;
    otra.gDBName = prueba::kBase;
    otra.gUsuario = prueba::kUsuario;
    otra.gUserPassWord = prueba::kClaveUsuario;
    otra.OpenServerADODB(false, ado::adUseClient, QString(), true, false);
    EXPECT_TRUE(otra.gEsAdmin);  // the table exists and errors are not to be shown
}

TEST_F(Conexion, CadenaDelLlamadorYConexionYaAbierta) {
    login(prueba::kAdmin, prueba::kClaveAdmin);
    const QString dada = prueba::cadena(prueba::kBase) + QStringLiteral("Application Name=x;");
    base.OpenServerADODB(false, ado::adUseClient, dada, true, true);
    EXPECT_TRUE(base.gOpenFlag);
    EXPECT_EQ(base.gConnString, dada);
    // Opening an open connection closes it and opens it once more, silently.
    base.OpenServerADODB(false, ado::adUseClient, dada, true, true);
    EXPECT_TRUE(base.gOpenFlag);
    EXPECT_EQ(base.gCnn->State(), ado::adStateOpen);
    EXPECT_TRUE(operador.mostrados().empty());
}

TEST_F(Conexion, ClaveIncorrectaPreguntaYNoDejaSinConexion) {
    login(prueba::kAdmin, QStringLiteral("mala"));
    operador.responder(ui::kNo);
    base.OpenServerADODB(false, ado::adUseClient, QString(), true, true);
    EXPECT_FALSE(base.gOpenFlag);
    EXPECT_EQ(base.gCnn->State(), ado::adStateClosed);
    ASSERT_EQ(operador.mostrados().size(), 1u);
    const auto& m = operador.mostrados().front();
    EXPECT_EQ(m.title, QStringLiteral(" Error de Conexion a Base de Datos"));
    EXPECT_EQ(m.style, ui::mb::kYesNo + ui::mb::kCritical);
    EXPECT_TRUE(m.prompt.contains(QStringLiteral("Codigo Nativo: 18456")))
        << m.prompt.toStdString();
    EXPECT_TRUE(m.prompt.contains(QStringLiteral("por ejemplo : PRUEBAS\\ZIMORA")));
    EXPECT_FALSE(m.prompt.contains(QStringLiteral("mala")));  // the password is never shown
}

TEST_F(Conexion, ClaveIncorrectaEnSilencio) {
    login(prueba::kAdmin, QStringLiteral("mala"));
    base.OpenServerADODB(false, ado::adUseClient, QString(), true, false);
    EXPECT_FALSE(base.gOpenFlag);
    EXPECT_TRUE(operador.mostrados().empty());
    EXPECT_GT(base.gCnn->errors().Count(), 0);  // the server's records stay for the caller
}

TEST_F(Conexion, ClaveCorregidaEnElDialogo) {
    prueba::DialogoGuionado dialogo;
    prueba::DialogoEnUso enUsoDialogo(dialogo);
    login(prueba::kAdmin, QStringLiteral("mala"));
    dialogo.respuestas.push_back(
        {prueba::kBase, prueba::kServidor, prueba::kAdmin, prueba::kClaveAdmin, 0});
    operador.responder(ui::kYes);
    base.OpenServerADODB(false, ado::adUseClient, QString(), true, true);
    EXPECT_TRUE(base.gOpenFlag);
    EXPECT_EQ(base.gUserPassWord, prueba::kClaveAdmin);
    EXPECT_EQ(base.gCnn->State(), ado::adStateOpen);
    EXPECT_EQ(dialogo.ocultado, 1);
    EXPECT_EQ(dialogo.descargado, 1);
    ASSERT_EQ(dialogo.recibidos.size(), 1u);
    EXPECT_EQ(dialogo.recibidos[0].TxtUserPassword, QStringLiteral("mala"));
    EXPECT_EQ(dialogo.recibidos[0].CboPlataformaDB, 0);
}

TEST_F(Conexion, ServidorDesconocido) {
    login(prueba::kAdmin, prueba::kClaveAdmin, QStringLiteral("NOEXISTE"));
    operador.responder(ui::kNo);
    base.OpenServerADODB(false, ado::adUseClient, QString(), true, true);
    EXPECT_FALSE(base.gOpenFlag);
    ASSERT_EQ(operador.mostrados().size(), 1u);
    EXPECT_EQ(operador.mostrados()[0].title, QStringLiteral(" Error de Conexion a Base de Datos"));
}

TEST_F(Conexion, SinDialogoPideLosDatosConUnMensajeClaro) {
    login(QString(), QString(), QString());
    base.OpenServerADODB(true, ado::adUseClient, QString(), true, true);
    EXPECT_FALSE(base.gOpenFlag);
    EXPECT_EQ(base.gCnn->State(), ado::adStateClosed);
    ASSERT_EQ(operador.mostrados().size(), 1u);
    EXPECT_TRUE(operador.mostrados()[0].prompt.contains(QStringLiteral("dialogo de acceso")));
}

TEST_F(Conexion, DialogoCanceladoNoTocaLaConexion) {
    prueba::DialogoGuionado dialogo;
    prueba::DialogoEnUso enUsoDialogo(dialogo);
    login(QString(), QString(), QString());
    base.OpenServerADODB(true, ado::adUseClient, QStringLiteral("cadena del llamador"), true, true);
    EXPECT_FALSE(base.gOpenFlag);
    EXPECT_EQ(base.gCnn->State(), ado::adStateClosed);
    EXPECT_EQ(base.gCnn->ConnectionString, QString());
    EXPECT_EQ(dialogo.mostrado, 1);
    EXPECT_EQ(dialogo.descargado, 1);
    EXPECT_TRUE(operador.mostrados().empty());
}

TEST_F(Conexion, OracleElegidoEnElDialogo) {
    prueba::DialogoGuionado dialogo;
    prueba::DialogoEnUso enUsoDialogo(dialogo);
    dialogo.respuestas.push_back({"ORCL", "SRV1", "u", "", 1});
    dialogo.respuestas.push_back({"ORCL", "SRV1#", "u", "", 1});
    base.OpenServerADODB(true, ado::adUseClient, QString(), true, false);
    EXPECT_EQ(base.gServidor, QStringLiteral("SRV1#"));
    EXPECT_EQ(base.gProveedor, QStringLiteral("OraOLEDB.Oracle.1"));
    EXPECT_EQ(base.gConnString,
              QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=u;Password=;"));
    base.OpenServerADODB(true, ado::adUseClient, QString(), true, false);
    EXPECT_EQ(base.gServidor, QStringLiteral("SRV1#"));  // no second "#"
}

TEST_F(Conexion, BaseLocalDeAccess) {
    base.gProveedor = db::DB_Dll::pJETOLEDB40();
    operador.responderTexto(std::nullopt);  // the file chooser is cancelled
    base.OpenLocalADODB(QString(), QStringLiteral("User Id"), QStringLiteral("Password"));
    EXPECT_EQ(base.gCnn->State(), ado::adStateClosed);
    EXPECT_TRUE(base.gConnString.isEmpty());
    ASSERT_EQ(operador.preguntas().size(), 1);
    EXPECT_EQ(operador.preguntas()[0], QStringLiteral("Base de Datos de Microsoft Access |*.MDB"));

    // A file that no driver here can open: its error is shown and nothing stays open.
    base.gDBName = QStringLiteral("/no/existe/base.mdb");
    base.OpenLocalADODB(QString(), QStringLiteral("User Id"), QStringLiteral("Password"));
    EXPECT_EQ(
        base.gConnString,
        QStringLiteral("PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =/no/existe/base.mdb;User "
                       "Id=;Password=;"));
    EXPECT_EQ(base.gCnn->State(), ado::adStateClosed);
    ASSERT_EQ(operador.mostrados().size(), 1u);
    EXPECT_EQ(operador.mostrados()[0].style, ui::mb::kCritical);
}

}  // namespace
