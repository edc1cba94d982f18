// @@ROWCOUNT after each kind of statement, as SQL Server sets it: the rows a
// query returns or reads into variables, 1 for an assignment, 0 after options,
// messages, transaction and cursor housekeeping; kept by EXECUTE and DECLARE.
#include "Fixture.h"

namespace prueba {
namespace {

class CuentaFilas : public ServidorLocal {
  protected:
    void SetUp() override {
        ServidorLocal::SetUp();
        ok(QStringLiteral("CREATE TABLE K (c int NOT NULL CONSTRAINT PK_K PRIMARY KEY)"));
        ok(QStringLiteral("INSERT INTO K VALUES (1), (2), (3)"));
        ok(QStringLiteral("CREATE PROCEDURE dos AS SELECT 1 UNION ALL SELECT 2"));
        ok(
            QStringLiteral("CREATE PROCEDURE dosYVuelve AS BEGIN SELECT 1 UNION ALL SELECT 2 "
                           "RETURN END"));
    }
};

TEST_F(CuentaFilas, CadaSentenciaCuentaComoEnElServidor) {
    // Each batch first leaves 2 in @@ROWCOUNT (two rows written into @t), then
    // runs the statement under test and reads @@ROWCOUNT last.
    const QString antes = QStringLiteral(
        "DECLARE @t TABLE (c int) DECLARE @v int\n"
        "INSERT INTO @t VALUES (10), (20)\n");
    const casos::Valor tabla[] = {
        // Queries: the rows returned or read, 1 without FROM.
        {"SELECT c FROM K UNION ALL SELECT 4", "1;2;3;4;4"},
        {"SELECT c FROM K WHERE c < 0", "0"},
        {"SELECT @v = c FROM K", "3"},
        {"SELECT @v = c FROM K WHERE c < 0", "0"},
        {"SELECT @v = 5", "1"},
        {"UPDATE K SET c = c WHERE c > 1", "2"},
        // Simple assignments: 1.
        {"SET @v = 7", "1"},
        {"SET @v += 1", "1"},
        {"SET @v = (SELECT COUNT(*) FROM K)", "1"},
        {"DECLARE @w int = 3", "1"},
        // Left as it was: a DECLARE without a value, SET NOCOUNT (which
        // triggers run before reading the count), an EXECUTE whose scope
        // counts nothing.
        {"DECLARE @w int", "2"},
        {"SET NOCOUNT ON", "2"},
        {"EXEC ('DECLARE @x int')", "2"},
        // What the procedure's last statement left.
        {"EXEC dos", "1;2;2"},
        {"EXEC ('SELECT c FROM K')", "1;2;3;3"},
        {"EXEC dosYVuelve", "1;2;1"},
        // Reset to 0.
        {"SET XACT_ABORT OFF", "0"},
        {"USE Gestion", "0"},
        {"PRINT 'x'", "0"},
        {"RAISERROR ('aviso', 0, 1)", "0"},
        {"BEGIN TRANSACTION", "0"},
        {"BEGIN TRANSACTION COMMIT TRANSACTION", "0"},
        {"CREATE TABLE #x (a int)", "0"},
        {"DECLARE c CURSOR FOR SELECT c FROM K OPEN c CLOSE c DEALLOCATE c", "0"},
        {"DECLARE c CURSOR FOR SELECT c FROM K OPEN c CLOSE c", "0"},
        // DECLARE CURSOR and FETCH: 1.
        {"DECLARE c CURSOR FOR SELECT c FROM K", "1"},
        {"DECLARE c CURSOR FOR SELECT c FROM K OPEN c FETCH NEXT FROM c INTO @v", "1"},
        {"DECLARE c CURSOR FOR SELECT c FROM K OPEN c FETCH NEXT FROM c", "1;1"},
        // An IF or WHILE test is a statement of its own: it reads the
        // previous count and leaves 0.
        {"IF @@ROWCOUNT = 2 SELECT @@ROWCOUNT", "0;1"},
        {"IF @@ROWCOUNT > 0 AND @@ROWCOUNT = 2 SELECT 9 ELSE SELECT 8", "9;1"},
        {"IF @@ROWCOUNT = 2 EXEC ('DECLARE @x int')", "0"},
        {"WHILE @@ROWCOUNT = 2 BREAK", "0"},
        // A statement that fails counts nothing.
        {"BEGIN TRY INSERT INTO K VALUES (1) END TRY BEGIN CATCH END CATCH", "0"},
    };
    for (const casos::Valor& c : tabla) {
        QString sql = antes + QString::fromUtf8(c.sql) + QStringLiteral("\nSELECT @@ROWCOUNT");
        if (QString::fromUtf8(c.sql).startsWith(QLatin1String("BEGIN TRANSACTION"))) {
            sql += QStringLiteral(" IF @@TRANCOUNT > 0 ROLLBACK");
        }
        if (QString::fromUtf8(c.sql).contains(QLatin1String("CURSOR")) &&
            !QString::fromUtf8(c.sql).contains(QLatin1String("DEALLOCATE"))) {
            sql += QStringLiteral(" DEALLOCATE c");
        }
        EXPECT_EQ(textoResultados(sql), QString::fromUtf8(c.esperado)) << c.sql;
    }
}

TEST_F(CuentaFilas, UnaFuncionNoCambiaLaCuentaDeQuienLaLlama) {
    // A scalar function's own assignments run inside the caller's statement.
    ok(
        QStringLiteral("CREATE FUNCTION dbo.f (@a int) RETURNS int AS BEGIN DECLARE @b int "
                       "SET @b = @a + 1 RETURN @b END"));
    EXPECT_EQ(textoResultados(QStringLiteral("SELECT c FROM K UNION ALL SELECT 4 "
                                    "SELECT @@ROWCOUNT, dbo.f(1)")),
              QStringLiteral("1;2;3;4;4|2"));
}

TEST_F(CuentaFilas, LaCuentaSigueEnElLoteSiguiente) {
    ok(QStringLiteral("SELECT c FROM K"));
    EXPECT_EQ(textoResultados(QStringLiteral("SELECT @@ROWCOUNT")), QStringLiteral("3"));
    ok(QStringLiteral("UPDATE K SET c = c"));
    EXPECT_EQ(textoResultados(QStringLiteral("SELECT ROWCOUNT_BIG()")), QStringLiteral("3"));
}

}  // namespace
}  // namespace prueba
