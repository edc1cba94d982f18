// The functions that scripts ask the catalogue and the server with, answering
// as SQL Server does: NULL for what does not exist.
#include "Fixture.h"

namespace prueba {
namespace {

class FuncionesCatalogo : public ServidorLocal {
  protected:
    void SetUp() override {
        ServidorLocal::SetUp();
        ok(QStringLiteral(
            "CREATE TABLE [Línea.Pedido] (Id int IDENTITY(1,1) NOT NULL, Cliente nvarchar(20) NOT "
            "NULL, Importe decimal(18,2) NULL, CONSTRAINT PK_Linea PRIMARY KEY (Id))"));
        ok(QStringLiteral("CREATE UNIQUE INDEX IX_Linea_Cliente ON [Línea.Pedido] (Cliente)"));
        ok(QStringLiteral("CREATE TABLE Nota (Texto nvarchar(10) NULL)"));
        ok(QStringLiteral("CREATE VIEW V_Nota AS SELECT Texto FROM Nota"));
    }
};

TEST_F(FuncionesCatalogo, RespondenComoSqlServer) {
    const struct {
        const char* expresion;
        QVariant esperado;
    } casos[] = {
        {"OBJECT_ID(N'[dbo].[Línea.Pedido]', N'U') IS NOT NULL", 1},
        {"OBJECT_ID(N'dbo.Nota', 'V')", QVariant()},
        {"OBJECT_ID(N'otro.Nota')", QVariant()},
        {"OBJECT_ID('V_Nota', 'V') IS NOT NULL", 1},
        {"OBJECT_NAME(OBJECT_ID('[Línea.Pedido]'))", QStringLiteral("Línea.Pedido")},
        {"OBJECT_SCHEMA_NAME(OBJECT_ID('Nota'))", QStringLiteral("dbo")},
        {"OBJECT_NAME(12345)", QVariant()},
        {"SCHEMA_ID()", 1},
        {"SCHEMA_ID('sys')", 4},
        {"SCHEMA_NAME(1)", QStringLiteral("dbo")},
        {"COL_LENGTH('[Línea.Pedido]', 'Cliente')", 40},
        {"COL_LENGTH('dbo.Nota', 'texto')", 20},
        {"COL_LENGTH('Nota', 'NoHay')", QVariant()},
        {"COL_LENGTH('NoHay', 'Texto')", QVariant()},
        {"COL_NAME(OBJECT_ID('Nota'), 1)", QStringLiteral("Texto")},
        {"COLUMNPROPERTY(OBJECT_ID('[Línea.Pedido]'), 'Id', 'IsIdentity')", 1},
        {"COLUMNPROPERTY(OBJECT_ID('[Línea.Pedido]'), 'Id', 'AllowsNull')", 0},
        {"COLUMNPROPERTY(OBJECT_ID('Nota'), 'Texto', 'AllowsNull')", 1},
        {"COLUMNPROPERTY(OBJECT_ID('Nota'), 'Texto', 'Precision')", 10},
        {"COLUMNPROPERTY(OBJECT_ID('[Línea.Pedido]'), 'Importe', 'Scale')", 2},
        {"COLUMNPROPERTY(OBJECT_ID('Nota'), 'NoHay', 'AllowsNull')", QVariant()},
        {"OBJECTPROPERTY(OBJECT_ID('Nota'), 'IsUserTable')", 1},
        {"OBJECTPROPERTY(OBJECT_ID('V_Nota'), 'IsView')", 1},
        {"OBJECTPROPERTY(OBJECT_ID('V_Nota'), 'IsUserTable')", 0},
        {"OBJECTPROPERTY(OBJECT_ID('PK_Linea'), 'IsPrimaryKey')", 1},
        {"OBJECTPROPERTY(OBJECT_ID('[Línea.Pedido]'), 'TableHasPrimaryKey')", 1},
        {"OBJECTPROPERTY(OBJECT_ID('Nota'), 'TableHasPrimaryKey')", 0},
        {"OBJECTPROPERTY(OBJECT_ID('[Línea.Pedido]'), 'TableHasIdentity')", 1},
        {"OBJECTPROPERTY(OBJECT_ID('Nota'), 'NoEsUnaPropiedad')", QVariant()},
        {"INDEXPROPERTY(OBJECT_ID('[Línea.Pedido]'), 'IX_Linea_Cliente', 'IsUnique')", 1},
        {"INDEXPROPERTY(OBJECT_ID('[Línea.Pedido]'), 'IX_NoHay', 'IsUnique')", QVariant()},
        {"TYPE_ID('nvarchar')", 231},
        {"TYPE_ID('sysname')", 256},
        {"TYPE_NAME(56)", QStringLiteral("int")},
        {"DB_NAME()", QStringLiteral("Gestion")},
        {"DB_ID('master')", 1},
        {"DB_NAME(DB_ID('gestion'))", QStringLiteral("Gestion")},
        {"DB_ID('NoHay')", QVariant()},
        {"SERVERPROPERTY('ProductVersion')", QStringLiteral("15.0.2000.5")},
        {"SERVERPROPERTY('Collation')", QStringLiteral("SQL_Latin1_General_CP1_CI_AS")},
        {"DATABASEPROPERTYEX('Gestion', 'Status')", QStringLiteral("ONLINE")},
        {"DATABASEPROPERTYEX('Gestion', 'Collation')",
         QStringLiteral("SQL_Latin1_General_CP1_CI_AS")},
        {"DATABASEPROPERTYEX('NoHay', 'Status')", QVariant()},
        {"CASE WHEN @@SPID >= 51 THEN 1 END", 1},
        {"CASE WHEN HOST_NAME() <> '' AND APP_NAME() <> '' THEN 1 END", 1},
    };
    for (const auto& c : casos) {
        const QVariant v = valor(QStringLiteral("SELECT ") + QString::fromUtf8(c.expresion));
        EXPECT_EQ(v.isNull(), c.esperado.isNull())
            << c.expresion << " gave " << v.toString().toStdString();
        EXPECT_EQ(v.toString(), c.esperado.toString()) << c.expresion;
    }
}

TEST_F(FuncionesCatalogo, IdentCurrentEsElDeSuTabla) {
    ok(QStringLiteral("CREATE TABLE Otra (Id int IDENTITY(1,1) NOT NULL, X int NULL)"));
    EXPECT_EQ(valor(QStringLiteral("SELECT IDENT_CURRENT('Otra')")).toInt(), 1);  // the seed
    ok(QStringLiteral("INSERT INTO [Línea.Pedido] (Cliente) VALUES ('a')"));
    ok(QStringLiteral("INSERT INTO [Línea.Pedido] (Cliente) VALUES ('b')"));
    ok(QStringLiteral("INSERT INTO Otra (X) VALUES (1)"));
    EXPECT_EQ(valor(QStringLiteral("SELECT IDENT_CURRENT('[Línea.Pedido]')")).toInt(), 2);
    EXPECT_EQ(valor(QStringLiteral("SELECT IDENT_CURRENT('Otra')")).toInt(), 1);
    EXPECT_TRUE(valor(QStringLiteral("SELECT IDENT_CURRENT('Nota')")).isNull());
}

TEST_F(FuncionesCatalogo, TablaTemporalPorSuNombreEnTempdb) {
    EXPECT_TRUE(valor(QStringLiteral("SELECT OBJECT_ID('tempdb..#Tmp')")).isNull());
    ok(QStringLiteral("CREATE TABLE #Tmp (A int NULL)"));
    EXPECT_EQ(valor(QStringLiteral("SELECT CASE WHEN OBJECT_ID('tempdb..#Tmp') IS NOT NULL "
                                   "THEN 1 ELSE 0 END"))
                  .toInt(),
              1);
}

}  // namespace
}  // namespace prueba
