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

using Filas = std::vector<std::vector<QVariant>>;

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

TEST_F(FormasDml, OutputDevuelveLasFilasEscritasComoConjuntoDeResultados) {
    const struct {
        const char* sql;
        QStringList columnas;
        Filas filas;
    } casos[] = {
        {"INSERT Pedido (cliente) OUTPUT inserted.id, inserted.cliente AS quien VALUES ('rosa'), "
         "('juan')",
         {"id", "quien"},
         {{4, QStringLiteral("rosa")}, {5, QStringLiteral("juan")}}},
        {"UPDATE Pedido SET total = total + 5 OUTPUT deleted.total AS antes, inserted.total, "
         "inserted.total - deleted.total diferencia WHERE id = 2",
         {"antes", "total", "diferencia"},
         {{0.0, 5.0, 5.0}}},
        {"UPDATE p SET total = l.importe OUTPUT inserted.id, inserted.total FROM Pedido p JOIN "
         "Linea l ON l.pedido_id = p.id WHERE l.marca = 2",
         {"id", "total"},
         {{1, 15.0}}},
        {"DELETE FROM Pedido OUTPUT deleted.* WHERE cliente = 'eva'",
         {"id", "cliente", "total"},
         {{3, QStringLiteral("eva"), 0.0}}},
    };
    for (const auto& c : casos) {
        const auto r = ok(QString::fromUtf8(c.sql));
        ASSERT_TRUE(r.filas) << c.sql;
        QStringList columnas;
        for (const auto& col : r.filas->columns) {
            columnas << col.name;
        }
        EXPECT_EQ(columnas, c.columnas) << c.sql;
        EXPECT_EQ(r.filas->rows, c.filas) << c.sql;
    }
}

TEST_F(FormasDml, OutputIntoGuardaLasFilasEnUnaTablaOVariable) {
    ok(QStringLiteral("CREATE TABLE Bitacora (pedido int, importe money)"));
    const auto r = ok(QStringLiteral(
        "DECLARE @t TABLE (id int, cliente nvarchar(20))\n"
        "UPDATE Pedido SET total = 1 OUTPUT inserted.id, 1 INTO Bitacora WHERE id < 3\n"
        "DELETE Pedido OUTPUT deleted.id, deleted.cliente INTO @t (id, cliente) WHERE id = 3\n"
        "SELECT id, cliente FROM @t"));
    ASSERT_TRUE(r.filas);
    EXPECT_EQ(r.filas->rows, (Filas{{3, QStringLiteral("eva")}}));
    EXPECT_EQ(filas(QStringLiteral("SELECT pedido, importe FROM Bitacora ORDER BY pedido")),
              (Filas{{1, 1.0}, {2, 1.0}}));
    // A failing statement writes nothing and leaves no rows behind for the next.
    EXPECT_EQ(falla(QStringLiteral("INSERT Pedido (cliente) OUTPUT inserted.id INTO Bitacora "
                                   "VALUES (NULL)"))
                  .NativeError,
              515);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Bitacora")), 2);
    EXPECT_EQ(falla(QStringLiteral("DELETE Pedido OUTPUT deleted.nada")).NativeError, 207);
}

TEST_F(FormasDml, InsertExecGuardaLasFilasDelProcedimiento) {
    ok(
        QStringLiteral("CREATE PROCEDURE Grandes @min money AS SELECT pedido_id, importe FROM "
                       "Linea WHERE importe >= @min ORDER BY importe"));
    ok(QStringLiteral("CREATE TABLE #r (id int IDENTITY(1,1), pedido int, importe money)"));
    const auto r =
        ok(QStringLiteral("INSERT INTO #r (pedido, importe) EXEC Grandes 8\n"
                          "INSERT #r EXEC('SELECT 9, 99')"));
    EXPECT_EQ(r.recordsAffected, 3);
    EXPECT_FALSE(r.filas);  // the procedure's rows went to the table
    EXPECT_EQ(filas(QStringLiteral("SELECT id, pedido, importe FROM #r ORDER BY id")),
              (Filas{{1, 1, 10.0}, {2, 1, 15.0}, {3, 9, 99.0}}));
    EXPECT_EQ(falla(QStringLiteral("INSERT #r (pedido) EXEC Grandes 0")).NativeError, 213);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM #r")), 3);
}

}  // namespace
}  // namespace prueba
