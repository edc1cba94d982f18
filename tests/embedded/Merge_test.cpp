// MERGE with SQL Server's outcome: the rows each clause writes, one count,
// one OUTPUT result set, its errors, and nothing left half-done.
#include "Fixture.h"

namespace prueba {
namespace {

using Filas = std::vector<std::vector<QVariant>>;

class Merge : public ServidorLocal {
  protected:
    void SetUp() override {
        ServidorLocal::SetUp();
        ok(QStringLiteral(
            "CREATE TABLE Stock (id int PRIMARY KEY, nombre nvarchar(10) NOT NULL, "
            "cant int NOT NULL CHECK (cant >= 0))\n"
            "CREATE TABLE Novedad (id int, nombre nvarchar(10), cant int)\n"
            "INSERT Stock VALUES (1, 'uno', 10), (2, 'dos', 20), (3, 'tres', 30)\n"
            "INSERT Novedad VALUES (2, 'DOS', 5), (4, 'cuatro', 40), (3, 'tres', 0)"));
    }

    Filas stock() {
        return filas(QStringLiteral("SELECT id, nombre, cant FROM Stock ORDER BY id"));
    }
};

struct CasoMerge {
    const char* sql;
    long afectadas;
    Filas stock;  // after the statement
};

TEST_F(Merge, CadaClausulaEscribeSusFilasYCuentaElTotal) {
    const QString a = QStringLiteral("uno"), b = QStringLiteral("dos"), c = QStringLiteral("tres");
    const CasoMerge casos[] = {
        // Matched rows updated, the others inserted.
        {"MERGE Stock AS t USING Novedad AS s ON t.id = s.id "
         "WHEN MATCHED THEN UPDATE SET cant = t.cant + s.cant, t.nombre = s.nombre "
         "WHEN NOT MATCHED THEN INSERT (id, nombre, cant) VALUES (s.id, s.nombre, s.cant);",
         3,
         {{1, a, 10}, {2, "DOS", 25}, {3, c, 30}, {4, "cuatro", 40}}},
        // The first clause whose AND holds acts; a source row no clause takes is left alone.
        {"MERGE INTO Stock t USING Novedad s ON t.id = s.id "
         "WHEN MATCHED AND s.cant = 0 THEN DELETE "
         "WHEN MATCHED THEN UPDATE SET cant += s.cant;",
         2,
         {{1, a, 10}, {2, b, 25}}},
        // Target rows no source row matches: BY SOURCE, with its own condition.
        {"MERGE Stock USING Novedad ON Stock.id = Novedad.id "
         "WHEN NOT MATCHED BY SOURCE AND Stock.cant > 5 THEN UPDATE SET cant = 0 "
         "WHEN NOT MATCHED BY TARGET AND Novedad.cant > 100 THEN INSERT VALUES (9, 'x', 9);",
         1,
         {{1, a, 0}, {2, b, 20}, {3, c, 30}}},
        {"MERGE Stock t USING Novedad s ON t.id = s.id WHEN NOT MATCHED BY SOURCE THEN DELETE;",
         1,
         {{2, b, 20}, {3, c, 30}}},
        // A derived table, a VALUES list and a common table expression as the source.
        {"MERGE Stock t USING (SELECT id, SUM(cant) AS cant FROM Novedad GROUP BY id) AS s "
         "ON t.id = s.id WHEN MATCHED THEN UPDATE SET cant = s.cant;",
         2,
         {{1, a, 10}, {2, b, 5}, {3, c, 0}}},
        {"MERGE Stock t USING (VALUES (1, N'UNO', 1), (7, N'siete', 7)) AS s (id, nombre, cant) "
         "ON t.id = s.id WHEN MATCHED THEN UPDATE SET nombre = s.nombre "
         "WHEN NOT MATCHED THEN INSERT (id, nombre, cant) VALUES (s.id, s.nombre, s.cant);",
         2,
         {{1, "UNO", 10}, {2, b, 20}, {3, c, 30}, {7, "siete", 7}}},
        {"MERGE Stock t USING (SELECT id, cant * 2 FROM Novedad) AS s (clave, doble) "
         "ON t.id = s.clave WHEN MATCHED THEN UPDATE SET cant = s.doble;",
         2,
         {{1, a, 10}, {2, b, 10}, {3, c, 0}}},
        {"WITH s AS (SELECT id, cant FROM Novedad WHERE cant > 0) "
         "MERGE Stock t USING s ON t.id = s.id WHEN MATCHED THEN DELETE;",
         1,
         {{1, a, 10}, {3, c, 30}}},
        // The source is read before anything is written, even when it is the target.
        {"MERGE Stock t USING (SELECT id + 1 AS id, cant FROM Stock) s ON t.id = s.id "
         "WHEN MATCHED THEN UPDATE SET cant = s.cant "
         "WHEN NOT MATCHED THEN INSERT (id, nombre, cant) VALUES (s.id, 'nuevo', s.cant);",
         3,
         {{1, a, 10}, {2, b, 10}, {3, c, 20}, {4, "nuevo", 30}}},
    };
    for (const CasoMerge& caso : casos) {
        SCOPED_TRACE(caso.sql);
        SetUp();
        const auto r = ok(QString::fromUtf8(caso.sql) + QStringLiteral("\nSELECT @@ROWCOUNT"));
        EXPECT_EQ(r.recordsAffected, caso.afectadas);
        ASSERT_TRUE(r.filas);
        EXPECT_EQ(r.filas->rows, (Filas{{QVariant::fromValue(caso.afectadas)}}));
        EXPECT_EQ(stock(), caso.stock);
    }
}

TEST_F(Merge, RowcountYSalidaConAccion) {
    const auto r = ok(QStringLiteral(
        "MERGE Stock AS t USING Novedad AS s ON t.id = s.id "
        "WHEN MATCHED AND s.cant = 0 THEN DELETE "
        "WHEN MATCHED THEN UPDATE SET cant = s.cant "
        "WHEN NOT MATCHED THEN INSERT (id, nombre, cant) VALUES (s.id, s.nombre, s.cant) "
        "OUTPUT $action, inserted.id, deleted.cant AS antes, inserted.cant;\n"
        "SELECT @@ROWCOUNT"));
    ASSERT_TRUE(r.filas);
    ASSERT_EQ(r.filas->columns.size(), 4U);
    EXPECT_EQ(r.filas->columns[0].name, QStringLiteral("$action"));
    EXPECT_EQ(r.filas->columns[2].name, QStringLiteral("antes"));
    Filas salida = r.filas->rows;
    std::sort(salida.begin(), salida.end(),
              [](const auto& x, const auto& y) { return x[0].toString() < y[0].toString(); });
    const Filas esperadas = {{"DELETE", QVariant(), 30, QVariant()},
                             {"INSERT", 4, QVariant(), 40},
                             {"UPDATE", 2, 20, 5}};
    EXPECT_EQ(salida, esperadas);
}

TEST_F(Merge, SalidaIntoUnaTabla) {
    ok(QStringLiteral("CREATE TABLE Registro (accion nvarchar(10), id int)"));
    const auto r = ok(QStringLiteral(
        "MERGE Stock t USING Novedad s ON t.id = s.id WHEN NOT MATCHED THEN "
        "INSERT VALUES (s.id, s.nombre, s.cant) OUTPUT $action, inserted.id INTO Registro;"));
    EXPECT_FALSE(r.filas);
    EXPECT_EQ(r.recordsAffected, 1);
    EXPECT_EQ(filas(QStringLiteral("SELECT accion, id FROM Registro")), (Filas{{"INSERT", 4}}));
}

TEST_F(Merge, ErroresSinEscribirNada) {
    struct Caso {
        const char* sql;
        long nativo;
    };
    const Caso casos[] = {
        {"MERGE Stock t USING Novedad s ON t.id = s.id WHEN MATCHED THEN DELETE", 10713},
        {"MERGE Stock t USING Novedad s ON t.id = s.id WHEN MATCHED THEN DELETE SELECT 1;", 10713},
        // The insert breaks the check after the update was made: both are undone.
        {"MERGE Stock t USING Novedad s ON t.id = s.id WHEN MATCHED THEN UPDATE SET cant = "
         "t.cant + 1 WHEN NOT MATCHED THEN INSERT VALUES (s.id, s.nombre, -1);",
         547},
        {"MERGE Stock t USING Novedad s ON t.id = s.id WHEN NOT MATCHED THEN "
         "INSERT VALUES (1, s.nombre, s.cant);",
         2627},
        {"MERGE Stock t USING Novedad s ON t.id = s.id WHEN MATCHED THEN UPDATE SET cant = 1 "
         "WHEN MATCHED THEN UPDATE SET cant = 2;",
         10714},
        {"MERGE Stock t USING Novedad s ON t.id = s.id WHEN NOT MATCHED BY SOURCE THEN "
         "UPDATE SET cant = s.cant;",
         4104},
        {"MERGE Stock t USING Novedad s ON t.id = s.id WHEN MATCHED THEN INSERT VALUES (1, 'a', "
         "1);",
         156},
        {"MERGE VStock t USING Novedad s ON t.id = s.id WHEN MATCHED THEN DELETE;", 50000},
        // A target row matched by two source rows (the second one stays in Novedad).
        {"INSERT Novedad VALUES (2, 'otra', 1);\n"
         "MERGE Stock t USING Novedad s ON t.id = s.id "
         "WHEN MATCHED THEN UPDATE SET cant = s.cant WHEN NOT MATCHED THEN INSERT "
         "VALUES (s.id, s.nombre, s.cant);",
         8672},
    };
    ok(QStringLiteral("CREATE VIEW VStock AS SELECT * FROM Stock"));
    const Filas antes = stock();
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.sql);
        EXPECT_EQ(falla(QString::fromUtf8(caso.sql)).NativeError, caso.nativo);
        EXPECT_EQ(stock(), antes);
    }
    // Inside a transaction the failed MERGE is undone alone.
    ok(QStringLiteral("BEGIN TRAN; UPDATE Stock SET cant = 11 WHERE id = 1"));
    falla(
        QStringLiteral("MERGE Stock t USING Novedad s ON t.id = s.id WHEN MATCHED THEN UPDATE "
                       "SET cant = -1;"));
    EXPECT_EQ(valor(QStringLiteral("SELECT @@TRANCOUNT")), 1);
    ok(QStringLiteral("COMMIT"));
    EXPECT_EQ(valor(QStringLiteral("SELECT SUM(cant) FROM Stock")), 61);
}

TEST_F(Merge, DisparaLosDesencadenadoresDeCadaAccion) {
    ok(QStringLiteral("CREATE TABLE Traza (evento nvarchar(10), filas int)"));
    for (const char* verbo : {"INSERT", "UPDATE", "DELETE"}) {
        ok(QStringLiteral("CREATE TRIGGER tr_%1 ON Stock AFTER %1 AS INSERT Traza SELECT "
                          "'%1', (SELECT COUNT(*) FROM inserted) + (SELECT COUNT(*) FROM deleted)")
               .arg(QLatin1String(verbo)));
    }
    // An action named in the MERGE sets off its triggers, with no rows too; DELETE is not named.
    ok(
        QStringLiteral("MERGE Stock t USING Novedad s ON t.id = s.id "
                       "WHEN MATCHED AND s.cant > 100 THEN UPDATE SET cant = 0 "
                       "WHEN NOT MATCHED THEN INSERT VALUES (s.id, s.nombre, s.cant);"));
    EXPECT_EQ(filas(QStringLiteral("SELECT evento, filas FROM Traza ORDER BY evento")),
              (Filas{{"INSERT", 1}, {"UPDATE", 0}}));
}

}  // namespace
}  // namespace prueba
