// A batch with several results through ADO: NextRecordset walks them, and a
// tool reads the whole outcome, errors included, without an exception.
#include "BasePorPrueba.h"

#include "ado/Constantes.h"
#include "ado/Proveedor.h"

namespace {

using namespace pruebas;

class Lote : public ConBase {};

TEST_F(Lote, NextRecordsetRecorreLosResultadosDelLote) {
    ejecutar(QStringLiteral("CREATE TABLE T (c int)"));
    auto rs = cn.Execute(
        QStringLiteral("SELECT 1 AS a\nPRINT 'hola'\nINSERT INTO T VALUES (5)\nSELECT c, 2 AS d FROM T"));
    ASSERT_EQ(rs->State(), ado::adStateOpen);
    EXPECT_EQ(rs->fields()[0].Value().toInt(), 1);
    ASSERT_EQ(cn.errors().Count(), 1);  // PRINT: information, not a failure
    EXPECT_EQ(cn.errors().primerError(), nullptr);

    long afectadas = -9;
    auto cuenta = rs->NextRecordset(&afectadas);
    EXPECT_EQ(rs->State(), ado::adStateClosed);
    ASSERT_TRUE(cuenta);
    EXPECT_EQ(cuenta->State(), ado::adStateClosed);
    EXPECT_EQ(afectadas, 1);

    auto segundo = cuenta->NextRecordset(&afectadas);
    ASSERT_TRUE(segundo);
    ASSERT_EQ(segundo->State(), ado::adStateOpen);
    EXPECT_EQ(segundo->fields().Count(), 2);
    EXPECT_EQ(segundo->fields()[0].Value().toInt(), 5);
    EXPECT_EQ(afectadas, -1);

    EXPECT_EQ(segundo->NextRecordset(), nullptr);

    // A recordset that belongs to no batch has nothing after it; once closed, ADO refuses.
    ado::Recordset suelto;
    EXPECT_EQ(errorDe([&] { suelto.NextRecordset(); }).number(), ado::adErrObjectClosed);
}

TEST_F(Lote, UnaHerramientaLeeTodoElLoteAunqueFalle) {
    const auto partes = cn.ejecutarLote(
        QStringLiteral("SELECT 1 AS a\nRAISERROR('malo', 16, 1)\nSELECT 2 AS b"));
    ASSERT_EQ(partes.size(), 3u);
    EXPECT_EQ(partes[0].tipo, ado::ParteLote::Tipo::Filas);
    EXPECT_EQ(partes[1].tipo, ado::ParteLote::Tipo::Mensaje);
    EXPECT_TRUE(ado::esError(partes[1].mensaje));
    EXPECT_EQ(partes[1].mensaje.Linea, 2);
    ASSERT_EQ(partes[2].tipo, ado::ParteLote::Tipo::Filas);
    EXPECT_EQ(partes[2].filas->rows[0][0].toInt(), 2);
    ASSERT_NE(cn.errors().primerError(), nullptr);
    EXPECT_EQ(cn.errors().primerError()->Description, QStringLiteral("malo"));

    // Execute keeps raising on the same batch, as ADO does.
    EXPECT_EQ(errorDe([&] {
                  cn.Execute(QStringLiteral("SELECT 1 AS a\nRAISERROR('malo', 16, 1)"));
              }).nativeError(),
              50000);
}

TEST(EsError, SoloLosErroresSonFallos) {
    struct Caso {
        ado::Error e;
        bool error;
    } casos[] = {
        {ado::Error{0, QStringLiteral("PRINT"), 0, QStringLiteral("01000"), {}, 0, 1}, false},
        {ado::Error{0, QStringLiteral("aviso"), 50000, QStringLiteral("01000"), {}, 10, 1}, false},
        {ado::Error{0, QStringLiteral("grave"), 50000, QStringLiteral("42000"), {}, 11, 1}, true},
        // The error a provider raised carries ADO's number, whatever its severity says.
        {ado::Error{ado::kProviderFailure, QStringLiteral("sin servidor"), 0, {}, {}, 0, 1}, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.e.Description.toStdString());
        EXPECT_EQ(ado::esError(c.e), c.error);
    }
}

}  // namespace
