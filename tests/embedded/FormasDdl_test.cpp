// Schema changes of upgrade scripts, each with SQL Server's outcome.
#include "Fixture.h"

namespace prueba {
namespace {

using Filas = std::vector<std::vector<QVariant>>;

class FormasDdl : public ServidorLocal {};

TEST_F(FormasDdl, UnIndiceFiltradoSoloMiraLasFilasDeSuCondicion) {
    ok(QStringLiteral(
        "CREATE TABLE Cliente (id int NOT NULL, nif nvarchar(12) NULL, baja bit NOT NULL)\n"
        "CREATE UNIQUE NONCLUSTERED INDEX UX_Cliente_Nif ON dbo.Cliente (nif ASC) "
        "WHERE ([nif] IS NOT NULL AND [baja]=(0)) WITH (PAD_INDEX = OFF) ON [PRIMARY]"));
    ok(
        QStringLiteral("INSERT Cliente VALUES (1, NULL, 0), (2, NULL, 0), (3, 'A1', 1), "
                       "(4, 'A1', 0)"));
    EXPECT_EQ(falla(QStringLiteral("INSERT Cliente VALUES (5, 'A1', 0)")).NativeError, 2601);
    EXPECT_EQ(filas(QStringLiteral("SELECT has_filter, is_unique FROM sys.indexes WHERE name = "
                                   "'UX_Cliente_Nif'")),
              (Filas{{1, 1}}));
    EXPECT_EQ(
        falla(QStringLiteral("CREATE INDEX IX_Cliente_Baja ON Cliente (baja) WHERE")).NativeError,
        102);
}

struct CasoDdl {
    const char* sql;
    long error;            // 0: runs
    const char* consulta;  // then answers with
    Filas filas;
};

TEST_F(FormasDdl, CambiosDeColumnasYRestriccionesComoEnSqlServer) {
    const QString tabla = QStringLiteral(
        "CREATE TABLE Art (id int NOT NULL CONSTRAINT PK_Art PRIMARY KEY, nombre nvarchar(10) "
        "NULL, precio nvarchar(10) NULL, stock int NULL CONSTRAINT DF_Art_stock DEFAULT (0), "
        "minimo int NULL CONSTRAINT CK_Art_minimo CHECK (minimo >= 0))\n"
        "CREATE INDEX IX_Art_nombre ON Art (nombre)\n"
        "INSERT Art (id, nombre, precio, minimo) VALUES (1, 'tornillos', '12', 1), (2, NULL, "
        "'x', NULL)");
    const CasoDdl casos[] = {
        // ALTER COLUMN: what the rows hold must fit, and nothing may depend on it.
        {"ALTER TABLE Art ALTER COLUMN nombre nvarchar(4) NULL", 5074, nullptr, {}},
        {"DROP INDEX IX_Art_nombre ON Art; ALTER TABLE Art ALTER COLUMN nombre nvarchar(4)",
         8152,
         nullptr,
         {}},
        {"ALTER TABLE Art ALTER COLUMN precio int", 245, nullptr, {}},
        {"DROP INDEX IX_Art_nombre ON Art; ALTER TABLE Art ALTER COLUMN nombre nvarchar(20) NOT "
         "NULL",
         515,
         nullptr,
         {}},
        {"ALTER TABLE Art ALTER COLUMN stock bigint", 5074, nullptr, {}},
        {"ALTER TABLE Art ALTER COLUMN minimo bigint", 5074, nullptr, {}},
        {"UPDATE Art SET precio = '3' WHERE id = 2; ALTER TABLE Art ALTER COLUMN precio "
         "decimal(6,2) NOT NULL",
         0,
         "SELECT precio FROM Art ORDER BY id",
         {{12.0}, {3.0}}},
        // DROP COLUMN waits for its default and checks.
        {"ALTER TABLE Art DROP COLUMN stock", 5074, nullptr, {}},
        {"ALTER TABLE Art DROP CONSTRAINT DF_Art_stock; ALTER TABLE Art DROP COLUMN stock",
         0,
         "SELECT COUNT(*) FROM sys.columns WHERE object_id = OBJECT_ID('Art')",
         {{4}}},
        {"ALTER TABLE Art DROP COLUMN minimo", 5074, nullptr, {}},
        {"ALTER TABLE Art DROP CONSTRAINT CK_Art_minimo, COLUMN minimo",
         0,
         "SELECT COUNT(*) FROM sys.check_constraints",
         {{0}}},
        // Several columns and constraints at once; WITH VALUES fills the old rows.
        {"ALTER TABLE Art ADD alta datetime NULL, activo bit NOT NULL CONSTRAINT DF_Art_activo "
         "DEFAULT (1), CONSTRAINT UQ_Art_nombre UNIQUE (nombre)",
         0,
         "SELECT activo FROM Art ORDER BY id",
         {{true}, {true}}},
        {"ALTER TABLE Art ADD zona nvarchar(2) NULL CONSTRAINT DF_Art_zona DEFAULT ('N') WITH "
         "VALUES",
         0,
         "SELECT zona FROM Art ORDER BY id",
         {{QStringLiteral("N")}, {QStringLiteral("N")}}},
        {"ALTER TABLE Art ADD zona nvarchar(2) NULL CONSTRAINT DF_Art_zona DEFAULT ('N')",
         0,
         "SELECT COUNT(zona) FROM Art",
         {{0}}},
        // Renames and guarded drops.
        {"EXEC sp_rename 'Art.nombre', 'titulo', 'COLUMN'; EXEC sp_rename N'Art.IX_Art_nombre', "
         "N'IX_Art_titulo', N'INDEX'",
         0,
         "SELECT c.name, i.name FROM sys.index_columns x JOIN sys.columns c ON c.object_id = "
         "x.object_id AND c.column_id = x.column_id JOIN sys.indexes i ON i.object_id = "
         "x.object_id AND i.index_id = x.index_id WHERE i.name LIKE 'IX%'",
         {{QStringLiteral("titulo"), QStringLiteral("IX_Art_titulo")}}},
        // A check follows its column's new name, so the table can be made again
        // from it (dropping another column rebuilds it) and still holds.
        {"EXEC sp_rename 'Art.minimo', 'tope', 'COLUMN'; ALTER TABLE Art DROP CONSTRAINT "
         "DF_Art_stock; ALTER TABLE Art DROP COLUMN stock",
         0,
         "SELECT COL_NAME(parent_object_id, parent_column_id), CASE WHEN definition LIKE "
         "'%[[]tope]%' AND definition NOT LIKE '%minimo%' THEN 1 ELSE 0 END FROM "
         "sys.check_constraints",
         {{QStringLiteral("tope"), 1}}},
        {"EXEC sp_rename 'Art.minimo', 'tope', 'COLUMN'; INSERT Art (id, tope) VALUES (3, -1)",
         547,
         nullptr,
         {}},
        {"DROP TABLE IF EXISTS NoHay; DROP VIEW IF EXISTS NoHay; DROP INDEX IF EXISTS "
         "IX_Art_nombre ON Art; DROP INDEX IF EXISTS IX_Art_nombre ON Art",
         0,
         "SELECT COUNT(*) FROM sys.indexes WHERE name = 'IX_Art_nombre'",
         {{0}}},
        {"CREATE OR ALTER VIEW V_Art AS SELECT id FROM Art",
         0,
         "SELECT COUNT(*) FROM V_Art",
         {{2}}},
        {"SELECT id, nombre INTO Copia FROM Art WHERE id = 1",
         0,
         "SELECT c.name, t.name, c.max_length FROM sys.columns c JOIN sys.types t ON "
         "t.user_type_id = c.user_type_id WHERE c.object_id = OBJECT_ID('Copia') ORDER BY "
         "c.column_id",
         {{QStringLiteral("id"), QStringLiteral("int"), 4},
          {QStringLiteral("nombre"), QStringLiteral("nvarchar"), 20}}},
    };
    for (const CasoDdl& c : casos) {
        ok(
            QStringLiteral("DROP VIEW IF EXISTS V_Art; DROP TABLE IF EXISTS Copia; DROP TABLE IF "
                           "EXISTS Art"));
        ok(tabla);
        const QString sql = QString::fromUtf8(c.sql);
        if (c.error != 0) {
            EXPECT_EQ(falla(sql).NativeError, c.error) << c.sql;
            EXPECT_EQ(filas(QStringLiteral("SELECT id, nombre, precio FROM Art ORDER BY id")),
                      (Filas{{1, QStringLiteral("tornillos"), QStringLiteral("12")},
                             {2, QVariant(), QStringLiteral("x")}}))
                << c.sql;
            continue;
        }
        ok(sql);
        EXPECT_EQ(filas(QString::fromUtf8(c.consulta)), c.filas) << c.sql;
    }
}

}  // namespace
}  // namespace prueba
