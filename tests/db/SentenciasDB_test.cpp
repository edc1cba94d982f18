// Statements, recordsets, DatosTabla and the schema members on a real local server.
#include "db/DB_Dll.h"
#include "tests/db/ServidorFamilia.h"
#include "ui/OperadorGuionado.h"

#include <gtest/gtest.h>

namespace db {
// Reaches the private batch runner that Oracle connections use.
class PruebaDB_Dll {
  public:
    static void lote(DB_Dll& d, QString& lote, long& filas) {
        d.EjecutaSentenciaOracle(lote, filas);
    }
};
}  // namespace db

namespace {

class Sentencias : public ::testing::Test {
  protected:
    void SetUp() override {
        prueba::prepararServidor();
        operador.aceptarAvisos(true);
        prueba::abrirComoAdministrador(base);
        ASSERT_TRUE(base.gOpenFlag);
    }
    int clientes(const QString& condicion = QStringLiteral("1=1")) {
        return prueba::valor(prueba::kBase, "SELECT COUNT(*) FROM Clientes WHERE " + condicion)
            .toInt();
    }
    ui::OperadorGuionado operador;
    ui::OperadorEnUso enUso{operador};
    db::DB_Dll base;
};

TEST_F(Sentencias, EjecutaConsultaSQLQuitaLasMarcasYCuentaFilas) {
    QString sql =
        QStringLiteral("UPDATE @admin_Clientes SET Nombre = Nombre WHERE Codigo LIKE 'C%'");
    long filas = -1;
    base.EjecutaConsultaSQL(sql, &filas);
    EXPECT_EQ(sql, QStringLiteral("UPDATE Clientes SET Nombre = Nombre WHERE Codigo LIKE 'C%'"));
    EXPECT_EQ(filas, 2);
    EXPECT_EQ(base.gCnn->errors().Count(), 0);

    std::unique_ptr<ado::Recordset> rs;
    QString consulta = QStringLiteral("SELECT Nombre FROM Clientes WHERE Codigo = 'C2'");
    base.EjecutaConsultaSQL(consulta, nullptr, &rs);
    ASSERT_TRUE(rs && rs->State() == ado::adStateOpen);
    EXPECT_EQ(rs->fields()[0].Value().toString(), QStringLiteral("O'Brien"));
}

TEST_F(Sentencias, UnaSentenciaFallidaDejaSusMensajes) {
    base.EjecutaConsultaSQL(QStringLiteral("DELETE FROM NoExiste"));
    ASSERT_GT(base.gCnn->errors().Count(), 0);
    EXPECT_EQ(base.gCnn->errors().Item(0).NativeError, 208);
    EXPECT_TRUE(operador.mostrados().empty());  // never reported by this member

    // The reporting twin shows what it does not expect, and nothing for a missing table.
    QString sql = QStringLiteral("DELETE FROM NoExiste");
    base.EjecutaConsultaRSQL(sql);
    EXPECT_TRUE(operador.mostrados().empty());
    base.gCnn->Close();
    QString otra = QStringLiteral("DELETE FROM Clientes");
    base.EjecutaConsultaRSQL(otra);
    ASSERT_EQ(operador.mostrados().size(), 1u);
    EXPECT_EQ(operador.mostrados()[0].title, QStringLiteral("Aviso al operador!!!"));
}

// A statement stopped by a value too long failed (its row is unchanged): the
// error stays for the caller, as every other failure does.
TEST_F(Sentencias, UnaSentenciaDetenidaPorTruncadoEsUnFallo) {
    const QString largo =
        QStringLiteral("UPDATE Clientes SET Codigo = 'DEMASIADO LARGO' WHERE Codigo = 'C1'");
    base.EjecutaConsultaSQL(largo);
    // The error, and at most the server's notice that the statement was
    // terminated (FreeTDS's ODBC driver keeps only the error).
    const ado::Errors& errores = base.gCnn->errors();
    ASSERT_GE(errores.Count(), 1);
    EXPECT_EQ(errores.Item(0).NativeError, 8152);
    for (int i = 1; i < errores.Count(); ++i) {
        EXPECT_EQ(errores.Item(i).NativeError, 3621);
    }
    base.gCnn->errors().Clear();
    EXPECT_EQ(clientes("Codigo = 'C1'"), 1);
    base.EjecutaConsultaSQL(QStringLiteral("BEGIN TRANSACTION ") + largo);
    ASSERT_GT(base.gCnn->errors().Count(), 0);
    EXPECT_EQ(base.gCnn->errors().Item(0).NativeError, 8152);
    base.EjecutaConsultaSQL(QStringLiteral("ROLLBACK TRANSACTION"));
    EXPECT_EQ(clientes("Codigo = 'C1'"), 1);
}

TEST_F(Sentencias, DatosTablaPorTipoYColumnaInexistente) {
    EXPECT_EQ(base.DatosTabla("Clientes", " C2 ", "Nombre", "Codigo", 8, "", true, false),
              QStringLiteral("O'Brien"));
    EXPECT_EQ(base.DatosTabla("Clientes", "O'Brien", "Codigo", "Nombre", 8, "", true, false),
              QStringLiteral("C2"));
    EXPECT_EQ(base.DatosTabla("Clientes", "10.5", "Codigo", "Saldo", 5, "", true, false),
              QStringLiteral("C1"));
    EXPECT_EQ(base.DatosTabla("Clientes", "C1", "Nombre", "Codigo", 8, "Saldo > 100", true, false),
              QString());
    EXPECT_TRUE(operador.mostrados().empty());

    operador.responder(ui::kAbort);
    EXPECT_EQ(base.DatosTabla("Clientes", "C1", "NoExiste", "Codigo", 8, "", true, false),
              QString());
    ASSERT_EQ(operador.mostrados().size(), 1u);
    EXPECT_EQ(operador.mostrados()[0].title, QStringLiteral("Aviso al Operador"));
    EXPECT_EQ(operador.mostrados()[0].style, ui::mb::kAbortRetryIgnore + ui::mb::kCritical);
    // With IgnoraError the same failure is silent.
    EXPECT_EQ(base.DatosTabla("Clientes", "C1", "NoExiste", "Codigo", 8, "", true, true),
              QString());
    EXPECT_EQ(operador.mostrados().size(), 1u);
}

TEST_F(Sentencias, BusquedasDeLaFamilia) {
    EXPECT_EQ(base.BuscaMaximo("Clientes", "Codigo").toString(), QStringLiteral("C2"));
    EXPECT_EQ(base.BuscaMaximo("Clientes", "Saldo", 5).toDouble(), 10.5);
    EXPECT_EQ(base.BuscaMaximo("Clientes", "Codigo", {}, "Codigo > 'Z'").toString(),
              QStringLiteral("0"));  // nothing found
    EXPECT_EQ(base.BuscaMinimo("Clientes", "Codigo").toString(), QStringLiteral("C1"));
    EXPECT_EQ(base.BuscaUltimoCodigo("Clientes", "Codigo", {}, "Saldo < 5").toString(),
              QStringLiteral("C2"));
    EXPECT_TRUE(base.ExisteEnTabla("Clientes", "Nombre", "O'Brien", 202));
    EXPECT_FALSE(base.ExisteEnTabla("Clientes", "Codigo", "X9", 202));
    EXPECT_TRUE(base.ExisteEnTablaST("Clientes", "Saldo", "3", 5));
    ado::Recordset filas;
    EXPECT_TRUE(base.ExisteEnTabla("Clientes", "", "", 202, "Saldo > 1", &filas));
    EXPECT_EQ(filas.State(), ado::adStateOpen);  // the row is left open for the caller
    EXPECT_TRUE(operador.mostrados().empty());
}

TEST_F(Sentencias, TablaInexistenteSeInformaComoAbrirRecordset) {
    ado::Recordset rs;
    operador.responder(ui::kAbort);
    base.AbrirRecordset(QStringLiteral("SELECT * FROM NoExiste"), rs);
    EXPECT_EQ(rs.State(), ado::adStateClosed);
    ASSERT_EQ(operador.mostrados().size(), 1u);
    EXPECT_TRUE(operador.mostrados()[0].title.contains(
        QStringLiteral(" - AbrirRecordset Aviso al operador!!! - 5 ")))
        << operador.mostrados()[0].title.toStdString();
}

TEST_F(Sentencias, CerrarConUnaEdicionPendienteLaDescarta) {
    ado::Recordset rs;
    base.AbrirRecordset(QStringLiteral("SELECT * FROM Clientes"), rs, nullptr, ado::adOpenDynamic,
                        ado::adLockOptimistic);
    rs.AddNew();
    rs["Codigo"] = QStringLiteral("P1");
    base.CierraRecordset(rs);
    EXPECT_EQ(rs.State(), ado::adStateClosed);
    EXPECT_EQ(clientes("Codigo = 'P1'"), 0);
    base.CierraRecordset(rs);  // already closed: nothing happens
    EXPECT_TRUE(operador.mostrados().empty());
}

TEST_F(Sentencias, EsquemaYColumnasNuevas) {
    EXPECT_TRUE(base.ExisteTablaDB(QStringLiteral(" ta_usuarios ")));
    EXPECT_FALSE(base.ExisteTablaDB(QStringLiteral("NoExiste")));
    EXPECT_TRUE(base.ExisteCampoDB(QStringLiteral("Clientes"), QStringLiteral("nombre")));
    EXPECT_FALSE(base.ExisteCampoDB(QStringLiteral("Clientes"), QStringLiteral("P_Zona")));

    EXPECT_TRUE(
        base.VerCampoDB("Clientes", "P_Zona", true, "nvarchar(20)", true, QStringLiteral("'X'")));
    EXPECT_TRUE(base.ExisteCampoDB(QStringLiteral("Clientes"), QStringLiteral("P_Zona")));
    prueba::ejecutar(prueba::kBase, {"INSERT INTO Clientes (Codigo) VALUES ('C3')"});
    EXPECT_EQ(
        prueba::valor(prueba::kBase, "SELECT P_Zona FROM Clientes WHERE Codigo = 'C3'").toString(),
        QStringLiteral("X"));
    // Asking again changes nothing; a missing table adds nothing and leaves the server's message.
    EXPECT_TRUE(base.VerCampoDB("Clientes", "P_Zona", true, "int", true));
    base.AddField("NoExiste", "P_X", "int", true);
    EXPECT_GT(base.gCnn->errors().Count(), 0);
    EXPECT_FALSE(base.ExisteTablaDB(QStringLiteral("NoExiste")));
    EXPECT_TRUE(operador.mostrados().empty());
}

TEST_F(Sentencias, LoteDeOracleSentenciaPorSentencia) {
    QString lote = QStringLiteral(
        "SET NOCOUNT ON\r\nBEGIN TRANSACTION\r\nINSERT INTO Clientes (Codigo, Nombre) VALUES "
        "('O1', 'a')\r\nGO\r\nUPDATE Clientes SET Nombre = 'b' WHERE Codigo = 'O1'\r\n"
        "COMMIT TRANSACTION\r\n");
    long filas = 0;
    db::PruebaDB_Dll::lote(base, lote, filas);
    EXPECT_EQ(filas, 2);
    EXPECT_TRUE(lote.isEmpty());  // the batch is consumed
    EXPECT_EQ(clientes("Codigo = 'O1' AND Nombre = 'b'"), 1);

    QString deshecho =
        QStringLiteral("BEGIN TRANS INSERT INTO Clientes (Codigo) VALUES ('O2') ROLLBACK TRANS");
    db::PruebaDB_Dll::lote(base, deshecho, filas);
    EXPECT_EQ(clientes("Codigo = 'O2'"), 0);
}

}  // namespace
