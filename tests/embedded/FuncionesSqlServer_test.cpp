// SQL Server's built-in functions with its own results: CONVERT / CAST, the
// date arithmetic, @@ERROR and OBJECT_ID.
#include "Fixture.h"

namespace prueba {
namespace {

class FuncionesSqlServer : public ServidorLocal {};

TEST_F(FuncionesSqlServer, ConvertYCastDanElValorDelTipo) {
    comprobarValores({
        // Without a length a text type holds 30 characters here, not 1.
        {"SELECT CAST('abc' AS nvarchar)", "abc"},
        {"SELECT CONVERT(varchar, 'abcdefghijklmnopqrstuvwxyz0123456789')",
         "abcdefghijklmnopqrstuvwxyz0123"},
        {"SELECT CAST('abcdef' AS char(2))", "ab"},
        {"SELECT CONVERT(date, '2026-12-07 10:30:15')", "2026-12-07"},
        {"SELECT CONVERT(datetime, '07/12/2026 10:30', 103)", "2026-12-07 10:30:00.000"},
        {"SELECT CAST(2.675 AS decimal(10,2))", "2.68"},
        {"SELECT CAST('-12.5' AS numeric(10,0))", "-13"},
        {"SELECT CAST(' 1.23456 ' AS money)", "1.2346"},
        {"SELECT CAST('' AS int)", "0"},
        {"SELECT CAST(2.9 AS int)", "2"},
        {"SELECT CAST('true' AS bit)", "1"},
        {"SELECT CAST('6F9619FF-8B86-D011-B42D-00C04FC964FF' AS uniqueidentifier)",
         "6F9619FF-8B86-D011-B42D-00C04FC964FF"},
        {"SELECT CAST(NULL AS decimal(10,2))", nullptr},
    });
}

TEST_F(FuncionesSqlServer, ConversionesImposiblesFallan) {
    comprobarErrores({
        {"SELECT CAST('abc' AS decimal(10,2))", 8114,
         "Error converting data type varchar to numeric."},
        {"SELECT CAST('' AS decimal(10,2))", 8114,
         "Error converting data type varchar to numeric."},
        {"SELECT CAST('abc' AS float)", 8114, "Error converting data type varchar to float."},
        {"SELECT CAST('x' AS money)", 235, "Cannot convert a char value to money."},
        {"SELECT CAST(123.4 AS decimal(3,1))", 8115, "Arithmetic overflow error converting"},
        {"SELECT CAST(300 AS tinyint)", 220, "Arithmetic overflow error for data type tinyint"},
        {"SELECT CAST('2.5' AS int)", 245, "Conversion failed when converting the varchar value"},
        {"SELECT CONVERT(datetime, 'ayer')", 241, "Conversion failed when converting date"},
    });
}

TEST_F(FuncionesSqlServer, DateaddYDatediffCuentanComoSqlServer) {
    comprobarValores({
        {"SELECT DATEADD(week, 1, '2026-12-07')", "2026-12-14 00:00:00.000"},
        {"SELECT DATEADD(wk, -1, '2026-12-07')", "2026-11-30 00:00:00.000"},
        {"SELECT DATEADD(qq, 1, '2026-12-07')", "2027-03-07 00:00:00.000"},
        {"SELECT DATEADD(ms, 500, '2026-12-07')", "2026-12-07 00:00:00.500"},
        {"SELECT DATEADD(hh, 25, '2026-12-07 10:00')", "2026-12-08 11:00:00.000"},
        {"SELECT DATEADD(y, 1, '2026-12-31')", "2027-01-01 00:00:00.000"},  // dayofyear
        // Boundaries crossed, not time elapsed.
        {"SELECT DATEDIFF(hour, '2026-12-07 10:59', '2026-12-07 11:00')", "1"},
        {"SELECT DATEDIFF(hour, '2026-12-07 10:00', '2026-12-07 10:59')", "0"},
        {"SELECT DATEDIFF(minute, '2026-12-07 10:59:59', '2026-12-07 11:00:00')", "1"},
        {"SELECT DATEDIFF(second, '2026-12-07 10:00:00.900', '2026-12-07 10:00:01.100')", "1"},
        {"SELECT DATEDIFF(hour, '2026-12-07 11:00', '2026-12-07 10:59')", "-1"},
        {"SELECT DATEDIFF(week, '2026-12-12', '2026-12-13')", "1"},  // Saturday to Sunday
        {"SELECT DATEDIFF(week, '2026-12-13', '2026-12-19')", "0"},
        {"SELECT DATEDIFF(quarter, '2026-03-31', '2026-04-01')", "1"},
        {"SELECT DATEDIFF(ms, '2026-12-07 10:00:00', '2026-12-07 10:00:01.250')", "1250"},
        {"SELECT DATEDIFF(day, '2026-12-07T23:59:00', '2026-12-08')", "1"},
    });
    for (const char* sql : {"SELECT DATEADD(xx, 1, '2026-12-07')",
                            "SELECT DATEDIFF(semana, '2026-12-07', '2026-12-08')"}) {
        EXPECT_EQ(falla(QString::fromUtf8(sql)).NativeError, 155) << sql;
    }
}

TEST_F(FuncionesSqlServer, FechasConTComparanComoElMomento) {
    ok(QStringLiteral("CREATE TABLE F (f datetime NULL)"));
    ok(QStringLiteral("INSERT INTO F VALUES ('2026-12-07 10:00:00.000')"));
    EXPECT_EQ(
        valor(QStringLiteral("SELECT COUNT(*) FROM F WHERE f = '2026-12-07T10:00:00'")).toInt(), 1);
    EXPECT_EQ(
        valor(QStringLiteral("SELECT COUNT(*) FROM F WHERE f < '2026-12-07T09:00:00'")).toInt(), 0);
}

TEST_F(FuncionesSqlServer, ArrobaErrorDecideElCommit) {
    ok(QStringLiteral("CREATE TABLE K (c int NOT NULL CONSTRAINT PK_K PRIMARY KEY)"));
    ok(QStringLiteral("INSERT INTO K VALUES (1)"));
    const QString guion = QStringLiteral(
        "BEGIN TRAN\nINSERT INTO K VALUES (%1)\nIF @@ERROR <> 0 ROLLBACK ELSE COMMIT");
    ok(guion.arg(2));
    EXPECT_EQ(falla(guion.arg(1)).NativeError, 2627);
    EXPECT_EQ(cn->transCount(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM K")).toInt(), 2);
    // The number stays with the session until the next statement succeeds.
    falla(QStringLiteral("INSERT INTO K VALUES (1)"));
    EXPECT_EQ(valor(QStringLiteral("SELECT @@ERROR")).toInt(), 2627);
    EXPECT_EQ(valor(QStringLiteral("SELECT @@ERROR")).toInt(), 0);
}

TEST_F(FuncionesSqlServer, ObjectIdFiltraPorTipo) {
    ok(QStringLiteral("CREATE TABLE T1 (a int NULL)"));
    ok(QStringLiteral("CREATE VIEW V1 AS SELECT a FROM T1"));
    const qint64 t1 = valor(QStringLiteral("SELECT OBJECT_ID('T1')")).toLongLong();
    ASSERT_NE(t1, 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT OBJECT_ID('dbo.T1', 'U')")).toLongLong(), t1);
    EXPECT_TRUE(valor(QStringLiteral("SELECT OBJECT_ID('T1', 'V')")).isNull());
    EXPECT_FALSE(valor(QStringLiteral("SELECT OBJECT_ID('[V1]', 'v')")).isNull());
    EXPECT_EQ(
        valor(QStringLiteral("SELECT OBJECTPROPERTY(OBJECT_ID('T1'), 'IsUserTable')")).toInt(), 1);
}

// A column without a name has none for the client, whatever the engine wrote for it.
TEST_F(FuncionesSqlServer, StringAggOrdenadoNoNombraLaColumna) {
    ok(QStringLiteral("CREATE TABLE N (t varchar(5))"));
    ok(QStringLiteral("INSERT INTO N VALUES ('b'), ('a')"));
    const auto r = ok(QStringLiteral("SELECT STRING_AGG(t, ',') WITHIN GROUP (ORDER BY t DESC), "
                                     "STRING_AGG(t, ';') WITHIN GROUP (ORDER BY t) AS lista FROM N"));
    ASSERT_TRUE(r.filas);
    ASSERT_EQ(r.filas->columns.size(), 2u);
    EXPECT_EQ(r.filas->columns[0].name, QString());
    EXPECT_EQ(r.filas->columns[1].name, QStringLiteral("lista"));
    EXPECT_EQ(r.filas->rows.front()[0].toString(), QStringLiteral("b,a"));
    EXPECT_EQ(r.filas->rows.front()[1].toString(), QStringLiteral("a;b"));
}

}  // namespace
}  // namespace prueba
