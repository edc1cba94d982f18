// SQL Server's catalogue as the program reads it, after tables, views, defaults,
// keys, indexes and triggers are created, renamed and dropped.
#include "Fixture.h"

namespace prueba {
namespace {

class Catalogo : public ServidorLocal {
  protected:
    void crearVehiculos() {
        ok(QStringLiteral(
            "CREATE TABLE dbo.MA_VEHICULOS\r\n    (\r\n    Codigo nvarchar(25) NOT NULL,\r\n"
            "    Matricula nvarchar(20) NULL,\r\n    Modelo nvarchar(50) NULL,\r\n    Serie "
            "nvarchar(20) NULL,\r\n"
            "    Descripcion nvarchar(150) NULL,\r\n    Ubicacion nvarchar(150) NULL,\r\n"
            "    Caracteristicas ntext NULL,\r\n    Imagen image NULL\r\n    ) ON [PRIMARY]\r\n"
            "     TEXTIMAGE_ON [PRIMARY]\r\n"));
        ok(QStringLiteral(
            "ALTER TABLE dbo.MA_VEHICULOS ADD CONSTRAINT\r\n    PK_MA_VEHICULOS PRIMARY KEY "
            "NONCLUSTERED \r\n    (\r\n    Codigo\r\n    ) ON [PRIMARY]\r\n"));
        ok(QStringLiteral(
            "INSERT INTO MA_VEHICULOS (Codigo, Matricula, Modelo) VALUES ('V1', 'AB123', 'Ford')"));
    }
};

TEST_F(Catalogo, ColumnasConTiposYDefectosComoLosEscribeSqlServer) {
    crearVehiculos();
    ok(
        QStringLiteral("ALTER TABLE dbo.MA_VEHICULOS ADD P_Zona nvarchar(20) Null  CONSTRAINT "
                       "DF_MA_VEHICULOS_P_Zona "
                       "DEFAULT ('X')"));
    ok(
        QStringLiteral("ALTER TABLE dbo.MA_VEHICULOS ADD P_Km int Not Null  CONSTRAINT "
                       "DF_MA_VEHICULOS_P_Km DEFAULT (0)"));
    ok(QStringLiteral(
        "ALTER TABLE dbo.MA_VEHICULOS ADD P_Alta datetime Null  CONSTRAINT DF_MA_VEHICULOS_P_Alta "
        "DEFAULT (getdate())"));
    ok(QStringLiteral("ALTER TABLE dbo.MA_VEHICULOS ADD P_Coef float (53) Null "));
    struct Caso {
        const char* columna;
        const char* tipo;
        QVariant maximo;
        QVariant octetos;
        QVariant defecto;
        const char* nulos;
    };
    const Caso casos[] = {
        {"Codigo", "nvarchar", 25, 50, QVariant(), "NO"},
        {"Caracteristicas", "ntext", 1073741823, 2147483646, QVariant(), "YES"},
        {"Imagen", "image", 2147483647, 2147483647, QVariant(), "YES"},
        {"P_Zona", "nvarchar", 20, 40, QStringLiteral("('X')"), "YES"},
        {"P_Km", "int", QVariant(), QVariant(), QStringLiteral("((0))"), "NO"},
        {"P_Alta", "datetime", QVariant(), QVariant(), QStringLiteral("(getdate())"), "YES"},
        {"P_Coef", "float", QVariant(), QVariant(), QVariant(), "YES"},
    };
    for (const auto& c : casos) {
        const auto f = filas(
            QStringLiteral("SELECT DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, CHARACTER_OCTET_LENGTH, "
                           "COLUMN_DEFAULT, IS_NULLABLE FROM INFORMATION_SCHEMA.COLUMNS WHERE "
                           "TABLE_NAME = 'ma_vehiculos' AND COLUMN_NAME = '%1'")
                .arg(QString::fromLatin1(c.columna).toLower()));
        ASSERT_EQ(f.size(), 1u) << c.columna;
        EXPECT_EQ(f[0][0].toString(), QString::fromLatin1(c.tipo)) << c.columna;
        EXPECT_EQ(f[0][1].toString(), c.maximo.toString()) << c.columna;
        EXPECT_EQ(f[0][2].toString(), c.octetos.toString()) << c.columna;
        EXPECT_EQ(f[0][3].toString(), c.defecto.toString()) << c.columna;
        EXPECT_EQ(f[0][4].toString(), QString::fromLatin1(c.nulos)) << c.columna;
    }
    // Existing rows: NULL in a nullable column with a default, the default in a NOT NULL one.
    const auto v = filas(QStringLiteral("SELECT P_Zona, P_Km FROM MA_VEHICULOS"));
    EXPECT_TRUE(v[0][0].isNull());
    EXPECT_EQ(v[0][1].toInt(), 0);
    ok(QStringLiteral("INSERT INTO MA_VEHICULOS (Codigo) VALUES ('V2')"));
    const auto n =
        filas(QStringLiteral("SELECT P_Zona, P_Km, P_Alta FROM MA_VEHICULOS WHERE Codigo = 'V2'"));
    EXPECT_EQ(n[0][0].toString(), QStringLiteral("X"));
    EXPECT_FALSE(n[0][2].isNull());
    // The key survived the rebuilds that the non-constant default needed.
    EXPECT_EQ(falla(QStringLiteral("INSERT INTO MA_VEHICULOS (Codigo) VALUES ('v1')")).NativeError,
              2627);
    EXPECT_EQ(
        valor(QStringLiteral("SELECT xtype FROM sysobjects WHERE name = 'DF_MA_VEHICULOS_P_Km'"))
            .toString(),
        QStringLiteral("D"));
}

TEST_F(Catalogo, TablaConDefectosYClaveDeLaActualizacion) {
    ok(QStringLiteral(
        "CREATE TABLE [dbo].[V_TA_Percepcion] ([idPercepcion] [nvarchar] (4) NOT NULL ,"
        "[Descripcion] [nvarchar] (100) NOT NULL ,[MinimoNoImponible] [money] NULL ,"
        "[Percepcion] [int] NOT NULL ,[CIVA_Excluir1] [nvarchar] (4) NULL ,"
        "[CIVA_Excluir2] [nvarchar] (4) NULL ,[CIVA_Excluir3] [nvarchar] (4) NULL ,"
        "[IVA] [bit] NOT NULL) ON [PRIMARY]"));
    ok(QStringLiteral(
        "ALTER TABLE [dbo].[V_TA_Percepcion] WITH NOCHECK ADD "
        "CONSTRAINT [DF_V_TA_Percepciones_MinimoNoImponible] DEFAULT (0) FOR [MinimoNoImponible],"
        "CONSTRAINT [DF_V_TA_Percepcion_IVA] DEFAULT (0) FOR [IVA],"
        "CONSTRAINT [PK_V_TA_Percepciones] PRIMARY KEY  NONCLUSTERED([idPercepcion])  ON "
        "[PRIMARY]"));
    ok(
        QStringLiteral("INSERT INTO V_TA_Percepcion (idPercepcion, Descripcion, Percepcion) VALUES "
                       "('1', 'Uno', 5)"));
    const auto f = filas(QStringLiteral("SELECT MinimoNoImponible, IVA FROM V_TA_Percepcion"));
    EXPECT_EQ(f[0][0].toDouble(), 0.0);
    EXPECT_EQ(f[0][1].toBool(), false);
    const auto objs =
        filas(QStringLiteral("SELECT name, xtype FROM sysobjects WHERE parent_obj = "
                             "OBJECT_ID('[dbo].[V_TA_Percepcion]') ORDER BY name"));
    ASSERT_EQ(objs.size(), 3u);
    EXPECT_EQ(objs[2][1].toString(), QStringLiteral("PK"));
    EXPECT_EQ(
        falla(QStringLiteral("ALTER TABLE V_TA_Percepcion ADD CONSTRAINT DF_X DEFAULT (1) FOR IVA"))
            .NativeError,
        1781);
}

TEST_F(Catalogo, IndicesDeLaActualizacionYSusErrores) {
    ok(
        QStringLiteral("CREATE TABLE mv_asientos (fecha datetime NULL, [debe-haber] nvarchar(1) "
                       "NULL, importe money NULL, "
                       "[NUMERO ASIENTO] int NULL)"));
    ok(QStringLiteral(
        " CREATE NONCLUSTERED INDEX [mv_asientos_Fecha] ON [dbo].[mv_asientos]([fecha])"));
    ok(QStringLiteral(
        "CREATE NONCLUSTERED INDEX [mv_asientos00000] ON [dbo].[mv_asientos]([numero asiento], "
        "[debe-haber], [importe])"));
    EXPECT_EQ(
        falla(QStringLiteral(
                  " CREATE NONCLUSTERED INDEX [mv_asientos_Fecha] ON [dbo].[mv_asientos]([fecha])"))
            .NativeError,
        1913);
    EXPECT_EQ(
        falla(QStringLiteral("CREATE INDEX IX_NO ON dbo.NoExiste (a) ON [PRIMARY]")).NativeError,
        1088);
    ok(QStringLiteral("CREATE UNIQUE INDEX IX_U ON mv_asientos (importe)"));
    ok(QStringLiteral("INSERT INTO mv_asientos (importe) VALUES (1)"));
    const ado::Error e = falla(QStringLiteral("INSERT INTO mv_asientos (importe) VALUES (1)"));
    EXPECT_EQ(e.NativeError, 2601);
    EXPECT_EQ(
        e.Description,
        QStringLiteral("Cannot insert duplicate key row in object 'dbo.mv_asientos' with unique "
                       "index 'IX_U'."));
    ok(QStringLiteral("DROP INDEX mv_asientos.IX_U"));
    ok(QStringLiteral("INSERT INTO mv_asientos (importe) VALUES (1)"));
    // A unique index or key over rows that repeat a value is refused, for either form.
    const struct {
        const char* sql;
        const char* indice;
    } duplicados[] = {
        {"CREATE UNIQUE INDEX IX_U ON mv_asientos (importe)", "IX_U"},
        {"ALTER TABLE mv_asientos ADD CONSTRAINT UQ_importe UNIQUE (importe)", "UQ_importe"},
    };
    for (const auto& d : duplicados) {
        const ado::Error e = falla(QString::fromUtf8(d.sql));
        EXPECT_EQ(e.NativeError, 1505) << d.sql;
        EXPECT_EQ(e.Description,
                  QStringLiteral("The CREATE UNIQUE INDEX statement terminated because a duplicate "
                                 "key was found for the object name 'dbo.mv_asientos' and the "
                                 "index name '%1'.")
                      .arg(QString::fromUtf8(d.indice)))
            << d.sql;
    }
    EXPECT_EQ(
        valor(QStringLiteral("SELECT COUNT(*) FROM sysobjects WHERE name = 'UQ_importe'")).toInt(),
        0);
}

TEST_F(Catalogo, ReconstruccionDeTablaConVistaQueLaNombra) {
    crearVehiculos();
    ok(QStringLiteral("ALTER TABLE dbo.MA_VEHICULOS ADD P_Color nvarchar(10) Null "));
    ok(QStringLiteral("ALTER TABLE dbo.MA_VEHICULOS ADD P_Viejo nvarchar(10) Null "));
    ok(QStringLiteral("CREATE VIEW dbo.SS_MA_VEHICULOS AS SELECT * FROM MA_VEHICULOS"));
    ok(QStringLiteral(
        " CREATE TRIGGER FMT_MA_VEHICULOS_P_Color ON [MA_VEHICULOS]\r\n FOR INSERT, UPDATE AS \r\n"
        " IF NOT (SELECT P_Color from Inserted )<> 'rosa'\r\n RAISERROR ('Color invalido',16,1)"));
    ok(QStringLiteral("UPDATE MA_VEHICULOS SET P_Color = 'rojo', P_Viejo = 'v'"));
    // The removal script, batch by batch as the script runner sends it.
    const QString L = QStringLiteral(
        "Codigo, Matricula, Modelo, Serie, Descripcion, Ubicacion, Caracteristicas, Imagen, "
        "P_Color");
    const QStringList lotes = {
        QStringLiteral("BEGIN TRANSACTION\r\n"),
        QStringLiteral(
            "CREATE TABLE dbo.Tmp_MA_VEHICULOS\r\n    (\r\n    Codigo nvarchar(25) NOT NULL,\r\n"
            "    Matricula nvarchar(20) NULL,\r\n    Modelo nvarchar(50) NULL,\r\n    Serie "
            "nvarchar(20) NULL,\r\n"
            "    Descripcion nvarchar(150) NULL,\r\n    Ubicacion nvarchar(150) NULL,\r\n"
            "    Caracteristicas ntext NULL,\r\n    Imagen image NULL,\r\n    P_Color nvarchar(20) "
            "NULL\r\n"
            "    ) ON [PRIMARY]\r\n     TEXTIMAGE_ON [PRIMARY]\r\n"),
        QStringLiteral("IF EXISTS(SELECT * FROM dbo.MA_VEHICULOS)\r\n     EXEC('INSERT INTO "
                       "dbo.Tmp_MA_VEHICULOS(") +
            L + QStringLiteral(")\r\n        SELECT ") + L +
            QStringLiteral(" FROM dbo.MA_VEHICULOS TABLOCKX')\r\n"),
        QStringLiteral("DROP TABLE dbo.MA_VEHICULOS\r\n"),
        QStringLiteral("EXECUTE sp_rename 'dbo.Tmp_MA_VEHICULOS', 'MA_VEHICULOS'\r\n"),
        QStringLiteral("ALTER TABLE dbo.MA_VEHICULOS ADD CONSTRAINT\r\n    PK_MA_VEHICULOS PRIMARY "
                       "KEY NONCLUSTERED \r\n"
                       "    (\r\n    Codigo\r\n    ) ON [PRIMARY]\r\n"),
        QStringLiteral("CREATE NONCLUSTERED INDEX IX_MA_VEHICULOS ON dbo.MA_VEHICULOS\r\n    "
                       "(\r\nMatricula\r\n    ) ON [PRIMARY]\r\n"),
        QStringLiteral(" CREATE TRIGGER FMT_MA_VEHICULOS_P_Color ON [MA_VEHICULOS]\r\n FOR INSERT, "
                       "UPDATE AS \r\n"
                       " IF NOT (SELECT P_Color from Inserted )<> 'rosa'\r\n RAISERROR ('Color "
                       "invalido',16,1)"),
        QStringLiteral("COMMIT\r\n"),
    };
    for (const QString& l : lotes) {
        ok(l);
    }
    EXPECT_EQ(cn->transCount(), 0);
    const auto f = filas(QStringLiteral("SELECT Codigo, P_Color FROM SS_MA_VEHICULOS"));
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0][1].toString(), QStringLiteral("rojo"));
    EXPECT_EQ(falla(QStringLiteral("SELECT P_Viejo FROM MA_VEHICULOS")).NativeError, 207);
    EXPECT_EQ(
        valor(QStringLiteral("SELECT COUNT(*) FROM sysobjects WHERE name LIKE '%MA_VEHICULOS%'"))
            .toInt(),
        4);
    EXPECT_EQ(
        valor(QStringLiteral("SELECT COUNT(*) FROM sysobjects WHERE name LIKE 'Tmp%'")).toInt(), 0);
    EXPECT_EQ(valor(QStringLiteral(
                        "SELECT CHARACTER_MAXIMUM_LENGTH FROM INFORMATION_SCHEMA.COLUMNS WHERE "
                        "TABLE_NAME = 'MA_VEHICULOS' AND COLUMN_NAME = 'P_Color'"))
                  .toInt(),
              20);
    const ado::Error e =
        falla(QStringLiteral("INSERT INTO MA_VEHICULOS (Codigo, P_Color) VALUES ('V9', 'rosa')"));
    EXPECT_EQ(e.NativeError, 50000);
    EXPECT_EQ(e.Description, QStringLiteral("Color invalido"));
}

TEST_F(Catalogo, VistasYDisparadoresGuardanSuTextoTalCualSeEnvio) {
    crearVehiculos();
    const QString vista =
        QStringLiteral("CREATE VIEW dbo.SS_MA_VEHICULOS AS SELECT * FROM MA_VEHICULOS");
    ok(vista);
    EXPECT_EQ(valor(QStringLiteral(
                        "SELECT VIEW_DEFINITION From INFORMATION_SCHEMA.Views WHERE TABLE_NAME = "
                        "'SS_MA_VEHICULOS'"))
                  .toString(),
              vista);
    const QString regla = QStringLiteral(
        " CREATE TRIGGER FMT_MA_VEHICULOS_P_EDAD ON [MA_VEHICULOS]\r\n FOR INSERT, UPDATE AS ");
    ok(QStringLiteral("ALTER TABLE dbo.MA_VEHICULOS ADD P_EDAD int Null "));
    const QString texto =
        regla +
        QStringLiteral(
            "\r\n IF NOT (SELECT P_EDAD from Inserted )> 18\r\n RAISERROR ('Edad invalida',16,1)");
    ok(texto);
    const auto f = filas(QStringLiteral(
        "SELECT sysobjects.id, sysobjects.name, syscomments.text FROM sysobjects INNER "
        "JOIN syscomments ON sysobjects.id = syscomments.id WHERE sysobjects.xtype = "
        "'tr' and sysobjects.name = 'FMT_MA_VEHICULOS_P_EDAD'"));
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0][2].toString(), texto);
    // Dropping it as the designer does, then the name is free again.
    ok(QStringLiteral(
        "IF EXISTS(SELECT * FROM dbo.sysobjects WHERE dbo.sysobjects.name = "
        "'FMT_MA_VEHICULOS_P_EDAD' "
        "and dbo.sysobjects.xtype = 'tr')\r\ndrop trigger [dbo].[FMT_MA_VEHICULOS_P_EDAD]"));
    ok(QStringLiteral("INSERT INTO MA_VEHICULOS (Codigo, P_EDAD) VALUES ('V5', 3)"));
    ok(texto);
    ok(QStringLiteral("DROP VIEW SS_MA_VEHICULOS"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM INFORMATION_SCHEMA.VIEWS")).toInt(), 0);
    ok(QStringLiteral("DROP TABLE MA_VEHICULOS"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM sysobjects")).toInt(), 0);
}

TEST_F(Catalogo, RenombrarTablasYColumnas) {
    crearVehiculos();
    // Every rename succeeds with SQL Server's caution, as information only.
    const ado::ResultadoLote r =
        ok(QStringLiteral("EXEC sp_rename 'MA_VEHICULOS.Serie', 'NroSerie', 'COLUMN'"));
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].NativeError, 15477);
    EXPECT_EQ(r.messages[0].Severidad, 10);
    EXPECT_TRUE(r.messages[0].Description.startsWith(QStringLiteral("Caution: Changing any part")));
    EXPECT_FALSE(ado::esError(r.messages[0]));
    EXPECT_EQ(
        valor(
            QStringLiteral(
                "SELECT DATA_TYPE FROM INFORMATION_SCHEMA.COLUMNS WHERE COLUMN_NAME = 'NroSerie'"))
            .toString(),
        QStringLiteral("nvarchar"));
    ok(QStringLiteral("sp_rename 'dbo.MA_VEHICULOS', 'VEHICULOS'"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM VEHICULOS")).toInt(), 1);
    EXPECT_EQ(falla(QStringLiteral("SELECT * FROM MA_VEHICULOS")).NativeError, 208);
    EXPECT_EQ(falla(QStringLiteral("EXEC sp_rename 'NoHay', 'Otro'")).NativeError, 15248);
}

// Renaming a key's index renames the constraint: duplicates name it, and DROP
// CONSTRAINT finds it under its new name only.
TEST_F(Catalogo, RenombrarElIndiceDeUnaClaveRenombraLaRestriccion) {
    crearVehiculos();
    ok(QStringLiteral("EXEC sp_rename 'MA_VEHICULOS.PK_MA_VEHICULOS', 'PK_VEHICULOS', 'INDEX'"));
    EXPECT_EQ(valor(QStringLiteral("SELECT xtype FROM sysobjects WHERE name = 'PK_VEHICULOS'"))
                  .toString(),
              QStringLiteral("PK"));
    const ado::Error e = falla(QStringLiteral("INSERT INTO MA_VEHICULOS (Codigo) VALUES ('V1')"));
    EXPECT_EQ(e.NativeError, 2627);
    EXPECT_EQ(e.Description,
              QStringLiteral("Violation of PRIMARY KEY constraint 'PK_VEHICULOS'. Cannot insert "
                             "duplicate key in object 'dbo.MA_VEHICULOS'."));
    EXPECT_EQ(falla(QStringLiteral("ALTER TABLE MA_VEHICULOS DROP CONSTRAINT PK_MA_VEHICULOS"))
                  .NativeError,
              3728);
    ok(QStringLiteral("ALTER TABLE MA_VEHICULOS DROP CONSTRAINT PK_VEHICULOS"));
    ok(QStringLiteral("INSERT INTO MA_VEHICULOS (Codigo) VALUES ('V1')"));
}

// ALTER COLUMN keeps an identity column's IDENTITY through this and later rebuilds.
TEST_F(Catalogo, AlterColumnConservaLaIdentidad) {
    ok(QStringLiteral(
        "CREATE TABLE Numerada (id int IDENTITY (1, 1) NOT NULL, a nvarchar(5) NULL)"));
    ok(QStringLiteral("INSERT INTO Numerada (a) VALUES ('x')"));
    ok(QStringLiteral("ALTER TABLE Numerada ALTER COLUMN id bigint NOT NULL"));
    ok(QStringLiteral("ALTER TABLE Numerada ALTER COLUMN a nvarchar(10) NULL"));
    ok(QStringLiteral("ALTER TABLE Numerada ADD b int NULL CONSTRAINT DF_Numerada_b DEFAULT (1)"));
    ok(QStringLiteral("INSERT INTO Numerada (a) VALUES ('y')"));
    const auto f = filas(QStringLiteral("SELECT id, a FROM Numerada ORDER BY id"));
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0][0].toInt(), 1);
    EXPECT_EQ(f[1][0].toInt(), 2);
    EXPECT_EQ(f[1][1].toString(), QStringLiteral("y"));
}

TEST_F(Catalogo, QuitarRestriccionesYColumnas) {
    crearVehiculos();
    ok(
        QStringLiteral("ALTER TABLE dbo.MA_VEHICULOS ADD P_Km int Not Null CONSTRAINT "
                       "DF_MA_VEHICULOS_P_Km DEFAULT (0)"));
    ok(QStringLiteral("CREATE INDEX IX_MA_VEHICULOS_1 ON MA_VEHICULOS (Modelo)"));
    const ado::Error dependiente =
        falla(QStringLiteral("ALTER TABLE MA_VEHICULOS DROP COLUMN P_Km"));
    EXPECT_EQ(dependiente.NativeError, 5074);
    ok(QStringLiteral("ALTER TABLE MA_VEHICULOS DROP CONSTRAINT DF_MA_VEHICULOS_P_Km"));
    EXPECT_TRUE(
        valor(
            QStringLiteral(
                "SELECT COLUMN_DEFAULT FROM INFORMATION_SCHEMA.COLUMNS WHERE COLUMN_NAME = 'P_Km'"))
            .isNull());
    ok(QStringLiteral("ALTER TABLE MA_VEHICULOS DROP COLUMN P_Km"));
    EXPECT_EQ(falla(QStringLiteral("SELECT P_Km FROM MA_VEHICULOS")).NativeError, 207);
    EXPECT_EQ(valor(QStringLiteral("SELECT Modelo FROM MA_VEHICULOS")).toString(),
              QStringLiteral("Ford"));
    EXPECT_EQ(falla(QStringLiteral("ALTER TABLE MA_VEHICULOS DROP CONSTRAINT NoHay")).NativeError,
              3728);
    // An index lets its column grow, never shrink.
    ok(QStringLiteral("ALTER TABLE MA_VEHICULOS ALTER COLUMN Modelo nvarchar(60) NULL"));
    EXPECT_EQ(falla(QStringLiteral("ALTER TABLE MA_VEHICULOS ALTER COLUMN Modelo nvarchar(4) NULL"))
                  .NativeError,
              5074);
    ok(
        QStringLiteral("DROP INDEX IX_MA_VEHICULOS_1 ON MA_VEHICULOS; ALTER TABLE MA_VEHICULOS "
                       "ALTER COLUMN Modelo nvarchar(4) NULL"));
    EXPECT_EQ(falla(QStringLiteral("ALTER TABLE MA_VEHICULOS ALTER COLUMN Modelo nvarchar(3) NULL"))
                  .NativeError,
              8152);
    ok(QStringLiteral("CREATE INDEX IX_MA_VEHICULOS_1 ON MA_VEHICULOS (Modelo)"));
    ok(QStringLiteral("ALTER TABLE MA_VEHICULOS DROP CONSTRAINT PK_MA_VEHICULOS"));
    ok(QStringLiteral("INSERT INTO MA_VEHICULOS (Codigo) VALUES ('V1')"));
    EXPECT_EQ(
        valor(QStringLiteral("SELECT COUNT(*) FROM sysindexes WHERE name = 'IX_MA_VEHICULOS_1'"))
            .toInt(),
        1);
}

TEST_F(Catalogo, CabecerasClasicasDeLosScripts) {
    crearVehiculos();
    ok(QStringLiteral(
        "if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[MA_VEHICULOS]') and "
        "OBJECTPROPERTY(id, N'IsUserTable') = 1)\ndrop table [dbo].[MA_VEHICULOS]"));
    EXPECT_EQ(falla(QStringLiteral("SELECT * FROM MA_VEHICULOS")).NativeError, 208);
    crearVehiculos();
    ok(QStringLiteral(
        "IF NOT EXISTS (SELECT name FROM sysindexes WHERE name = 'IX_MA_VEHICULOS') CREATE INDEX "
        "IX_MA_VEHICULOS ON MA_VEHICULOS (Matricula)"));
    ok(QStringLiteral(
        "IF NOT EXISTS (SELECT name FROM sysindexes WHERE name = 'ix_ma_vehiculos') CREATE INDEX "
        "IX_MA_VEHICULOS ON MA_VEHICULOS (Matricula)"));
    EXPECT_EQ(valor(QStringLiteral(
                        "SELECT COUNT(*) FROM syscolumns WHERE id = OBJECT_ID('MA_VEHICULOS')"))
                  .toInt(),
              8);
}

// Object ids start at SQL Server's first user id and each new one follows the
// largest in use, whatever was dropped before it.
TEST_F(Catalogo, IdsDesdeElPrimeroDeSqlServerYSiguiendoAlMayor) {
    ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM sysobjects")).toInt(), 0);
    ok(QStringLiteral("CREATE TABLE A (x int NOT NULL CONSTRAINT PK_A PRIMARY KEY)"));
    ok(QStringLiteral("CREATE VIEW VA AS SELECT x FROM A"));
    const auto ids = filas(QStringLiteral("SELECT name, id FROM sysobjects ORDER BY id"));
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[0][0].toString(), QStringLiteral("A"));
    EXPECT_EQ(ids[0][1].toLongLong(), 1977058001);
    EXPECT_EQ(ids[1][1].toLongLong(), 1977058002);
    EXPECT_EQ(ids[2][0].toString(), QStringLiteral("VA"));
    EXPECT_EQ(ids[2][1].toLongLong(), 1977058003);
    EXPECT_EQ(valor(QStringLiteral("SELECT OBJECT_ID('VA')")).toLongLong(), 1977058003);
    ok(QStringLiteral("DROP VIEW VA"));
    ok(QStringLiteral("CREATE TABLE B (y int)"));
    EXPECT_EQ(valor(QStringLiteral("SELECT id FROM sysobjects WHERE name = 'B'")).toLongLong(),
              1977058003);
    ok(QStringLiteral("DROP TABLE A"));
    ok(QStringLiteral("DROP TABLE B"));
    ok(QStringLiteral("CREATE TABLE C (z int)"));
    EXPECT_EQ(valor(QStringLiteral("SELECT id FROM sysobjects WHERE name = 'C'")).toLongLong(),
              1977058001);
}

TEST_F(Catalogo, EsquemasDeOpenSchema) {
    crearVehiculos();
    ok(QStringLiteral("CREATE VIEW MA_CHOFERES AS SELECT Codigo FROM MA_VEHICULOS"));
    const ado::Filas t = cn->schema(ado::adSchemaTables, {});
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.columns[2].name, QStringLiteral("TABLE_NAME"));
    EXPECT_EQ(t.rows[0][3].toString(), QStringLiteral("TABLE"));
    EXPECT_EQ(t.rows[1][3].toString(), QStringLiteral("VIEW"));
    const ado::Filas c =
        cn->schema(ado::adSchemaColumns, {QVariant(QStringLiteral("gestion")), QVariant(),
                                          QVariant(QStringLiteral("ma_vehiculos"))});
    ASSERT_EQ(c.rows.size(), 8u);
    EXPECT_EQ(c.rows[0][3].toString(), QStringLiteral("Codigo"));
    EXPECT_EQ(c.rows[0][11].toInt(), 130);
    EXPECT_EQ(c.rows[0][10].toBool(), false);
    // DATA_TYPE is the OLE DB type: ntext is a long DBTYPE_WSTR, told apart by its flags.
    EXPECT_EQ(c.rows[0][9].toInt(), 0x8);
    EXPECT_EQ(c.rows[6][3].toString(), QStringLiteral("Caracteristicas"));
    EXPECT_EQ(c.rows[6][11].toInt(), 130);
    EXPECT_EQ(c.rows[6][9].toInt(), 0x8 | 0x80 | 0x60);
    EXPECT_TRUE(cn->schema(ado::adSchemaColumns, {QVariant(QStringLiteral("otra"))}).rows.empty());
}

}  // namespace
}  // namespace prueba
