// The provider under ADO's Connection and Recordset, as the rest of the program
// uses it: errors in Errors(), write-through of AddNew/Update, a lost link.
#include "ado/Connection.h"
#include "ado/Constantes.h"
#include "ado/Recordset.h"
#include "ado/odbc/Odbc.h"
#include "platform/RunError.h"
#include "tests/odbc/Impresion.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

class ConexionAdoOdbc : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        cn_.adoptar(ado::odbc::abrirCadenaOdbc(
            QStringLiteral("Driver=SQLite3;Database=%1").arg(dir_.filePath("ado.db"))));
        cn_.Execute(
            QStringLiteral("CREATE TABLE TA_CONFIGURACION (id INTEGER PRIMARY KEY, "
                           "Clave nvarchar(40), Valor nvarchar(200))"));
        cn_.Execute(
            QStringLiteral("INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('A', 'uno')"));
    }

    long numeroDe(const std::function<void()>& f) {
        try {
            f();
        } catch (const platform::RunError& e) {
            return e.number();
        }
        ADD_FAILURE() << "no error";
        return 0;
    }

    QTemporaryDir dir_{testenv::temp() + QStringLiteral("/adoXXXXXX")};
    ado::Connection cn_;
};

TEST_F(ConexionAdoOdbc, LosErroresLlenanErrors) {
    EXPECT_EQ(numeroDe([&] { cn_.Execute(QStringLiteral("SELECT * FROM NOHAY")); }),
              ado::kErrorsInCommand);
    ASSERT_EQ(cn_.errors().Count(), 1);
    EXPECT_EQ(cn_.errors().Item(0).SQLState, QStringLiteral("HY000"));
    EXPECT_TRUE(cn_.errors().Item(0).Description.startsWith(QStringLiteral("no such table")));
}

TEST_F(ConexionAdoOdbc, AddNewYUpdateEscribenEnLaTabla) {
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM TA_CONFIGURACION WHERE Clave = 'A'"), cn_,
            ado::adOpenDynamic, ado::adLockOptimistic);
    ASSERT_FALSE(rs.EOF_());
    rs[QStringLiteral("Valor")] = QVariant(QStringLiteral("Ñandú"));
    rs.Update();
    rs.AddNew();
    rs[QStringLiteral("Clave")] = QVariant(QStringLiteral("B"));
    rs[QStringLiteral("Valor")] = QVariant(QStringLiteral("dos"));
    rs.Update();
    EXPECT_EQ(rs[QStringLiteral("id")].Value().toInt(), 2);  // the key the database gave it
    rs.Close();

    auto leido =
        cn_.Execute(QStringLiteral("SELECT Clave, Valor FROM TA_CONFIGURACION ORDER BY id"));
    EXPECT_EQ(leido->fields()[1].Value().toString(), QStringLiteral("Ñandú"));
    leido->MoveNext();
    EXPECT_EQ(leido->fields()[0].Value().toString(), QStringLiteral("B"));
}

// Each edit moves the row's locator along: a table without a key finds its rows
// by every column, and a changed key is the row's new key.
TEST_F(ConexionAdoOdbc, LaMismaFilaSeEditaDosVecesAunqueCambieLoQueLaLocaliza) {
    cn_.Execute(QStringLiteral("CREATE TABLE notas (texto nvarchar(20), n int)"));
    cn_.Execute(QStringLiteral("INSERT INTO notas VALUES ('a', 1)"));
    cn_.Execute(QStringLiteral("INSERT INTO notas VALUES ('b', 1)"));
    ado::Recordset sinClave;
    sinClave.Open(QStringLiteral("SELECT * FROM notas WHERE texto = 'a'"), cn_, ado::adOpenDynamic,
                  ado::adLockOptimistic);
    sinClave[QStringLiteral("n")] = QVariant(2);
    sinClave.Update();
    sinClave[QStringLiteral("texto")] = QVariant(QStringLiteral("c"));
    sinClave.Update();
    sinClave[QStringLiteral("n")] = QVariant(3);
    sinClave.Update();
    sinClave.Close();
    auto notas = cn_.Execute(QStringLiteral("SELECT texto, n FROM notas ORDER BY texto"));
    EXPECT_EQ(notas->fields()[0].Value().toString(), QStringLiteral("b"));
    EXPECT_EQ(notas->fields()[1].Value().toInt(), 1);
    notas->MoveNext();
    EXPECT_EQ(notas->fields()[0].Value().toString(), QStringLiteral("c"));
    EXPECT_EQ(notas->fields()[1].Value().toInt(), 3);

    ado::Recordset porClave;
    porClave.Open(QStringLiteral("SELECT * FROM TA_CONFIGURACION"), cn_, ado::adOpenDynamic,
                  ado::adLockOptimistic);
    porClave[QStringLiteral("id")] = QVariant(7);
    porClave.Update();
    porClave[QStringLiteral("Valor")] = QVariant(QStringLiteral("siete"));
    porClave.Update();
    EXPECT_EQ(porClave[QStringLiteral("Valor")].Value().toString(), QStringLiteral("siete"));
    porClave.Close();
    auto leido = cn_.Execute(QStringLiteral("SELECT id, Valor FROM TA_CONFIGURACION"));
    EXPECT_EQ(leido->fields()[0].Value().toInt(), 7);
    EXPECT_EQ(leido->fields()[1].Value().toString(), QStringLiteral("siete"));
}

TEST_F(ConexionAdoOdbc, EnlacePerdidoEsElFalloDelProveedor) {
    ado::odbc::cortarEnlace(cn_.proveedor());
    ado::Recordset rs;
    EXPECT_EQ(numeroDe([&] { rs.Open(QStringLiteral("SELECT * FROM TA_CONFIGURACION"), cn_); }),
              ado::kProviderFailure);
    EXPECT_GE(cn_.errors().Count(), 1);
    EXPECT_FALSE(cn_.proveedor().vivo());
}

}  // namespace
