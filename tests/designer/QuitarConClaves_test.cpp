// Removing a custom column on the demo server from tables that foreign keys
// tie together: a referenced table is refused before anything runs, a table
// holding a key gets it back after the rebuild.
#include "tests/designer/ConDemo.h"

using prueba::ConDemo;

namespace {

class QuitarConClaves : public ConDemo {
  protected:
    void TearDown() override {
        ejecutar(QStringLiteral("IF OBJECT_ID('VIAJES') IS NOT NULL DROP TABLE VIAJES"));
        ConDemo::TearDown();
    }

    void confirmar() {
        operador.responder(ui::kYes);
        operador.responderTexto(QStringLiteral("KXPT@"));
    }

    QString chofer() { return uno("SELECT MIN(Codigo) FROM MA_CHOFERES"); }

    QString crearViajes(const QString& extra = {}) {
        return ejecutar(QStringLiteral("CREATE TABLE VIAJES (Numero int NOT NULL CONSTRAINT "
                                       "PK_VIAJES PRIMARY KEY, Chofer nvarchar(10) NULL CONSTRAINT "
                                       "FK_VIAJES_MA_CHOFERES REFERENCES MA_CHOFERES (Codigo)") +
                        extra + QStringLiteral(")"));
    }
};

TEST_F(QuitarConClaves, AReferencedTableIsRefusedBeforeAnythingRuns) {
    ASSERT_TRUE(agregar("MA_CHOFERES", "Reparto", "nvarchar", "12"));
    ASSERT_EQ(crearViajes(), "");
    const QString columnas = uno("SELECT COUNT(*) FROM INFORMATION_SCHEMA.COLUMNS WHERE "
                                 "TABLE_NAME = 'MA_CHOFERES'");
    d->seleccionarTabla("MA_CHOFERES");
    d->seleccionarCampo(indiceDe("P_Reparto"));
    confirmar();
    const std::size_t vistos = operador.mostrados().size();
    EXPECT_FALSE(d->BorrarCampo());
    ASSERT_GT(operador.mostrados().size(), vistos);
    EXPECT_TRUE(operador.mostrados().at(vistos).prompt.contains("FK_VIAJES_MA_CHOFERES"));
    EXPECT_EQ(uno("SELECT COUNT(*) FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = "
                  "'MA_CHOFERES'"),
              columnas);
    EXPECT_TRUE(ejecutar("INSERT INTO VIAJES VALUES (1, 'NADIE')").contains("FOREIGN KEY"));
}

TEST_F(QuitarConClaves, ATableHoldingAKeyKeepsItAfterTheRebuild) {
    ASSERT_EQ(crearViajes(QStringLiteral(", P_Nota nvarchar(20) NULL")), "");
    ASSERT_EQ(ejecutar("INSERT INTO VIAJES VALUES (1, '" + chofer() + "', 'x')"), "");
    d->seleccionarTabla("VIAJES");
    d->seleccionarCampo(indiceDe("P_Nota"));
    confirmar();
    EXPECT_TRUE(d->BorrarCampo());
    EXPECT_EQ(filas("SELECT * FROM VIAJES"), QStringList{"1|" + chofer()});
    EXPECT_EQ(uno("SELECT COUNT(*) FROM sysobjects WHERE name = 'FK_VIAJES_MA_CHOFERES'"), "1");
    EXPECT_TRUE(ejecutar("INSERT INTO VIAJES VALUES (2, 'NADIE')").contains("FOREIGN KEY"));
    EXPECT_TRUE(ejecutar("DELETE FROM MA_CHOFERES WHERE Codigo = '" + chofer() + "'")
                    .contains("REFERENCE"));
}

}  // namespace
