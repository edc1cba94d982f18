// An upgrade script guarded as they are written (COL_LENGTH, OBJECT_ID with a
// type, sys.columns, sys.indexes, INFORMATION_SCHEMA.COLUMNS, sysobjects, the
// extended properties) runs twice: the second run changes nothing and logs
// nothing, because every guard sees what the first run made.
#include "SoporteGuiones.h"
#include "scripts/Ejecutar.h"

using namespace soporte;

namespace {

// Every guarded block also writes a line to Historial, so a guard that lets its
// block run again shows there even when the statement itself would be tolerated.
const char* const kActualizacion =
    "IF OBJECT_ID(N'dbo.Envio', N'U') IS NULL\n"
    "BEGIN\n"
    "    CREATE TABLE dbo.Envio (Id int IDENTITY(1,1) NOT NULL, Destino nvarchar(40) NULL,\n"
    "        CONSTRAINT PK_Envio PRIMARY KEY (Id))\n"
    "    INSERT INTO Historial (Paso) VALUES ('Envio')\n"
    "END\n"
    "GO\n"
    "IF COL_LENGTH(N'[dbo].[Envio]', N'Peso') IS NULL\n"
    "BEGIN\n"
    "    ALTER TABLE [dbo].[Envio] ADD [Peso] decimal(10,2) NULL\n"
    "    INSERT INTO Historial (Paso) VALUES ('Peso')\n"
    "END\n"
    "GO\n"
    "IF NOT EXISTS (SELECT * FROM sys.columns WHERE object_id = OBJECT_ID(N'[dbo].[Envio]') "
    "AND name = N'Zona')\n"
    "BEGIN\n"
    "    ALTER TABLE dbo.Envio ADD Zona nvarchar(10) NOT NULL CONSTRAINT DF_Envio_Zona "
    "DEFAULT (N'N')\n"
    "    INSERT INTO Historial (Paso) VALUES ('Zona')\n"
    "END\n"
    "GO\n"
    "IF NOT EXISTS (SELECT * FROM sys.indexes WHERE object_id = OBJECT_ID(N'[dbo].[Envio]') "
    "AND name = N'IX_Envio_Destino')\n"
    "BEGIN\n"
    "    CREATE NONCLUSTERED INDEX IX_Envio_Destino ON dbo.Envio (Destino)\n"
    "    INSERT INTO Historial (Paso) VALUES ('Indice')\n"
    "END\n"
    "GO\n"
    "IF EXISTS (SELECT * FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = N'Envio' AND "
    "COLUMN_NAME = N'Destino' AND CHARACTER_MAXIMUM_LENGTH < 80)\n"
    "BEGIN\n"
    "    ALTER TABLE dbo.Envio ALTER COLUMN Destino nvarchar(80) NULL\n"
    "    INSERT INTO Historial (Paso) VALUES ('Destino')\n"
    "END\n"
    "GO\n"
    "IF NOT EXISTS (SELECT * FROM dbo.sysobjects WHERE id = OBJECT_ID(N'[dbo].[V_Envio]') AND "
    "OBJECTPROPERTY(id, N'IsView') = 1)\n"
    "BEGIN\n"
    "    EXEC('CREATE VIEW dbo.V_Envio AS SELECT Id, Destino FROM dbo.Envio')\n"
    "    INSERT INTO Historial (Paso) VALUES ('Vista')\n"
    "END\n"
    "GO\n"
    "IF NOT EXISTS (SELECT * FROM sys.fn_listextendedproperty(N'MS_Description', N'SCHEMA', "
    "N'dbo', N'TABLE', N'Envio', NULL, NULL))\n"
    "BEGIN\n"
    "    EXEC sys.sp_addextendedproperty @name = N'MS_Description', @value = N'Envíos', "
    "@level0type = N'SCHEMA', @level0name = N'dbo', @level1type = N'TABLE', @level1name = "
    "N'Envio'\n"
    "    INSERT INTO Historial (Paso) VALUES ('Descripcion')\n"
    "END\n"
    "GO\n"
    "IF NOT EXISTS (SELECT * FROM dbo.Envio WHERE Destino = N'Central')\n"
    "    INSERT INTO dbo.Envio (Destino, Peso) VALUES (N'Central', 0)\n"
    "GO\n";

class Guardas : public ::testing::Test {
  protected:
    void SetUp() override {
        abrirBaseNueva();
        ejecutar({"CREATE TABLE Historial (Paso nvarchar(20) NOT NULL)"});
    }

    // What the script leaves: the catalogue of Envio and the rows written.
    QStringList estado() {
        return filas(
                   "SELECT c.name, c.system_type_id, c.max_length, c.is_nullable FROM "
                   "sys.columns c WHERE c.object_id = OBJECT_ID('Envio') ORDER BY c.column_id") +
               filas("SELECT name, type FROM sys.objects ORDER BY name") +
               filas(
                   "SELECT name FROM sys.indexes WHERE object_id = OBJECT_ID('Envio') ORDER BY "
                   "index_id") +
               filas("SELECT CAST(value AS nvarchar(20)) FROM sys.extended_properties") +
               filas("SELECT Id, Destino, Zona FROM Envio") + filas("SELECT Paso FROM Historial");
    }

    Operador op;
};

TEST_F(Guardas, UnaActualizacionDosVecesNoCambiaNadaLaSegunda) {
    const QString ruta = escribir("actualizacion.sql", kActualizacion);
    bool permitir = false;
    scripts::ResultadoEjecutar r =
        scripts::Ejecutar(ruta, nullptr, QString(), permitir, false, scripts::OpcionesEjecutar{});
    EXPECT_FALSE(r.erroresRegistrados);
    EXPECT_EQ(leer(r.archivoErrores), QByteArray());
    const QStringList primera = estado();
    EXPECT_EQ(filas("SELECT COUNT(*) FROM Historial"), QStringList({"7"}));
    EXPECT_TRUE(primera.contains("Destino|231|160|1")) << primera.join('\n').toStdString();
    EXPECT_TRUE(primera.contains("1|Central|N"));

    r = scripts::Ejecutar(ruta, nullptr, QString(), permitir, false, scripts::OpcionesEjecutar{});
    EXPECT_FALSE(r.erroresRegistrados);
    EXPECT_EQ(leer(r.archivoErrores), QByteArray());
    EXPECT_EQ(estado(), primera);
    EXPECT_TRUE(op.mensajes().isEmpty());
}

}  // namespace
