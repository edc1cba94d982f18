// The transactional runner: commit, rollback, the AUX_ERR row and the message.
#include "app/AuxErr.h"
#include "app/Inicio.h"
#include "app/LoteTransaccional.h"
#include "db/DB_Dll.h"
#include "platform/Equipo.h"
#include "tests/db/ServidorFamilia.h"
#include "ui/OperadorGuionado.h"

#include <gtest/gtest.h>

namespace {

class Transacciones : public ::testing::Test {
  protected:
    void SetUp() override {
        prueba::prepararServidor();
        operador.aceptarAvisos(true);
        ASSERT_TRUE(app::AbrirConexionDesdeTexto(prueba::lanzamiento()));
    }
    static int contar(const QString& sql) { return prueba::valor(prueba::kBase, sql).toInt(); }
    long correr(const QStringList& lista, bool ignorarDuplicada = false, bool mostrar = true) {
        hayError = false;
        nativo = -1;
        script.clear();
        texto.clear();
        return app::GActualizarDatoScript(lista, hayError, nativo, ignorarDuplicada, false, script,
                                          texto, mostrar);
    }
    ui::OperadorGuionado operador;
    ui::OperadorEnUso enUso{operador};
    bool hayError = false;
    long nativo = 0;
    QString script, texto;
};

TEST_F(Transacciones, ConfirmaTodasLasSentencias) {
    const QStringList lista = {"INSERT INTO Clientes (Codigo) VALUES ('T1')", "",
                               "UPDATE Clientes SET Nombre = 'x' WHERE Codigo = 'T1'"};
    EXPECT_EQ(correr(lista), 0);
    EXPECT_FALSE(hayError);
    EXPECT_EQ(script,
              QStringLiteral("BEGIN TRANSACTION \r\r\rINSERT INTO Clientes (Codigo) VALUES "
                             "('T1')\rUPDATE Clientes SET Nombre = 'x' WHERE Codigo = 'T1'\r"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM Clientes WHERE Codigo = 'T1' AND Nombre = 'x'"), 1);
    EXPECT_EQ(db::principal().gCnn->errors().Count(), 0);

    EXPECT_EQ(correr({"", "  "}), 0);  // nothing to run
    EXPECT_FALSE(hayError);
    EXPECT_TRUE(script.isEmpty());
}

TEST_F(Transacciones, LosMensajesInformativosNoSonFallos) {
    const QStringList lista = {"PRINT 'aviso'", "RAISERROR('solo informa', 10, 1)",
                               "INSERT INTO Clientes (Codigo) VALUES ('T9')"};
    EXPECT_EQ(correr(lista), 0);
    EXPECT_FALSE(hayError) << texto.toStdString();
    EXPECT_EQ(contar("SELECT COUNT(*) FROM Clientes WHERE Codigo = 'T9'"), 1);
    EXPECT_TRUE(operador.mostrados().empty());
}

TEST_F(Transacciones, DeshaceRegistraYAvisa) {
    const QStringList lista = {"INSERT INTO Clientes (Codigo) VALUES ('T2')",
                               "INSERT INTO Clientes (Codigo) VALUES ('C1')"};
    EXPECT_EQ(correr(lista), 2627);
    EXPECT_TRUE(hayError);
    EXPECT_EQ(nativo, 2627);
    EXPECT_TRUE(texto.startsWith(QStringLiteral("2627 : "))) << texto.toStdString();
    EXPECT_EQ(contar("SELECT COUNT(*) FROM Clientes WHERE Codigo = 'T2'"),
              0);  // nothing half-written
    ASSERT_EQ(operador.mostrados().size(), 1u);
    EXPECT_EQ(operador.mostrados()[0].title, QStringLiteral("Aviso al Operador!"));
    EXPECT_EQ(operador.mostrados()[0].prompt, texto);

    EXPECT_EQ(contar("SELECT COUNT(*) FROM AUX_ERR"), 1);
    EXPECT_EQ(prueba::valor(prueba::kBase, "SELECT Proceso FROM AUX_ERR").toString(),
              platform::nombreEjecutable());
    EXPECT_EQ(contar("SELECT Error FROM AUX_ERR"), 2627);
    EXPECT_EQ(prueba::valor(prueba::kBase, "SELECT SQL FROM AUX_ERR").toString(), script);
    EXPECT_EQ(prueba::valor(prueba::kBase, "SELECT Usuario FROM AUX_ERR").toString(),
              prueba::kAdmin);
    EXPECT_EQ(prueba::valor(prueba::kBase, "SELECT Descripcion FROM AUX_ERR").toString(), texto);
}

TEST_F(Transacciones, DuplicadaIgnoradaOSinMensaje) {
    const QStringList lista = {"INSERT INTO Clientes (Codigo) VALUES ('C1')"};
    EXPECT_EQ(correr(lista, true), 2627);
    EXPECT_FALSE(texto.startsWith(QStringLiteral("2627")));  // the bare description
    EXPECT_TRUE(operador.mostrados().empty());
    EXPECT_EQ(correr(lista, false, false), 2627);
    EXPECT_TRUE(operador.mostrados().empty());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM AUX_ERR"), 2);
}

// A value too long stops its statement: the batch failed and is rolled back,
// recorded and shown like any other failure, never committed as clean.
TEST_F(Transacciones, UnValorDemasiadoLargoEsUnFallo) {
    const QStringList lista = {"INSERT INTO Clientes (Codigo) VALUES ('T4')",
                               "UPDATE Clientes SET Codigo = 'DEMASIADO LARGO' WHERE Codigo = 'C1'"};
    EXPECT_EQ(correr(lista), 8152);
    EXPECT_TRUE(hayError);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM Clientes WHERE Codigo IN ('T4', 'C1')"), 1);
    EXPECT_EQ(operador.mostrados().size(), 1u);
    EXPECT_EQ(contar("SELECT Error FROM AUX_ERR"), 8152);
}

TEST_F(Transacciones, ConexionCerradaNoSeDaPorConfirmada) {
    db::principal().gCnn->Close();
    operador.responder(ui::kAbort);
    correr({"INSERT INTO Clientes (Codigo) VALUES ('T3')"});
    EXPECT_TRUE(hayError);
    ASSERT_EQ(operador.mostrados().size(), 1u);
    EXPECT_TRUE(operador.mostrados()[0].title.contains(QStringLiteral("GActualizarDatoScript")));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM Clientes WHERE Codigo = 'T3'"), 0);
}

TEST_F(Transacciones, SinTablaAuxErrSePierdeEnSilencio) {
    prueba::ejecutar(prueba::kBase, {"DROP TABLE AUX_ERR"});
    QString proceso;
    app::GrabaAuxErr("SELECT 1", proceso, 1, "x");
    EXPECT_EQ(proceso, platform::nombreEjecutable());
    EXPECT_TRUE(operador.mostrados().empty());
    prueba::ejecutar(prueba::kBase, {prueba::tablaAuxErr()});
}

TEST_F(Transacciones, ColumnaFaltanteNoDejaFilaAMedias) {
    prueba::ejecutar(prueba::kBase, {"ALTER TABLE AUX_ERR DROP COLUMN pc"});
    QString proceso = QStringLiteral("P");
    app::GrabaAuxErr("SELECT 1", proceso, 1, "x");
    EXPECT_EQ(contar("SELECT COUNT(*) FROM AUX_ERR"), 0);
    EXPECT_TRUE(operador.mostrados().empty());
    prueba::ejecutar(prueba::kBase, {"DROP TABLE AUX_ERR", prueba::tablaAuxErr()});
}

}  // namespace
