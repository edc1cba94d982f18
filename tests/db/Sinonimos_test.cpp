// The statement filters: restricted views for users who are not administrators.
#include "app/Globales.h"
#include "db/Sinonimos.h"
#include "db/Ajustes.h"
#include "db/DB_Dll.h"
#include "platform/Equipo.h"
#include "platform/Ini.h"

#include <gtest/gtest.h>

namespace {

class Sinonimos : public ::testing::Test {
  protected:
    void SetUp() override {
        db::gConfidencialidad = true;
        base.gEsAdmin = false;
    }
    void TearDown() override { db::gConfidencialidad = false; }
    db::DB_Dll base;
};

TEST_F(Sinonimos, RedireccionesDeUnUsuarioComun) {
    struct Caso {
        QString entrada;
        QString salida;
    };
    const Caso casos[] = {
        {"SELECT * FROM MA_CUENTAS WHERE A=1", "SELECT * FROM SS_MA_CUENTAS WHERE A=1"},
        {"SELECT * FROM @Admin_MA_CUENTAS WHERE A=1", "SELECT * FROM MA_CUENTAS WHERE A=1"},
        {"select ma_cuentas.x from (ma_cuentas left join V_TA_CAJAS on 1=1)",
         "select SS_MA_CUENTAS.x from (SS_MA_CUENTAS left join SS_V_TA_CAJAS on 1=1)"},
        {"SELECT {MA_CUENTAS.Codigo},MA_CUENTAS.Nombre FROM X",
         "SELECT {SS_MA_CUENTAS.Codigo},SS_MA_CUENTAS.Nombre FROM X"},
        // A name at the very end, with nothing after it, is left alone.
        {"SELECT * FROM MA_CUENTAS", "SELECT * FROM MA_CUENTAS"},
        {"SELECT * FROM AC_CUENTASDIARIO_CCOSTO WHERE 1=1",
         "SELECT * FROM SS_AC_CUENTAS_DIARIO_CCOSTO WHERE 1=1"},
        {"SELECT * FROM AC_CUENTASDIARIO WHERE 1=1", "SELECT * FROM SS_AC_CUENTASDIARIO WHERE 1=1"},
        {"SELECT * FROM MV_ASIENTOS WHERE 1=1", "SELECT * FROM SS_MV_ASIENTOS WHERE 1=1"},
        {"SELECT * FROM V_TA_DEPOSITO ,V_TA_FAMILIAS.x",
         "SELECT * FROM SS_V_TA_DEPOSITO ,SS_V_TA_FAMILIAS.x"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(base.SS_TSinonimos(c.entrada), c.salida) << c.entrada.toStdString();
    }
}

TEST_F(Sinonimos, AdministradorYConfidencialidadApagada) {
    base.gEsAdmin = true;
    EXPECT_EQ(base.SS_TSinonimos("SELECT * FROM MA_CUENTAS WHERE x=1 AND @admin_V_TA_CAJAS.a=1"),
              QStringLiteral("SELECT * FROM MA_CUENTAS WHERE x=1 AND V_TA_CAJAS.a=1"));
    base.gEsAdmin = false;
    db::gConfidencialidad = false;
    // With MV_ASIENTOS in the statement and confidentiality off, nothing is redirected.
    EXPECT_EQ(base.SS_TSinonimos("SELECT * FROM MV_ASIENTOS , MA_CUENTAS WHERE 1=1"),
              QStringLiteral("SELECT * FROM MV_ASIENTOS , MA_CUENTAS WHERE 1=1"));
    EXPECT_EQ(base.SS_TSinonimos("SELECT * FROM MA_CUENTAS WHERE 1=1"),
              QStringLiteral("SELECT * FROM SS_MA_CUENTAS WHERE 1=1"));
}

TEST_F(Sinonimos, ProgramasHermanosConfigurados) {
    platform::EscribirIni(db::ajustes::kArchivo, db::ajustes::kSeccion,
                          db::ajustes::kSinRestriccionDeposito,
                          QStringLiteral("OTRO, ") + platform::nombreEjecutable());
    EXPECT_EQ(base.SS_TSinonimos("SELECT * FROM V_TA_DEPOSITO , V_TA_FAMILIAS WHERE 1=1"),
              QStringLiteral("SELECT * FROM V_TA_DEPOSITO , SS_V_TA_FAMILIAS WHERE 1=1"));
}

TEST_F(Sinonimos, FiltroDeSentenciasEjecutadas) {
    // A rebuild (DROP and CREATE, no DELETE, no marker) goes through the synonyms.
    EXPECT_EQ(
        base.filtrarSentencia("DROP VIEW X CREATE VIEW X AS SELECT * FROM MA_CUENTAS WHERE 1=1"),
        QStringLiteral("DROP VIEW X CREATE VIEW X AS SELECT * FROM SS_MA_CUENTAS WHERE 1=1"));
    // Any other statement only loses its markers.
    EXPECT_EQ(base.filtrarSentencia("UPDATE @admin_Clientes SET A=1 FROM MA_CUENTAS WHERE 1=1"),
              QStringLiteral("UPDATE Clientes SET A=1 FROM MA_CUENTAS WHERE 1=1"));
    EXPECT_EQ(base.filtrarSentencia("DROP TABLE @Admin_X CREATE TABLE MA_CUENTAS (a int)"),
              QStringLiteral("DROP TABLE X CREATE TABLE MA_CUENTAS (a int)"));
}

}  // namespace
