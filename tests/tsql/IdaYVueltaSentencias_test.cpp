// Data statements, variables, control of flow, transactions, EXEC, cursors.
#include "SoporteParser.h"

namespace prueba_tsql {
namespace {

TEST(IdaYVuelta, Dml) {
    vuelvenIguales({
        "INSERT INTO Clientes VALUES (1, 'a')",
        "INSERT INTO Clientes (Codigo, Nombre) VALUES (1, N'a'), (2, DEFAULT), (3, NULL)",
        "INSERT INTO #t SELECT * FROM Clientes",
        "INSERT INTO @t (a) SELECT 1 UNION ALL SELECT 2",
        "INSERT INTO #t EXEC dbo.Listar @a = 1",
        "INSERT INTO #t EXEC ('SELECT 1')",
        "INSERT INTO Clientes DEFAULT VALUES",
        "INSERT TOP (5) INTO t WITH (TABLOCK) (a) OUTPUT inserted.a, inserted.* INTO @log (a) "
        "VALUES (1)",
        "WITH c AS (SELECT 1 AS n) INSERT INTO t (n) SELECT n FROM c",
        "UPDATE Clientes SET Nombre = 'x', Saldo += 10, Alta = DEFAULT WHERE Codigo = 1",
        "UPDATE c SET c.Saldo = p.Total FROM Clientes AS c JOIN Pedidos AS p ON p.Cliente = "
        "c.Codigo",
        "UPDATE t SET @v = a = a + 1, @w = b",
        "UPDATE TOP (1) t WITH (ROWLOCK) SET a = 1 OUTPUT deleted.a, inserted.a WHERE b = 2",
        "UPDATE t SET a = 1 WHERE CURRENT OF c",
        "UPDATE t SET a = 1 WHERE CURRENT OF GLOBAL c",
        "DELETE FROM Clientes WHERE Codigo = 1",
        "DELETE Clientes",
        "DELETE c FROM Clientes AS c JOIN Bajas AS b ON b.Codigo = c.Codigo",
        "DELETE TOP (10) FROM t OUTPUT deleted.* WHERE a = 1",
        "DELETE FROM t WHERE CURRENT OF c",
        "WITH v AS (SELECT * FROM t) DELETE FROM v",
        "MERGE INTO Destino AS d USING Origen AS o ON d.Id = o.Id WHEN MATCHED AND d.x <> o.x "
        "THEN UPDATE SET x = o.x WHEN NOT MATCHED THEN INSERT (Id, x) VALUES (o.Id, o.x) WHEN "
        "NOT MATCHED BY SOURCE THEN DELETE OUTPUT $action, inserted.Id",
        "MERGE INTO t USING (SELECT 1 AS Id) AS s ON t.Id = s.Id WHEN NOT MATCHED THEN INSERT "
        "DEFAULT VALUES",
        "TRUNCATE TABLE dbo.Registro",
    });
}

TEST(IdaYVuelta, Procedural) {
    vuelvenIguales({
        "DECLARE @a int",
        "DECLARE @a int = 1, @b nvarchar(max) = N'x', @c decimal(10, 2), @d CURSOR",
        "DECLARE @t TABLE (Id int IDENTITY(1, 1) PRIMARY KEY, Nombre varchar(20) NOT NULL "
        "DEFAULT '', UNIQUE (Nombre))",
        "DECLARE c CURSOR LOCAL FAST_FORWARD FOR SELECT a FROM t",
        "DECLARE c INSENSITIVE CURSOR SCROLL FOR SELECT a FROM t",
        "DECLARE c CURSOR FOR SELECT a FROM t FOR UPDATE OF a, b",
        "SET @a = 1",
        "SET @a += 1",
        "SET @s = (SELECT MAX(a) FROM t)",
        "SET NOCOUNT ON",
        "SET XACT_ABORT OFF",
        "SET ANSI_NULLS, QUOTED_IDENTIFIER ON",
        "SET DATEFORMAT dmy",
        "SET DATEFORMAT @formato",
        "SET LANGUAGE Español",
        "SET LANGUAGE N'us_english'",
        "SET IDENTITY_INSERT dbo.Clientes ON",
        "SET LOCK_TIMEOUT 1000",
        "SET LOCK_TIMEOUT -1",
        "SET ROWCOUNT 0",
        "SET TRANSACTION ISOLATION LEVEL READ COMMITTED",
        "SET STATISTICS IO OFF",
        "IF @a = 1 SELECT 1",
        "IF @a = 1 SELECT 1 ELSE SELECT 2",
        "IF @a = 1 SELECT 1 ELSE IF @a = 2 SELECT 2 ELSE IF @a = 3 SELECT 3 ELSE SELECT 4",
        "IF NOT EXISTS (SELECT * FROM sys.columns WHERE object_id = OBJECT_ID(N'dbo.t') AND "
        "name = 'x') ALTER TABLE t ADD x int NULL",
        "IF COL_LENGTH(N'[dbo].[Shipment]', N'X') IS NULL BEGIN PRINT 'falta'; END",
        "WHILE @i < 10 BEGIN SET @i += 1; IF @i = 5 CONTINUE; IF @i = 8 BREAK; END",
        "BEGIN SELECT 1; SELECT 2; END",
        "BEGIN TRY SELECT 1 / 0; END TRY BEGIN CATCH SELECT ERROR_NUMBER(), ERROR_MESSAGE(); "
        "END CATCH",
        "BEGIN TRY BEGIN TRAN; UPDATE t SET a = 1; COMMIT TRAN; END TRY BEGIN CATCH IF "
        "@@TRANCOUNT > 0 ROLLBACK TRAN; THROW; END CATCH",
        "otra:",
        "GOTO otra",
        "GOTO [otra etiqueta]",
        "IF @a = 1 THROW ELSE THROW 50000, 'x', 1",
        "RETURN",
        "RETURN 5",
        "RETURN @@ERROR",
        "WAITFOR DELAY '00:00:01'",
        "WAITFOR TIME @hora",
        "PRINT 'hola ' + CAST(@n AS varchar(10))",
        "RAISERROR('Falta %s', 16, 1, @nombre) WITH NOWAIT, LOG",
        "RAISERROR(50001, 10, 1)",
        "THROW 50000, 'mal', 1",
        "THROW",
        "BEGIN TRAN",
        "BEGIN TRANSACTION Alta",
        "COMMIT",
        "COMMIT TRANSACTION",
        "COMMIT WORK",
        "ROLLBACK TRAN @nombre",
        "BEGIN TRAN [alta de cliente]",
        "SAVE TRANSACTION punto",
        "EXEC dbo.Alta",
        "EXEC @rc = dbo.Alta 1, 'x', @b = @v OUTPUT, @c = DEFAULT",
        "EXEC sp_help Clientes",
        "EXEC sp_executesql N'SELECT @a', N'@a int', @a = 1",
        "EXEC @proc",
        "EXEC dbo.Alta -1 WITH RECOMPILE",
        "EXEC ('SELECT 1' + @resto)",
        "USE [Gestión]",
        "OPEN c",
        "OPEN GLOBAL c",
        "FETCH NEXT FROM c INTO @a, @b",
        "FETCH ABSOLUTE 3 FROM c INTO @a",
        "FETCH RELATIVE -1 FROM @cur",
        "FETCH c",
        "CLOSE c",
        "DEALLOCATE c",
    });
}

TEST(IdaYVuelta, LoteDeVariasSentencias) {
    const QString texto = q(
        "DECLARE @i int = 0\n"
        "WHILE @i < 3\n"
        "BEGIN\n"
        "  SET @i = @i + 1\n"
        "  PRINT @i\n"
        "END\n"
        "SELECT @i;\nTHROW 50000, 'x', 1");
    EXPECT_EQ(normalizado(texto).toStdString(),
              "DECLARE @i int = 0;\nWHILE @i < 3 BEGIN SET @i = @i + 1; PRINT @i; END;\n"
              "SELECT @i;\nTHROW 50000, 'x', 1");
}

}  // namespace
}  // namespace prueba_tsql
