// SELECT and expressions: each line one form, printed back as written.
#include "SoporteParser.h"

namespace prueba_tsql {
namespace {

TEST(IdaYVuelta, Select) {
    vuelvenIguales({
        "SELECT 1",
        "SELECT * FROM Clientes",
        "SELECT c.* FROM dbo.Clientes AS c",
        "SELECT [Código], \"Nombre\", [a]]b] FROM [dbo].[Clientes]",
        "SELECT Codigo AS Cod, Nombre AS 'Nombre completo' FROM Clientes",
        "SELECT Total = SUM(Importe) FROM Pedidos",
        "SELECT @n = COUNT(*) FROM Pedidos",
        "SELECT @s += Nombre FROM Clientes",
        "SELECT DISTINCT Ciudad FROM Clientes",
        "SELECT ALL Ciudad FROM Clientes",
        "SELECT TOP 10 * FROM Clientes",
        "SELECT TOP (@n) PERCENT WITH TIES * FROM Clientes ORDER BY Saldo DESC",
        "SELECT * INTO #copia FROM Clientes WHERE 1 = 0",
        "SELECT * FROM srv.base.dbo.Clientes",
        "SELECT * FROM base..Clientes",
        "SELECT Ciudad, COUNT(*) FROM Clientes GROUP BY Ciudad HAVING COUNT(*) > 1",
        "SELECT Ciudad FROM Clientes GROUP BY ALL Ciudad",
        "SELECT * FROM Clientes ORDER BY Nombre ASC, Alta DESC, Codigo",
        "SELECT * FROM Clientes ORDER BY Codigo OFFSET 10 ROWS FETCH NEXT 5 ROWS ONLY",
        "SELECT * FROM Clientes ORDER BY Codigo OPTION (RECOMPILE, MAXRECURSION 100)",
        "SELECT 1 UNION SELECT 2 UNION ALL SELECT 3 EXCEPT SELECT 4",
        "SELECT 1 UNION SELECT 2 INTERSECT SELECT 3",
        "(SELECT 1) UNION (SELECT 2 ORDER BY 1)",
        "WITH c AS (SELECT 1 AS n) SELECT n FROM c",
        "WITH c (n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 10), d AS (SELECT * "
        "FROM c) SELECT * FROM d",
    });
}

TEST(IdaYVuelta, From) {
    vuelvenIguales({
        "SELECT * FROM a JOIN b ON a.x = b.x",
        "SELECT * FROM a INNER JOIN b ON a.x = b.x LEFT JOIN c ON c.y = b.y",
        "SELECT * FROM a LEFT OUTER JOIN b ON 1 = 1 RIGHT JOIN c ON 1 = 1 FULL OUTER JOIN d ON "
        "1 = 1",
        "SELECT * FROM a CROSS JOIN b",
        "SELECT * FROM a CROSS APPLY dbo.f(a.x) AS f OUTER APPLY (SELECT TOP 1 * FROM b WHERE "
        "b.x = a.x) AS u",
        "SELECT * FROM a, b WHERE a.x = b.x",
        "SELECT * FROM (SELECT 1 AS n) AS d",
        "SELECT * FROM (SELECT 1, 2) AS d (x, y)",
        "SELECT * FROM (a JOIN b ON a.x = b.x) LEFT JOIN c ON c.x = a.x",
        "SELECT * FROM Clientes AS c WITH (NOLOCK)",
        "SELECT * FROM Clientes WITH (INDEX(IX_Nombre), READPAST)",
        "SELECT * FROM @t AS t",
        "SELECT * FROM #temporal JOIN ##global ON 1 = 1",
        "SELECT * FROM dbo.Pedidos(1, 'x') AS p",
    });
}

TEST(IdaYVuelta, Expresiones) {
    vuelvenIguales({
        "SELECT 1 + 2 * 3 - 4 / 5 % 6",
        "SELECT (1 + 2) * 3",
        "SELECT -1, +2, ~3, - -4",
        "SELECT 1 & 2 | 3 ^ 4",
        "SELECT 'it''s', N'año', 0x0A1B, 0x, $12.50, 1.5, .5, 1e5, 2.5E-3, NULL",
        "SELECT @v, @@ROWCOUNT, @@TRANCOUNT",
        "SELECT {d '2026-01-01'}, {ts '2026-01-01 10:00:00'}",
        "SELECT * FROM t WHERE a = 1 AND b <> 2 OR c != 3 AND NOT d >= 4",
        "SELECT * FROM t WHERE a < 1 OR a > 2 OR a <= 3 OR a !< 4 OR a !> 5",
        "SELECT * FROM t WHERE Nombre LIKE 'A%' AND x NOT LIKE '5!%' ESCAPE '!'",
        "SELECT * FROM t WHERE a BETWEEN 1 AND 2 AND b NOT BETWEEN 3 AND 4",
        "SELECT * FROM t WHERE a IN (1, 2, 3) AND b NOT IN (SELECT x FROM u)",
        "SELECT * FROM t WHERE a IS NULL AND b IS NOT NULL",
        "SELECT * FROM t WHERE EXISTS (SELECT 1 FROM u WHERE u.x = t.x) AND NOT EXISTS (SELECT 1)",
        "SELECT * FROM t WHERE a > ALL (SELECT x FROM u) AND b = ANY (SELECT y FROM u)",
        "SELECT CASE a WHEN 1 THEN 'uno' WHEN 2 THEN 'dos' ELSE 'otro' END",
        "SELECT CASE WHEN a > 0 THEN 1 END",
        "SELECT CAST(a AS decimal(18, 2)), TRY_CAST(b AS int), CONVERT(varchar(10), c, 103), "
        "TRY_CONVERT(datetime, d)",
        "SELECT CAST(x AS nvarchar(max)), CAST(y AS double precision), CAST(z AS national "
        "character varying(10))",
        "SELECT COUNT(*), COUNT(DISTINCT a), SUM(b), dbo.f(1), GETDATE(), LEFT(n, 3), RIGHT(n, "
        "1), COALESCE(a, b), NULLIF(a, 0)",
        "SELECT ROW_NUMBER() OVER (ORDER BY a)",
        "SELECT SUM(a) OVER (PARTITION BY b, c ORDER BY d DESC ROWS BETWEEN UNBOUNDED PRECEDING "
        "AND CURRENT ROW)",
        "SELECT AVG(a) OVER (ORDER BY d ROWS 2 PRECEDING), MAX(a) OVER (RANGE BETWEEN 1 "
        "PRECEDING AND UNBOUNDED FOLLOWING)",
        "SELECT STRING_AGG(Nombre, ', ') WITHIN GROUP (ORDER BY Nombre)",
        "SELECT (SELECT MAX(x) FROM u) AS m",
        "SELECT Nombre COLLATE Latin1_General_CI_AS FROM t",
        "SELECT CURRENT_TIMESTAMP, SYSTEM_USER, USER",
        "SELECT IDENTITY(int, 1, 1) AS id INTO #n FROM t",
    });
}

// Text that is not in normalised form comes out normalised, and stays so.
TEST(IdaYVuelta, Normaliza) {
    const std::pair<const char*, const char*> casos[] = {
        {"select  a  b from t x", "SELECT a AS b FROM t AS x"},
        {"SELECT * FROM t (nolock)", "SELECT * FROM t WITH (NOLOCK)"},
        {"SELECT a FROM t ORDER BY a OFFSET 1 ROW FETCH FIRST 1 ROW ONLY",
         "SELECT a FROM t ORDER BY a OFFSET 1 ROWS FETCH NEXT 1 ROWS ONLY"},
        {"select 1 -- comment\n/* block /* nested */ still */ + 2", "SELECT 1 + 2"},
        {"SELECT 1;;SELECT 2;", "SELECT 1;\nSELECT 2"},
        {"SELECT COUNT(ALL a) FROM t", "SELECT COUNT(a) FROM t"},
    };
    for (const auto& [entrada, esperado] : casos) {
        EXPECT_EQ(normalizado(q(entrada)).toStdString(), std::string(esperado)) << entrada;
        EXPECT_EQ(normalizado(q(esperado)).toStdString(), std::string(esperado));
    }
}

}  // namespace
}  // namespace prueba_tsql
