// The query forms of SQL Server that SQLite spells otherwise or lacks: common
// table expressions, TOP's variants, OFFSET ... FETCH, the set operators'
// precedence and the names of result columns.
#include "Fixture.h"

namespace prueba {
namespace {

class Consultas : public ServidorLocal {
  protected:
    void SetUp() override {
        ServidorLocal::SetUp();
        ok(QStringLiteral(
            "CREATE TABLE Venta (id int IDENTITY, cliente nvarchar(20), importe money, "
            "fecha datetime)\n"
            "INSERT INTO Venta (cliente, importe, fecha) VALUES ('Ana', 10, '2024-01-05'), "
            "('Luis', 30, '2024-02-01'), ('Ana', 30, '2024-02-10'), ('Eva', 20, '2024-03-01'), "
            "('Luis', 5, '2024-03-15')"));
    }
};

TEST_F(Consultas, TablasComunesLeenYRecurrenHastaElLimite) {
    comprobarFilas({
        {"WITH c AS (SELECT cliente, SUM(importe) AS total FROM Venta GROUP BY cliente) "
         "SELECT cliente FROM c WHERE total > 30 ORDER BY cliente",
         "Ana;Luis"},
        {"WITH a AS (SELECT id FROM Venta WHERE importe >= 20), b(n) AS (SELECT COUNT(*) FROM a) "
         "SELECT n FROM b",
         "3"},
        {"WITH r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 3) SELECT n FROM r",
         "1;2;3"},
        {"WITH m(k) AS (SELECT 1 UNION ALL SELECT x.k + 1 FROM m AS x WHERE x.k < 3) "
         "SELECT m.k, COUNT(v.id) FROM m LEFT JOIN Venta v ON MONTH(v.fecha) = m.k "
         "GROUP BY m.k ORDER BY m.k",
         "1,1;2,2;3,2"},
        // Levels 0 to 100 are within SQL Server's default limit.
        {"WITH r(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM r WHERE n < 100) "
         "SELECT COUNT(*) FROM r",
         "101"},
        {"WITH r(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM r WHERE n < 200) "
         "SELECT COUNT(*) FROM r OPTION (MAXRECURSION 200)",
         "201"},
        {"WITH r(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM r WHERE n < 1000) "
         "SELECT COUNT(*) FROM r OPTION (MAXRECURSION 0)",
         "1001"},
    });
    comprobarErrores({
        {"WITH r(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM r WHERE n < 101) "
         "SELECT COUNT(*) FROM r",
         530,
         "The statement terminated. The maximum recursion 100 has been exhausted before "
         "statement completion."},
        // A recursion that never ends stops at the statement's own limit.
        {"WITH r(n) AS (SELECT 1 UNION ALL SELECT n FROM r) SELECT n FROM r "
         "OPTION (MAXRECURSION 5)",
         530, "The statement terminated. The maximum recursion 5 has"},
        {"WITH r(n) AS (SELECT 1 UNION ALL SELECT n FROM r) SELECT n FROM r "
         "OPTION (MAXRECURSION 40000)",
         310, "The value 40000 specified for the MAXRECURSION option"},
        {"WITH r AS (SELECT 1 UNION ALL SELECT 1 FROM r) SELECT * FROM r", 8155,
         "No column name was specified for column 1 of 'r'."},
    });
}

TEST_F(Consultas, TablasComunesEnEscriturasYVistas) {
    // The inserted text becomes a datetime as any INSERT ... SELECT converts it.
    ok(QStringLiteral("WITH c AS (SELECT '20240420' AS f, 7 AS i) "
                      "INSERT INTO Venta (cliente, importe, fecha) SELECT 'Ivo', i, f FROM c"));
    ok(QStringLiteral("WITH c AS (SELECT cliente FROM Venta GROUP BY cliente HAVING COUNT(*) > 1) "
                      "UPDATE Venta SET importe = importe + 1 WHERE cliente IN (SELECT cliente "
                      "FROM c)"));
    ok(QStringLiteral("WITH c AS (SELECT MAX(id) AS id FROM Venta) "
                      "DELETE FROM Venta WHERE id IN (SELECT id FROM c)"));
    ok(QStringLiteral("CREATE VIEW Grandes AS WITH c AS (SELECT cliente, SUM(importe) AS total "
                      "FROM Venta GROUP BY cliente) SELECT cliente FROM c WHERE total > 36"));
    comprobarFilas({
        {"SELECT COUNT(*) FROM Venta WHERE cliente = 'Ivo'", "0"},
        {"SELECT COUNT(*) FROM Venta WHERE importe IN (11, 31, 6)", "4"},
        {"SELECT cliente FROM Grandes ORDER BY cliente", "Ana;Luis"},
        {"WITH c AS (SELECT cliente FROM Venta WHERE importe > 25) "
         "SELECT DISTINCT cliente INTO Copia FROM c; SELECT COUNT(*) FROM Copia",
         "2"},
    });
    ok(QStringLiteral("WITH c AS (SELECT '20240420' AS f) "
                      "INSERT INTO Venta (cliente, fecha) SELECT 'Ivo', f FROM c"));
    EXPECT_EQ(valor(QStringLiteral("SELECT fecha FROM Venta WHERE cliente = 'Ivo'")).toDateTime(),
              QDateTime(QDate(2024, 4, 20), QTime(0, 0)));
}

TEST_F(Consultas, TopConEmpatesPorcentajeYVariable) {
    comprobarFilas({
        {"SELECT COUNT(*) FROM (SELECT TOP (1) WITH TIES id FROM Venta ORDER BY importe DESC) d",
         "2"},
        {"SELECT TOP 2 WITH TIES cliente FROM Venta GROUP BY cliente ORDER BY SUM(importe) DESC",
         "Ana;Luis"},
        // The order's alias and ordinal stand for the select list's expression.
        {"SELECT COUNT(*) FROM (SELECT TOP 1 WITH TIES cliente, COUNT(*) AS n FROM Venta "
         "GROUP BY cliente ORDER BY n DESC) d",
         "2"},
        {"SELECT COUNT(*) FROM (SELECT TOP 1 WITH TIES cliente, COUNT(*) AS n FROM Venta "
         "GROUP BY cliente ORDER BY 2 DESC) d",
         "2"},
        // Rounded up: half of five rows is three.
        {"SELECT TOP 50 PERCENT id FROM Venta ORDER BY id", "1;2;3"},
        {"SELECT COUNT(*) FROM (SELECT TOP (20) PERCENT WITH TIES id FROM Venta "
         "ORDER BY importe DESC) d",
         "2"},
        {"DECLARE @n int = 2; SELECT TOP (@n) id FROM Venta ORDER BY id", "1;2"},
        {"SELECT TOP 0 id FROM Venta", ""},
    });
    comprobarErrores({
        {"SELECT TOP 1 WITH TIES id FROM Venta", 1062,
         "The TOP N WITH TIES clause is not allowed without a corresponding ORDER BY clause."},
        {"DECLARE @n int = -1; SELECT TOP (@n) id FROM Venta", 1014,
         "A TOP or FETCH clause contains an invalid value."},
    });
}

TEST_F(Consultas, OffsetYFetchPaginan) {
    comprobarFilas({
        {"SELECT id FROM Venta ORDER BY id OFFSET 1 ROWS FETCH NEXT 2 ROWS ONLY", "2;3"},
        {"SELECT id FROM Venta ORDER BY id OFFSET 3 ROWS", "4;5"},
        {"DECLARE @pagina int = 2, @filas int = 2; SELECT id FROM Venta ORDER BY id "
         "OFFSET (@pagina - 1) * @filas ROWS FETCH FIRST @filas ROW ONLY",
         "3;4"},
    });
    comprobarErrores({
        {"SELECT TOP 1 id FROM Venta ORDER BY id OFFSET 1 ROWS", 10741,
         "A TOP can not be used in the same query or sub-query as a OFFSET."},
        {"SELECT id FROM Venta ORDER BY id OFFSET -1 ROWS", 10742,
         "The offset specified in a OFFSET clause may not be negative."},
        {"SELECT id FROM Venta ORDER BY id OFFSET 0 ROWS FETCH NEXT 0 ROWS ONLY", 10744,
         "The number of rows provided for a FETCH clause must be greater then zero."},
        {"SELECT id FROM Venta OFFSET 1 ROWS", 102, "Incorrect syntax near"},
    });
}

TEST_F(Consultas, IntersectPrecedeAUnionYExcept) {
    comprobarFilas({
        {"SELECT 1 AS n UNION SELECT 2 INTERSECT SELECT 2 ORDER BY n", "1;2"},
        {"SELECT 1 AS n EXCEPT SELECT 2 INTERSECT SELECT 3", "1"},
        {"SELECT 1 AS n UNION ALL SELECT 1 EXCEPT SELECT 1", ""},
        {"SELECT cliente FROM Venta WHERE importe > 25 UNION SELECT 'Eva' INTERSECT "
         "SELECT cliente FROM Venta WHERE importe < 25 ORDER BY cliente",
         "Ana;Eva;Luis"},
    });
}

TEST_F(Consultas, ExpresionesSinAliasNoTienenNombre) {
    const auto r = ok(QStringLiteral(
        "SELECT COUNT(*), cliente, MAX(importe) * 2, MAX(importe) AS mayor, n = 1, v.cliente, "
        "ROW_NUMBER() OVER (ORDER BY cliente) FROM Venta v GROUP BY cliente"));
    ASSERT_TRUE(r.filas);
    QStringList nombres;
    for (const auto& c : r.filas->columns) {
        nombres << c.name;
    }
    EXPECT_EQ(nombres.join(QLatin1Char('|')), QStringLiteral("|cliente||mayor|n|cliente|"));
    EXPECT_EQ(r.filas->rows.size(), 3u);
}

TEST_F(Consultas, FuncionesDeVentana) {
    comprobarFilas({
        {"SELECT id, ROW_NUMBER() OVER (ORDER BY importe DESC, id), "
         "RANK() OVER (ORDER BY importe DESC), DENSE_RANK() OVER (ORDER BY importe DESC), "
         "NTILE(2) OVER (ORDER BY id), LAG(id) OVER (ORDER BY id), "
         "LEAD(id, 1, 0) OVER (ORDER BY id) FROM Venta ORDER BY id",
         "1,4,4,3,1,NULL,2;2,1,1,1,1,1,3;3,2,1,1,1,2,4;4,3,3,2,2,3,5;5,5,5,4,2,4,0"},
        // SUM and AVG over a window, growing and sliding.
        {"SELECT SUM(id) OVER (PARTITION BY cliente ORDER BY id), "
         "SUM(id) OVER (ORDER BY id ROWS BETWEEN 1 PRECEDING AND CURRENT ROW), "
         "AVG(id) OVER (ORDER BY id ROWS BETWEEN CURRENT ROW AND UNBOUNDED FOLLOWING), "
         "FIRST_VALUE(id) OVER (PARTITION BY cliente ORDER BY id DESC) FROM Venta ORDER BY id",
         "1,1,3,3;2,3,3,5;4,5,4,3;4,7,4,4;7,9,5,5"},
    });
}

TEST_F(Consultas, EscriturasAtravesDeUnaTablaComun) {
    ok(QStringLiteral("WITH x AS (SELECT importe, ROW_NUMBER() OVER (ORDER BY id) AS n FROM Venta) "
                      "UPDATE x SET importe = n * 100"));
    ok(QStringLiteral("WITH x AS (SELECT cliente AS nombre, fecha FROM Venta WHERE id = 1) "
                      "UPDATE x SET nombre = 'Ana María', fecha = '20250101'"));
    ok(QStringLiteral("INSERT INTO Venta (cliente, importe) VALUES ('Eva', 1), ('Eva', 2)"));
    // The usual way to drop duplicates: all but the first of each customer.
    ok(QStringLiteral("WITH d AS (SELECT id, ROW_NUMBER() OVER (PARTITION BY cliente "
                      "ORDER BY id) AS rn FROM Venta) DELETE FROM d WHERE rn > 1"));
    comprobarFilas({
        {"SELECT COUNT(*) FROM Venta WHERE importe = id * 100", "4"},
        {"SELECT id, cliente FROM Venta ORDER BY id", "1,Ana María;2,Luis;3,Ana;4,Eva"},
    });
    EXPECT_EQ(valor(QStringLiteral("SELECT fecha FROM Venta WHERE id = 1")).toDateTime(),
              QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
    comprobarErrores({
        {"WITH x AS (SELECT importe * 2 AS doble FROM Venta) UPDATE x SET doble = 1", 4406,
         "Update or insert of view or function 'x' failed because it contains a derived or "
         "constant field."},
        {"WITH x AS (SELECT v.id FROM Venta v JOIN Venta w ON w.id = v.id) DELETE FROM x", 50000,
         "'DELETE through a common table expression that reads more than one table' is not "
         "supported"},
    });
}

TEST_F(Consultas, TopEnEscrituras) {
    ok(QStringLiteral("INSERT TOP (1) INTO Venta (cliente, importe) "
                      "SELECT cliente, importe FROM Venta WHERE cliente = 'Ana'"));
    EXPECT_EQ(textoFilas(QStringLiteral("SELECT COUNT(*) FROM Venta WHERE cliente = 'Ana'")),
              QStringLiteral("3"));
    ok(QStringLiteral("DELETE TOP (1) FROM Venta WHERE cliente = 'Luis'"));
    ok(QStringLiteral("UPDATE TOP (2) Venta SET cliente = 'Zoe', fecha = '20250101' "
                      "WHERE cliente <> 'Luis'"));
    comprobarFilas({
        {"SELECT COUNT(*) FROM Venta WHERE cliente = 'Luis'", "1"},
        {"SELECT COUNT(*) FROM Venta WHERE cliente = 'Zoe' AND YEAR(fecha) = 2025", "2"},
    });
    ok(QStringLiteral("DECLARE @n int = 50; DELETE TOP (@n) PERCENT Venta"));
    comprobarFilas({{"SELECT COUNT(*) FROM Venta", "2"}});
}

TEST_F(Consultas, NumerosDeFilaSonBigint) {
    const auto r = ok(QStringLiteral(
        "SELECT ROW_NUMBER() OVER (ORDER BY id), RANK() OVER (ORDER BY cliente), COUNT(*) "
        "OVER (), COUNT_BIG(*) OVER (), id FROM Venta"));
    ASSERT_TRUE(r.filas);
    std::vector<int> tipos;
    for (const auto& c : r.filas->columns) {
        tipos.push_back(c.type);
    }
    EXPECT_EQ(tipos, (std::vector<int>{ado::adBigInt, ado::adBigInt, ado::adInteger,
                                       ado::adBigInt, ado::adInteger}));
}

}  // namespace
}  // namespace prueba

namespace prueba {
namespace {

TEST_F(Consultas, TablasDerivadasNombranSusColumnas) {
    comprobarFilas({
        {"SELECT n, s FROM (VALUES (1, 'a'), (2, 'b')) AS v(n, s) ORDER BY n DESC", "2,b;1,a"},
        {"SELECT v.x FROM (VALUES (1), (2.5)) v (x) ORDER BY x", "1;2.5"},
        {"SELECT c, total FROM (SELECT cliente, SUM(importe) FROM Venta GROUP BY cliente) "
         "AS s(c, total) WHERE total > 20 ORDER BY c",
         "Ana,40;Luis,35"},
        {"SELECT d.a FROM (SELECT * FROM (VALUES (7)) x(y)) d(a)", "7"},
        // The VALUES rows join the rest of the query as a table does.
        {"SELECT v.etiqueta, COUNT(*) FROM Venta JOIN (VALUES ('Ana', 'A'), ('Eva', 'E')) "
         "v(nombre, etiqueta) ON v.nombre = Venta.cliente GROUP BY v.etiqueta ORDER BY 1",
         "A,2;E,1"},
    });
    // A column of numbers and texts takes the number's type, as every row is converted.
    EXPECT_EQ(textoFilas(QStringLiteral("SELECT x + 1 FROM (VALUES (1), ('2')) v(x) ORDER BY 1")),
              QStringLiteral("2;3"));
    comprobarErrores({
        {"SELECT * FROM (VALUES (1), ('a')) v(x)", 245, "Conversion failed when converting"},
        {"SELECT * FROM (VALUES (1, 2)) v(x)", 8158, "'v' has more columns than were specified"},
        {"SELECT * FROM (VALUES (1)) v(x, y)", 8159, "'v' has fewer columns than were specified"},
        {"SELECT * FROM (VALUES (1), (1, 2)) v(x, y)", 10709,
         "The number of columns for each row in a table value constructor must be the same."},
        {"SELECT * FROM (SELECT 1, 2) d(x, x)", 8156,
         "The column 'x' was specified multiple times for 'd'."},
    });
}

}  // namespace
}  // namespace prueba

namespace prueba {
namespace {

TEST_F(Consultas, ApplyDeValoresDespliegaLaFila) {
    ok(
        QStringLiteral("CREATE TABLE Trimestre (anio int, t1 money, t2 money, t3 money)\n"
                       "INSERT Trimestre VALUES (2023, 10, 20, NULL), (2024, 5, 6, 7)"));
    comprobarFilas({
        {"SELECT anio, v.q, v.importe FROM Trimestre CROSS APPLY (VALUES (1, t1), (2, t2), "
         "(3, t3)) AS v (q, importe) WHERE importe IS NOT NULL ORDER BY anio, q",
         "2023,1,10;2023,2,20;2024,1,5;2024,2,6;2024,3,7"},
        {"SELECT anio, SUM(importe) FROM Trimestre OUTER APPLY (VALUES (t1), (t2), (t3)) "
         "v(importe) "
         "GROUP BY anio ORDER BY anio",
         "2023,30;2024,18"},
    });
    comprobarErrores({
        {"SELECT anio FROM Trimestre CROSS APPLY (VALUES (t1, 1), (t2)) v(x, y)", 10709,
         "The number of columns for each row"},
        {"SELECT * FROM Trimestre CROSS APPLY (VALUES (t1), (t2)) v(x)", 50000,
         "'SELECT * with APPLY (VALUES ...)' is not supported"},
        {"SELECT x FROM Trimestre CROSS APPLY (SELECT TOP 1 t1 AS x) d", 50000,
         "'CROSS APPLY of a subquery' is not supported"},
    });
}

}  // namespace
}  // namespace prueba
