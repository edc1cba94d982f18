// The housekeeping statements of upgrade scripts: accepted with SQL Server's
// meaning, recorded where the catalogue shows them, and refused by name where
// the engine cannot do what they ask.
#include "Fixture.h"

namespace prueba {
namespace {

class Mantenimiento : public ServidorLocal {
  protected:
    void SetUp() override {
        ServidorLocal::SetUp();
        ok(QStringLiteral(
            "CREATE TABLE Articulo (Codigo nvarchar(10) NOT NULL, Precio money NULL)"));
        ok(QStringLiteral("INSERT INTO Articulo VALUES ('A', 1)"));
        ok(QStringLiteral("CREATE INDEX IX_Articulo_Precio ON Articulo (Precio)"));
    }
};

TEST_F(Mantenimiento, SeAceptanConSuSentido) {
    const char* const aceptadas[] = {
        "CHECKPOINT",
        "UPDATE STATISTICS Articulo",
        "UPDATE STATISTICS dbo.Articulo IX_Articulo_Precio WITH FULLSCAN",
        "CREATE STATISTICS ST_Articulo ON dbo.Articulo (Codigo, Precio) WITH FULLSCAN",
        "DBCC CHECKDB WITH NO_INFOMSGS",
        "DBCC CHECKTABLE ('Articulo') WITH NO_INFOMSGS",
        "ALTER TABLE dbo.Articulo SET (LOCK_ESCALATION = TABLE)",
        "ALTER DATABASE CURRENT SET RECOVERY SIMPLE",
        "ALTER DATABASE [Gestion] SET COMPATIBILITY_LEVEL = 110",
        "ALTER DATABASE Gestion SET ANSI_NULLS ON, AUTO_CLOSE OFF WITH NO_WAIT",
        "DROP TABLE IF EXISTS dbo.NoHay",
        "DROP VIEW IF EXISTS dbo.NoHay",
        "DROP INDEX IF EXISTS IX_NoHay ON dbo.Articulo",
        "DROP PROCEDURE IF EXISTS dbo.NoHay",
        "DROP TRIGGER IF EXISTS dbo.NoHay",
    };
    for (const char* sql : aceptadas) {
        ok(QString::fromLatin1(sql));
    }
    // Statistics are SQLite's, for its planner.
    EXPECT_TRUE(valor(QStringLiteral("SELECT COUNT(*) FROM sqlite_stat1")).toInt() > 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT compatibility_level FROM sys.databases WHERE name = "
                                   "DB_NAME()"))
                  .toInt(),
              110);
    ok(
        QStringLiteral("ALTER TABLE Articulo SET (LOCK_ESCALATION = DISABLE)\n"
                       "SET NOCOUNT ON"));
    EXPECT_EQ(valor(QStringLiteral("SELECT lock_escalation_desc FROM sys.tables")).toString(),
              QStringLiteral("DISABLE"));
    ok(QStringLiteral("DROP INDEX IF EXISTS IX_Articulo_Precio ON Articulo"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM sys.indexes WHERE name = "
                                   "'IX_Articulo_Precio'"))
                  .toInt(),
              0);
    // A clean check says so, as SQL Server's informational messages.
    const auto r = ok(QStringLiteral("DBCC CHECKDB"));
    ASSERT_FALSE(r.messages.empty());
    EXPECT_EQ(r.messages.back().NativeError, 2528);
}

TEST_F(Mantenimiento, LoQueNoPuedeHacerseFallaNombrandolo) {
    const struct {
        const char* sql;
        long nativo;
        const char* mensaje;
    } casos[] = {
        {"UPDATE STATISTICS NoHay", 1088,
         "Cannot find the object \"NoHay\" because it does not exist or you do not have "
         "permissions."},
        {"CREATE STATISTICS S ON Articulo (NoHay)", 207, "Invalid column name 'NoHay'."},
        {"DBCC CHECKTABLE ('NoHay')", 2501,
         "Cannot find a table or object with the name \"NoHay\". Check the system catalog."},
        {"DBCC SHRINKFILE (1)", 50000,
         "'DBCC SHRINKFILE' is not supported by the embedded engine."},
        {"ALTER DATABASE Gestion SET READ_ONLY", 50000,
         "'ALTER DATABASE SET READ_ONLY' is not supported by the embedded engine."},
        {"ALTER DATABASE NoHay SET RECOVERY SIMPLE", 5011,
         "User does not have permission to alter database 'NoHay', the database does not exist, "
         "or the database is not in a state that allows access checks."},
        {"ALTER TABLE Articulo ENABLE CHANGE_TRACKING", 4997,
         "Cannot enable change tracking on table 'Articulo'. Change tracking must be enabled on "
         "the database 'Gestion' before it can be enabled on a table."},
        {"ALTER VIEW NoHay AS SELECT 1 AS x", 208, "Invalid object name 'NoHay'."},
    };
    for (const auto& c : casos) {
        const ado::Error e = falla(QString::fromLatin1(c.sql));
        EXPECT_EQ(e.NativeError, c.nativo) << c.sql;
        EXPECT_EQ(e.Description, QString::fromLatin1(c.mensaje)) << c.sql;
    }
    ok(
        QStringLiteral("ALTER DATABASE CURRENT SET CHANGE_TRACKING = ON (CHANGE_RETENTION = 2 "
                       "DAYS, AUTO_CLEANUP = ON)"));
    ok(
        QStringLiteral("ALTER TABLE Articulo ENABLE CHANGE_TRACKING WITH (TRACK_COLUMNS_UPDATED = "
                       "ON)"));
    EXPECT_EQ(falla(QStringLiteral("ALTER TABLE Articulo ENABLE CHANGE_TRACKING")).NativeError,
              4996);
    ok(QStringLiteral("ALTER TABLE Articulo DISABLE CHANGE_TRACKING"));
}

TEST_F(Mantenimiento, CreateOrAlterViewConservaLaVistaYSuId) {
    ok(QStringLiteral("CREATE OR ALTER VIEW V_Art AS SELECT Codigo FROM Articulo"));
    const QVariant id = valor(QStringLiteral("SELECT OBJECT_ID('V_Art')"));
    ok(
        QStringLiteral("EXEC sp_addextendedproperty 'MS_Description', 'Artículos', 'SCHEMA', "
                       "'dbo', 'VIEW', 'V_Art'"));
    ok(QStringLiteral("CREATE OR ALTER VIEW dbo.V_Art AS SELECT Codigo, Precio FROM Articulo"));
    EXPECT_EQ(valor(QStringLiteral("SELECT OBJECT_ID('V_Art')")), id);
    EXPECT_EQ(valor(QStringLiteral("SELECT Precio FROM V_Art")).toInt(), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM sys.extended_properties WHERE major_id = "
                                   "OBJECT_ID('V_Art')"))
                  .toInt(),
              1);
    // A new text that fails leaves the view as it was.
    EXPECT_EQ(falla(QStringLiteral("ALTER VIEW V_Art AS SELECT NoHay FROM Articulo")).NativeError,
              207);
    EXPECT_EQ(valor(QStringLiteral("SELECT Precio FROM V_Art")).toInt(), 1);
    ok(QStringLiteral("ALTER VIEW V_Art AS SELECT Codigo FROM Articulo"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM sys.columns WHERE object_id = "
                                   "OBJECT_ID('V_Art')"))
                  .toInt(),
              1);
    EXPECT_EQ(falla(QStringLiteral("CREATE OR ALTER VIEW Articulo AS SELECT 1 AS x")).NativeError,
              2714);
}

}  // namespace
}  // namespace prueba

namespace prueba {
namespace {

TEST_F(Mantenimiento, CheckidentInformaDeLaIdentidad) {
    ok(
        QStringLiteral("CREATE TABLE Pedido (id int IDENTITY(1,1) NOT NULL, x int)\n"
                       "CREATE TABLE Vacio (id int IDENTITY(1,1) NOT NULL, x int)\n"
                       "INSERT Pedido (x) VALUES (1), (2), (3)"));
    const struct {
        const char* sql;
        const char* informe;  // "" for none
    } casos[] = {
        {"DBCC CHECKIDENT ('Pedido', NORESEED)",
         "Checking identity information: current identity value '3', current column value '3'."},
        {"DBCC CHECKIDENT ('dbo.Pedido')",
         "Checking identity information: current identity value '3', current column value '3'."},
        {"DBCC CHECKIDENT ([Vacio], RESEED)",
         "Checking identity information: current identity value 'NULL', current column value "
         "'NULL'."},
        {"DBCC CHECKIDENT (Pedido, NORESEED) WITH NO_INFOMSGS", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.sql);
        const auto r = ok(QString::fromLatin1(c.sql));
        if (*c.informe == '\0') {
            EXPECT_TRUE(r.messages.empty());
            continue;
        }
        ASSERT_EQ(r.messages.size(), 2u);
        EXPECT_EQ(r.messages[0].Description, QString::fromLatin1(c.informe));
        EXPECT_EQ(r.messages[1].NativeError, 2528);
    }
    const struct {
        const char* sql;
        long nativo;
        const char* mensaje;
    } errores[] = {
        {"DBCC CHECKIDENT ('Articulo')", 7997, "'Articulo' does not contain an identity column."},
        {"DBCC CHECKIDENT ('NoHay', NORESEED)", 2501,
         "Cannot find a table or object with the name \"NoHay\". Check the system catalog."},
        {"DBCC CHECKIDENT ('Pedido', RESEED, x)", 102, "Incorrect syntax near 'x'."},
    };
    for (const auto& c : errores) {
        const ado::Error e = falla(QString::fromLatin1(c.sql));
        EXPECT_EQ(e.NativeError, c.nativo) << c.sql;
        EXPECT_EQ(e.Description, QString::fromLatin1(c.mensaje)) << c.sql;
    }
    // RESEED to a value moves a counter where the table has one: the next row
    // follows it; where the numbers follow the largest row it is refused.
    try {
        const auto r = cn->ejecutar(QStringLiteral("DBCC CHECKIDENT ('Pedido', RESEED, 10)"), 30);
        ASSERT_FALSE(r.messages.empty());
        EXPECT_EQ(r.messages[0].Description,
                  QStringLiteral("Checking identity information: current identity value '3'."));
        ok(QStringLiteral("INSERT Pedido (x) VALUES (4)"));
        EXPECT_EQ(valor(QStringLiteral("SELECT MAX(id) FROM Pedido")).toInt(), 11);
        ok(QStringLiteral("DBCC CHECKIDENT ('Vacio', RESEED, 5); INSERT Vacio (x) VALUES (1)"));
        EXPECT_EQ(valor(QStringLiteral("SELECT id FROM Vacio")).toInt(), 5);
    } catch (const ado::FalloProveedor& f) {
        ASSERT_FALSE(f.records.empty());
        EXPECT_EQ(f.records.front().NativeError, 50000);
        EXPECT_EQ(valor(QStringLiteral("SELECT MAX(id) FROM Pedido")).toInt(), 3);
    }
}

}  // namespace
}  // namespace prueba
