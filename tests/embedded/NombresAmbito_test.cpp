// Names as SQL Server scopes them: an index's name is its table's business; the
// names of tables, views and constraints share the schema's namespace.
#include "Fixture.h"

namespace prueba {
namespace {

class NombresAmbito : public ServidorLocal {
  protected:
    void SetUp() override {
        ServidorLocal::SetUp();
        ok(QStringLiteral("CREATE TABLE Clientes (Codigo nvarchar(10) NOT NULL CONSTRAINT "
                          "PK_Clientes PRIMARY KEY, PostalCode nvarchar(10) NULL)"));
        ok(QStringLiteral("CREATE TABLE Proveedores (Codigo int NOT NULL, PostalCode "
                          "nvarchar(10) NULL)"));
    }
};

TEST_F(NombresAmbito, IndexNamesAreUniquePerTableOnly) {
    ok(QStringLiteral("CREATE INDEX PostalCode ON Clientes (PostalCode)"));
    ok(QStringLiteral("CREATE UNIQUE INDEX PostalCode ON Proveedores (PostalCode)"));
    ok(QStringLiteral("CREATE INDEX Region ON Clientes (Codigo)"));
    ok(QStringLiteral("CREATE TABLE Region (RegionID int NOT NULL)"));
    ok(QStringLiteral("CREATE INDEX PK_Clientes ON Proveedores (Codigo)"));
    EXPECT_EQ(falla(QStringLiteral("CREATE INDEX postalcode ON Clientes (Codigo)")).Description,
              QStringLiteral("The operation failed because an index or statistics with name "
                             "'postalcode' already exists on table 'dbo.Clientes'."));
    EXPECT_EQ(falla(QStringLiteral("CREATE INDEX PK_Clientes ON Clientes (PostalCode)")).NativeError,
              1913);
    // The catalogue and the errors name indexes as they were created.
    EXPECT_EQ(filas(QStringLiteral("SELECT o.name, i.name FROM sysindexes i JOIN sysobjects o ON "
                                   "o.id = i.id WHERE i.indid > 0 AND i.name LIKE 'P%' ORDER BY 1, 2")),
              (std::vector<std::vector<QVariant>>{{"Clientes", "PK_Clientes"},
                                                  {"Clientes", "PostalCode"},
                                                  {"Proveedores", "PK_Clientes"},
                                                  {"Proveedores", "PostalCode"}}));
    ok(QStringLiteral("INSERT INTO Proveedores VALUES (1, '28001')"));
    EXPECT_EQ(falla(QStringLiteral("INSERT INTO Proveedores VALUES (2, '28001')")).Description,
              QStringLiteral("Cannot insert duplicate key row in object 'dbo.Proveedores' with "
                             "unique index 'PostalCode'."));
    // Each form of DROP INDEX and sp_rename reaches the index of the table it names.
    ok(QStringLiteral("EXEC sp_rename 'Proveedores.PostalCode', 'IX_CP', 'INDEX'"));
    ok(QStringLiteral("DROP INDEX Proveedores.IX_CP"));
    ok(QStringLiteral("DROP INDEX PostalCode ON Clientes"));
    ok(QStringLiteral("DROP INDEX Region"));
    EXPECT_EQ(falla(QStringLiteral("DROP INDEX Clientes.IX_CP")).NativeError, 3701);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM sysindexes WHERE indid > 0 AND name IN "
                                   "('IX_CP', 'PostalCode', 'Region')"))
                  .toInt(),
              0);
}

TEST_F(NombresAmbito, ConstraintsAndObjectsShareTheSchemasNamespace) {
    const char* casos[] = {
        "CREATE TABLE PK_Clientes (x int)",
        "CREATE VIEW PK_Clientes AS SELECT Codigo FROM Clientes",
        "ALTER TABLE Proveedores ADD CONSTRAINT Clientes PRIMARY KEY (Codigo)",
        "ALTER TABLE Proveedores ADD CONSTRAINT Clientes UNIQUE (Codigo)",
        "ALTER TABLE Proveedores ADD CONSTRAINT Clientes CHECK (Codigo > 0)",
        "ALTER TABLE Proveedores ADD CONSTRAINT Clientes DEFAULT (0) FOR Codigo",
        "ALTER TABLE Proveedores ADD CONSTRAINT Clientes FOREIGN KEY (PostalCode) REFERENCES "
        "Clientes",
        "CREATE TABLE Otra (x int CONSTRAINT PK_Clientes CHECK (x > 0))",
        "CREATE TABLE Otra (x nvarchar(10) CONSTRAINT PK_Clientes REFERENCES Clientes)",
        "CREATE TABLE Otra (x int CONSTRAINT Otra PRIMARY KEY)",
    };
    for (const char* sql : casos) {
        EXPECT_EQ(falla(QString::fromUtf8(sql)).NativeError, 2714) << sql;
    }
    EXPECT_FALSE(valor(QStringLiteral("SELECT 1 FROM sysobjects WHERE name = 'Otra'")).isValid());
}

}  // namespace
}  // namespace prueba
