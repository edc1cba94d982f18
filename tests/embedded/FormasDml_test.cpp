// UPDATE and DELETE over joins, OUTPUT, MERGE and INSERT ... EXEC, each with
// SQL Server's rows and counts.
#include "Fixture.h"

namespace prueba {
namespace {

class FormasDml : public ServidorLocal {
  protected:
    void SetUp() override {
        ServidorLocal::SetUp();
        ok(QStringLiteral(
            "CREATE TABLE Pedido (id int IDENTITY(1,1) PRIMARY KEY, cliente nvarchar(20) NOT NULL, "
            "total money NULL)\n"
            "CREATE TABLE Linea (pedido_id int NOT NULL, importe money NOT NULL, marca int NULL)\n"
            "INSERT Pedido (cliente, total) VALUES ('ana', 0), ('luis', 0), ('eva', 0)\n"
            "INSERT Linea VALUES (1, 10, 1), (1, 15, 2), (2, 7, 1)"));
    }

    // Each pedido's total, by id.
    std::vector<QVariant> totales() {
        std::vector<QVariant> out;
        for (const auto& f : filas(QStringLiteral("SELECT total FROM Pedido ORDER BY id"))) {
            out.push_back(f[0]);
        }
        return out;
    }
};

struct CasoCambio {
    const char* sql;
    long afectadas;
    std::vector<QVariant> totales;  // after the statement
};

TEST_F(FormasDml, UpdateConFromCambiaCadaFilaDelDestinoUnaVez) {
    const QVariant cero = 0.0;
    const CasoCambio casos[] = {
        // The target named by its table, by its alias, or joined implicitly.
        {"UPDATE Pedido SET total = l.importe FROM Pedido JOIN Linea l ON l.pedido_id = Pedido.id "
         "WHERE l.marca = 1",
         2,
         {10.0, 7.0, cero}},
        {"UPDATE p SET p.total = l.importe * 2 FROM Linea AS l INNER JOIN Pedido p ON "
         "l.pedido_id = p.id WHERE p.cliente = 'luis'",
         1,
         {cero, 14.0, cero}},
        {"UPDATE Pedido SET total = importe FROM Linea WHERE Linea.pedido_id = Pedido.id AND "
         "marca = 1",
         2,
         {10.0, 7.0, cero}},
        // A row reached by two lines is counted and changed once.
        {"UPDATE p SET total = 1 FROM Pedido p JOIN Linea l ON l.pedido_id = p.id",
         2,
         {1.0, 1.0, cero}},
        // An outer join reaches the rows without a match too.
        {"UPDATE p SET total = ISNULL(l.importe, -1) FROM Pedido p LEFT JOIN Linea l ON "
         "l.pedido_id = p.id AND l.marca = 1",
         3,
         {10.0, 7.0, -1.0}},
        // Values convert to the column's type as SET's do.
        {"UPDATE p SET total = '2.5' FROM Pedido p WHERE p.id = 3", 1, {cero, cero, 2.5}},
    };
    for (const CasoCambio& c : casos) {
        ok(QStringLiteral("UPDATE Pedido SET total = 0"));
        EXPECT_EQ(ok(QString::fromUtf8(c.sql)).recordsAffected, c.afectadas) << c.sql;
        EXPECT_EQ(totales(), c.totales) << c.sql;
    }
}

TEST_F(FormasDml, UpdateConFromRespetaLosErroresDeSet) {
    EXPECT_EQ(falla(QStringLiteral("UPDATE p SET total = 'x' FROM Pedido p JOIN Linea l ON "
                                   "l.pedido_id = p.id"))
                  .NativeError,
              235);
    EXPECT_EQ(falla(QStringLiteral("UPDATE p SET cliente = NULL FROM Pedido p JOIN Linea l ON "
                                   "l.pedido_id = p.id"))
                  .NativeError,
              515);
    EXPECT_EQ(totales(), (std::vector<QVariant>{0.0, 0.0, 0.0}));
}

TEST_F(FormasDml, DeleteConFromBorraLasFilasDelDestinoQueAlcanzaLaUnion) {
    const struct {
        const char* sql;
        long afectadas;
        std::vector<QVariant> quedan;  // ids left in Pedido
    } casos[] = {
        {"DELETE p FROM Pedido p JOIN Linea l ON l.pedido_id = p.id WHERE l.importe > 12",
         1,
         {2, 3}},
        {"DELETE FROM Pedido FROM Pedido INNER JOIN Linea ON Linea.pedido_id = Pedido.id", 2, {3}},
        {"DELETE Pedido FROM Linea WHERE Linea.pedido_id = Pedido.id AND Linea.marca = 2",
         1,
         {2, 3}},
        {"DELETE p FROM Pedido AS p LEFT JOIN Linea l ON l.pedido_id = p.id WHERE l.pedido_id IS "
         "NULL",
         1,
         {1, 2}},
    };
    for (const auto& c : casos) {
        ok(
            QStringLiteral("DELETE FROM Pedido; SET IDENTITY_INSERT Pedido ON; INSERT Pedido (id, "
                           "cliente) VALUES (1, 'ana'), (2, 'luis'), (3, 'eva'); "
                           "SET IDENTITY_INSERT Pedido OFF"));
        EXPECT_EQ(ok(QString::fromUtf8(c.sql)).recordsAffected, c.afectadas) << c.sql;
        std::vector<QVariant> quedan;
        for (const auto& f : filas(QStringLiteral("SELECT id FROM Pedido ORDER BY id"))) {
            quedan.push_back(f[0]);
        }
        EXPECT_EQ(quedan, c.quedan) << c.sql;
    }
}

TEST_F(FormasDml, UpdateYDeleteConFromSobreTablasTemporales) {
    ok(QStringLiteral("CREATE TABLE #t (k int, v int); INSERT #t VALUES (1, 0), (2, 0)"));
    ok(
        QStringLiteral("UPDATE x SET v = l.importe FROM #t x JOIN Linea l ON l.pedido_id = x.k "
                       "AND l.marca = 1"));
    EXPECT_EQ(filas(QStringLiteral("SELECT v FROM #t ORDER BY k")),
              (std::vector<std::vector<QVariant>>{{10}, {7}}));
    EXPECT_EQ(ok(QStringLiteral("DELETE x FROM #t x WHERE x.v > 8")).recordsAffected, 1);
}

}  // namespace
}  // namespace prueba
