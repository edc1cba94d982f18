// Definitions, rights, principals and maintenance.
#include "SoporteParser.h"

namespace prueba_tsql {
namespace {

TEST(IdaYVuelta, Tablas) {
    vuelvenIguales({
        "CREATE TABLE dbo.Clientes (Codigo nvarchar(10) NOT NULL, Nombre nvarchar(50) NULL, "
        "Saldo money NULL DEFAULT 0, Alta datetime NOT NULL CONSTRAINT DF_Alta DEFAULT "
        "GETDATE()) ON [PRIMARY]",
        "CREATE TABLE t (Id int IDENTITY(1, 1) NOT NULL, Foto varbinary(max) NULL, Notas "
        "ntext NULL) ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]",
        "CREATE TABLE t (Id int IDENTITY(-10, -1) PRIMARY KEY CLUSTERED, Ref uniqueidentifier "
        "ROWGUIDCOL NOT NULL DEFAULT NEWID(), Total AS Cantidad * Precio PERSISTED, Cantidad "
        "int, Precio decimal(18, 4), rv rowversion)",
        "CREATE TABLE t (a int CONSTRAINT CK_a CHECK (a > 0), b int REFERENCES u (Id) ON "
        "DELETE CASCADE ON UPDATE SET NULL, c varchar(10) COLLATE Modern_Spanish_CI_AS UNIQUE "
        "NONCLUSTERED)",
        "CREATE TABLE t (a int, b int, CONSTRAINT PK_t PRIMARY KEY CLUSTERED (a ASC, b DESC) "
        "WITH (PAD_INDEX = OFF, FILLFACTOR = 90) ON [PRIMARY], CONSTRAINT FK_t_u FOREIGN KEY "
        "(b) REFERENCES dbo.u (Id) NOT FOR REPLICATION, CHECK (a < b), UNIQUE (b))",
        "CREATE TABLE #t (a int)",
        "ALTER TABLE t ADD x int NULL, y varchar(10) NOT NULL DEFAULT '' WITH VALUES",
        "ALTER TABLE t WITH NOCHECK ADD CONSTRAINT FK_t FOREIGN KEY (b) REFERENCES u (Id)",
        "ALTER TABLE t WITH CHECK ADD CONSTRAINT CK_t CHECK (a > 0)",
        "ALTER TABLE t ADD CONSTRAINT DF_t_a DEFAULT 0 FOR a",
        "ALTER TABLE t ADD CONSTRAINT DF_t_b DEFAULT 'x' FOR b WITH VALUES",
        "ALTER TABLE t ADD CONSTRAINT PK_t PRIMARY KEY NONCLUSTERED (a)",
        "ALTER TABLE t ALTER COLUMN Nombre nvarchar(100) NOT NULL",
        "ALTER TABLE t ALTER COLUMN Nombre varchar(10) COLLATE Latin1_General_CI_AS NULL",
        "ALTER TABLE t DROP COLUMN a, b",
        "ALTER TABLE t DROP CONSTRAINT DF_t_a, COLUMN IF EXISTS a",
        "ALTER TABLE t DROP FK_t",
        "ALTER TABLE t NOCHECK CONSTRAINT ALL",
        "ALTER TABLE t CHECK CONSTRAINT FK_t, CK_t",
        "ALTER TABLE t WITH CHECK CHECK CONSTRAINT ALL",
        "ALTER TABLE t DISABLE TRIGGER ALL",
        "ALTER TABLE t ENABLE TRIGGER tr_t",
        "ALTER TABLE t SET (LOCK_ESCALATION = TABLE)",
        "ALTER TABLE t ENABLE CHANGE_TRACKING WITH (TRACK_COLUMNS_UPDATED = ON)",
        "ALTER TABLE t DISABLE CHANGE_TRACKING",
        "DROP TABLE t",
        "DROP TABLE IF EXISTS dbo.t, #u",
        "CREATE INDEX IX_t ON t (a)",
        "CREATE UNIQUE NONCLUSTERED INDEX IX_t ON dbo.t (a DESC, b) INCLUDE (c, d) WHERE a IS "
        "NOT NULL WITH (FILLFACTOR = 80, ONLINE = OFF) ON [PRIMARY]",
        "CREATE CLUSTERED INDEX IX_c ON t (a)",
        "CREATE STATISTICS st_a ON t (a, b) WITH FULLSCAN",
        "DROP INDEX IX_t ON t, IX_u ON u",
        "DROP INDEX t.IX_t",
        "CREATE TYPE dbo.Codigo FROM nvarchar(20) NOT NULL",
        "CREATE TYPE Importe FROM decimal(18, 2)",
        "DROP TYPE dbo.Codigo",
        "CREATE SCHEMA ventas AUTHORIZATION dbo",
    });
}

TEST(IdaYVuelta, Modulos) {
    vuelvenIguales({
        "CREATE VIEW dbo.v AS SELECT a FROM t",
        "CREATE OR ALTER VIEW v (x, y) WITH SCHEMABINDING AS SELECT a, b FROM dbo.t WITH CHECK "
        "OPTION",
        "ALTER VIEW v AS WITH c AS (SELECT 1 AS n) SELECT n FROM c",
        "CREATE PROCEDURE dbo.Alta @a int, @b nvarchar(10) = N'x' OUTPUT, @c int = -1 OUT AS "
        "SET NOCOUNT ON; SELECT @a; RETURN 0",
        "CREATE PROC p AS BEGIN SELECT 1; END",
        "CREATE OR ALTER PROCEDURE p(@t dbo.Lista READONLY) WITH RECOMPILE, EXECUTE AS OWNER "
        "AS SELECT * FROM @t",
        "ALTER PROCEDURE p WITH ENCRYPTION AS IF @@TRANCOUNT = 0 RETURN 1 ELSE RETURN 2",
        "CREATE FUNCTION dbo.Doble(@x int) RETURNS int AS BEGIN RETURN @x * 2; END",
        "CREATE FUNCTION f() RETURNS varchar(10) WITH SCHEMABINDING, RETURNS NULL ON NULL INPUT "
        "AS BEGIN DECLARE @r varchar(10) = 'x'; RETURN @r; END",
        "CREATE FUNCTION dbo.Pedidos(@c int) RETURNS TABLE AS RETURN (SELECT * FROM Pedidos "
        "WHERE Cliente = @c)",
        "CREATE FUNCTION dbo.Lista() RETURNS @r TABLE (Id int PRIMARY KEY, Nombre varchar(10)) "
        "AS BEGIN INSERT INTO @r VALUES (1, 'a'); RETURN; END",
        "CREATE TRIGGER tr_t ON dbo.t AFTER INSERT, UPDATE AS IF UPDATE(a) UPDATE t SET b = 1 "
        "FROM t JOIN inserted AS i ON i.Id = t.Id",
        "CREATE TRIGGER tr_t ON t FOR DELETE AS ROLLBACK TRANSACTION",
        "CREATE OR ALTER TRIGGER tr_v ON v INSTEAD OF INSERT NOT FOR REPLICATION AS INSERT INTO "
        "t SELECT * FROM inserted",
        "DROP PROCEDURE IF EXISTS dbo.Alta",
        "DROP PROC p",
        "DROP FUNCTION dbo.Doble",
        "DROP TRIGGER tr_t",
        "DROP VIEW v",
    });
}

TEST(IdaYVuelta, Seguridad) {
    vuelvenIguales({
        "GRANT SELECT, INSERT ON dbo.t TO Ventas",
        "GRANT EXECUTE ON OBJECT::dbo.Alta TO [dominio\\ana] WITH GRANT OPTION",
        "GRANT VIEW DEFINITION ON SCHEMA::dbo TO public",
        "GRANT SELECT (a, b) ON t TO u",
        "DENY DELETE ON t TO u CASCADE",
        "REVOKE SELECT ON t FROM u",
        "REVOKE GRANT OPTION FOR EXECUTE ON p FROM u CASCADE",
        "CREATE LOGIN ana WITH PASSWORD = 'x', DEFAULT_LANGUAGE = Español, CHECK_POLICY = OFF",
        "ALTER LOGIN ana WITH DEFAULT_LANGUAGE = us_english",
        "ALTER LOGIN ana DISABLE",
        "DROP LOGIN ana",
        "CREATE USER ana FOR LOGIN ana WITH DEFAULT_SCHEMA = dbo",
        "CREATE USER invitado WITHOUT LOGIN",
        "ALTER USER ana WITH NAME = ana2",
        "DROP USER ana",
        "CREATE ROLE lectores AUTHORIZATION dbo",
        "ALTER ROLE lectores ADD MEMBER ana",
        "ALTER ROLE lectores DROP MEMBER ana",
        "DROP ROLE lectores",
        "CHECKPOINT",
        "UPDATE STATISTICS dbo.t",
        "UPDATE STATISTICS t IX_t WITH FULLSCAN",
        "UPDATE STATISTICS t (st_a, st_b) WITH SAMPLE 50 PERCENT",
        "DBCC CHECKDB",
        "DBCC CHECKIDENT('dbo.t', RESEED, 0) WITH NO_INFOMSGS",
    });
}

}  // namespace
}  // namespace prueba_tsql
