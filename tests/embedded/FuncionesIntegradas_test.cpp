// SQL Server's built-in functions that later versions and business scripts
// use, each with the server's result, NULL rule and error.
#include "Fixture.h"

namespace prueba {
namespace {

class FuncionesIntegradas : public ServidorLocal {};

TEST_F(FuncionesIntegradas, Cadenas) {
    comprobarValores({
        {"SELECT STUFF('abcdef', 2, 3, 'XY')", "aXYef"},
        {"SELECT STUFF('abc', 2, 10, NULL)", "a"},
        {"SELECT STUFF('abc', 4, 1, 'x')", nullptr},
        {"SELECT CONCAT('a', 1, NULL, 'b')", "a1b"},
        {"SELECT CONCAT(NULL, NULL)", ""},
        {"SELECT CONCAT_WS('-', 'a', NULL, 'b')", "a-b"},
        {"SELECT TRANSLATE('2*[3+4]/{7-2}', '[]{}', '()()')", "2*(3+4)/(7-2)"},
        {"SELECT QUOTENAME('a]b')", "[a]]b]"},
        {"SELECT QUOTENAME('it''s', '''')", "'it''s'"},
        {"SELECT QUOTENAME('x', ')')", "(x)"},
        {"SELECT QUOTENAME('x', 'z')", nullptr},
        {"SELECT PATINDEX('%[0-9]%', 'ab12')", "3"},
        {"SELECT PATINDEX('AB%', 'abc')", "1"},
        {"SELECT PATINDEX('%z%', 'abc')", "0"},
        {"SELECT REVERSE('abc')", "cba"},
        {"SELECT CHARINDEX('b', 'abcb', 3)", "4"},
        {"SELECT CHOOSE(2, 'a', 'b', 'c')", "b"},
        {"SELECT CHOOSE(4, 'a', 'b')", nullptr},
        {"SELECT IIF(1 > 2, 'a', 'b')", "b"},
        {"SELECT ASCII('A')", "65"},
        {"SELECT CHAR(128)", "€"},
        {"SELECT CHAR(300)", nullptr},
        {"SELECT NCHAR(241)", "ñ"},
        {"SELECT UNICODE(N'ñ')", "241"},
        {"SELECT REPLICATE('ab', 3)", "ababab"},
        {"SELECT REPLICATE('ab', -1)", nullptr},
        {"SELECT SPACE(-1)", nullptr},
        {"SELECT LEN(REPLACE(SPACE(9000), ' ', 'x'))", "8000"},
        {"DECLARE @v nvarchar(10) = N'xy'; SELECT LEN(REPLICATE(@v, 3000))", "4000"},
        {"SELECT ISNUMERIC('$')", "1"},
        {"SELECT ISNUMERIC('1,000.50')", "1"},
        {"SELECT ISNUMERIC('-')", "1"},
        {"SELECT ISNUMERIC(' 1e5 ')", "1"},
        {"SELECT ISNUMERIC('12a')", "0"},
        {"SELECT ISNUMERIC('')", "0"},
        {"SELECT ISNUMERIC(NULL)", "0"},
        {"SELECT TRIM('  x  ') + '|'", "x|"},
    });
    comprobarErrores({
        {"SELECT TRANSLATE('abc', 'ab', 'x')", 9828,
         "The second and third arguments of the TRANSLATE built-in function must contain an "
         "equal number of characters."},
        {"SELECT CONCAT('a')", 189, "The concat function requires 2 to 254 arguments."},
        {"SELECT LEFT('abc', -1)", 536, "Invalid length parameter passed to the left function."},
        {"SELECT RIGHT('abc', -1)", 536,
         "Invalid length parameter passed to the right function."},
        {"SELECT SUBSTRING('abc', 1, -1)", 537,
         "Invalid length parameter passed to the LEFT or SUBSTRING function."},
    });
}

TEST_F(FuncionesIntegradas, Matematicas) {
    comprobarValores({
        {"SELECT ROUND(LOG(EXP(2)), 10)", "2"},
        {"SELECT ROUND(LOG(8, 2), 10)", "3"},
        {"SELECT LOG10(1000)", "3"},
        {"SELECT SQUARE(3)", "9"},
        {"SELECT POWER(2, 10)", "1024"},
        {"SELECT POWER(2, -1)", "0"},
        {"SELECT POWER(2.0, -1)", "0.5"},
        {"SELECT ROUND(ATN2(1, 1) * 4, 4)", "3.1416"},
        {"SELECT LOG(NULL)", nullptr},
    });
    comprobarErrores({
        {"SELECT LOG(0)", 3623, "An invalid floating point operation occurred."},
        {"SELECT SQRT(-1)", 3623, "An invalid floating point operation occurred."},
    });
    // RAND with a seed starts its sequence again.
    EXPECT_EQ(valor(QStringLiteral("SELECT RAND(7)")), valor(QStringLiteral("SELECT RAND(7)")));
}

TEST_F(FuncionesIntegradas, FechasPorPartes) {
    comprobarValores({
        {"SELECT DATEPART(year, '20240229')", "2024"},
        {"SELECT DATEPART(qq, '20240501')", "2"},
        {"SELECT DATEPART(dayofyear, '20240301')", "61"},
        {"SELECT DATEPART(weekday, '20240303')", "1"},  // Sunday: us_english starts there
        {"SELECT DATEPART(week, '20240107')", "2"},
        {"SELECT DATEPART(iso_week, '20241230')", "1"},
        {"SELECT DATEPART(hour, '20240101 13:45:10')", "13"},
        {"SELECT DATEPART(mi, '20240101 13:45:10')", "45"},
        {"SELECT DATENAME(month, '20240210')", "February"},
        {"SELECT DATENAME(dw, '20240210')", "Saturday"},
        {"SELECT DATENAME(year, '20240210')", "2024"},
        {"SET LANGUAGE Español; SELECT DATENAME(month, '20240210')", "Febrero"},
        {"SET LANGUAGE Español; SELECT DATENAME(weekday, '20240210')", "Sábado"},
        {"SET LANGUAGE Español; SELECT DATEPART(weekday, '20240210')", "6"},
        {"SELECT EOMONTH('20240210')", "2024-02-29"},
        {"SELECT EOMONTH('20240131', 1)", "2024-02-29"},
        // A date argument: datetime's year-day-month reading under dmy is not date's.
        {"SET DATEFORMAT dmy; SELECT EOMONTH('2024-02-10')", "2024-02-29"},
        {"SET DATEFORMAT dmy; SELECT EOMONTH('10/02/2024')", "2024-02-29"},
        {"SELECT DATEFROMPARTS(2024, 2, 29)", "2024-02-29"},
        {"SELECT DATETIMEFROMPARTS(2024, 2, 29, 13, 5, 7, 120)", "2024-02-29 13:05:07.120"},
        {"SELECT DATEFROMPARTS(2024, NULL, 1)", nullptr},
        {"SELECT ISDATE('20240230')", "0"},
        {"SELECT ISDATE('20240229')", "1"},
        {"SELECT ISDATE(NULL)", "0"},
    });
    comprobarErrores({
        {"SELECT DATEFROMPARTS(2023, 2, 29)", 289,
         "Cannot construct data type date, some of the arguments have values which are not "
         "valid."},
        {"SELECT DATEPART(fortnight, GETDATE())", 155,
         "'fortnight' is not a recognized datepart option."},
    });
}

TEST_F(FuncionesIntegradas, ConversionesQueNoFallan) {
    comprobarValores({
        {"SELECT TRY_CAST('abc' AS int)", nullptr},
        {"SELECT TRY_CAST('12' AS int) + 1", "13"},
        {"SELECT TRY_CONVERT(datetime, '31/12/2024', 103)", "2024-12-31 00:00:00.000"},
        {"SELECT TRY_CONVERT(date, 'ayer')", nullptr},
        {"SELECT TRY_CAST(300 AS tinyint)", nullptr},
    });
}

// CONVERT's binary styles: 0 keeps the bytes as characters, 1 writes and reads
// hexadecimal with "0x", 2 without it.
TEST_F(FuncionesIntegradas, EstilosBinarios) {
    comprobarValores({
        {"SELECT CONVERT(varchar(10), 0x4142)", "AB"},
        {"SELECT CONVERT(varchar(10), 0x4142, 1)", "0x4142"},
        {"SELECT CONVERT(varchar(10), 0x4142, 2)", "4142"},
        {"SELECT CONVERT(varchar(10), CONVERT(varbinary(4), '0x4a4b', 1), 0)", "JK"},
        {"SELECT CONVERT(varchar(10), CONVERT(varbinary(4), '4A4B', 2), 0)", "JK"},
        {"SELECT CONVERT(varchar(10), CONVERT(varbinary(4), 'AB'), 1)", "0x4142"},
    });
    comprobarErrores({
        {"SELECT CONVERT(varbinary(4), '0x4G', 1)", 8114,
         "Error converting data type varchar to varbinary."},
        {"SELECT CONVERT(varbinary(4), '4142', 1)", 8114,
         "Error converting data type varchar to varbinary."},
    });
}

// DATALENGTH counts bytes as the server stores them: one a character for
// varchar, two for nvarchar, the declared length for char(n) and nchar(n).
TEST_F(FuncionesIntegradas, DatalengthSegunElTipo) {
    ok(QStringLiteral("CREATE TABLE Largos (v varchar(10), n nvarchar(10), c char(4), nc nchar(3))\n"
                      "INSERT INTO Largos VALUES ('abc', N'abc', 'ab', N'x')"));
    comprobarValores({
        {"SELECT DATALENGTH('abc  ')", "5"},
        {"SELECT DATALENGTH(N'abc')", "6"},
        {"DECLARE @v varchar(9) = 'xy'; SELECT DATALENGTH(@v)", "2"},
        {"DECLARE @n nvarchar(9) = N'xy'; SELECT DATALENGTH(@n)", "4"},
        {"SELECT DATALENGTH(v) FROM Largos", "3"},
        {"SELECT DATALENGTH(l.v) FROM Largos l", "3"},
        {"SELECT DATALENGTH(n) FROM Largos", "6"},
        {"SELECT DATALENGTH(c) FROM Largos", "4"},
        {"SELECT DATALENGTH(nc) FROM Largos", "6"},
        {"SELECT DATALENGTH(0x010203)", "3"},
        {"SELECT DATALENGTH(CAST(NULL AS varchar(3)))", nullptr},
    });
}

TEST_F(FuncionesIntegradas, AgregadosYPartes) {
    ok(QStringLiteral("CREATE TABLE N (x int, t nvarchar(5))\n"
                      "INSERT INTO N VALUES (2, 'b'), (4, 'a'), (4, NULL), (4, 'c'), (5, 'd'), "
                      "(5, NULL), (7, NULL), (9, NULL)"));
    comprobarValores({
        {"SELECT COUNT_BIG(*) FROM N", "8"},
        {"SELECT STDEVP(x) FROM N", "2"},
        {"SELECT ROUND(VAR(x), 4) FROM N WHERE x IN (2, 4) AND t IS NOT NULL", "1.3333"},
        {"SELECT STDEV(x) FROM N WHERE x = 2", nullptr},
        {"SELECT STRING_AGG(t, ',') WITHIN GROUP (ORDER BY t) FROM N", "a,b,c,d"},
        {"SELECT STRING_AGG(t, '/') WITHIN GROUP (ORDER BY x DESC, t) FROM N", "d/a/c/b"},
        {"SELECT STRING_AGG(t, ',') FROM N WHERE x > 5", nullptr},
        {"SELECT COUNT(*) FROM STRING_SPLIT('a,,b', ',')", "3"},
        {"SELECT COUNT(*) FROM STRING_SPLIT(NULL, ',')", "0"},
        {"SELECT MAX(value) FROM STRING_SPLIT('x;zz;y', ';')", "zz"},
    });
}

TEST_F(FuncionesIntegradas, FormatoComoNet) {
    comprobarValores({
        {"SELECT FORMAT(1234.5, 'N2', 'en-US')", "1,234.50"},
        {"SELECT FORMAT(1234.5, 'N2', 'es-ES')", "1.234,50"},
        {"SELECT FORMAT(1234.5, '#,##0.00')", "1,234.50"},
        {"SELECT FORMAT(5, '000')", "005"},
        {"SELECT FORMAT(2.5, '0.##')", "2.5"},
        {"SELECT FORMAT(-5, '#,##0;(#,##0)')", "(5)"},
        {"SELECT FORMAT(0.256, 'P1', 'en-US')", "25.6%"},
        {"SELECT FORMAT(255, 'X4')", "00FF"},
        {"SELECT FORMAT(1234.5, 'C', 'en-US')", "$1,234.50"},
        {"SELECT FORMAT(CAST('20240305 14:07:09' AS datetime), 'dd/MM/yyyy HH:mm')",
         "05/03/2024 14:07"},
        {"SELECT FORMAT(CAST('20240305' AS datetime), 'd', 'en-US')", "3/5/2024"},
        {"SELECT FORMAT(CAST('20240305' AS datetime), 'D', 'es-ES')",
         "martes, 5 de marzo de 2024"},
        {"SELECT FORMAT(CAST('20240305' AS datetime), 'MMMM yyyy', 'en-US')", "March 2024"},
        {"SELECT FORMAT(NULL, 'N2')", nullptr},
    });
    comprobarErrores({
        {"SELECT FORMAT(1, 'N2', 'xx-YY')", 9818, "The culture parameter 'xx-YY' provided"},
        {"SELECT FORMAT('abc', 'N2')", 8116, "Argument data type nvarchar is invalid"},
    });
}

// Where the operands' declared types decide the value, as the server's
// result types do: ISNULL takes its first argument's type, a join of sized
// texts stops at 8000 bytes, ~ of a bit is the other bit.
TEST_F(FuncionesIntegradas, ElTipoDeLosOperandosDecideElValor) {
    ok(
        QStringLiteral("CREATE TABLE T (c varchar(3), n nchar(4), i int, b bit, "
                       "v varchar(5000), u nvarchar(3000))"));
    ok(
        QStringLiteral("INSERT T VALUES (NULL, NULL, NULL, 1, REPLICATE('v', 5000), "
                       "REPLICATE(N'u', 3000))"));
    comprobarValores({
        {"DECLARE @a varchar(3); SELECT ISNULL(@a, 'abcdef')", "abc"},
        {"DECLARE @a varchar(3); SELECT COALESCE(@a, 'abcdef')", "abcdef"},
        {"DECLARE @a varchar(3) = 'x'; SELECT ISNULL(@a, 'abcdef')", "x"},
        {"DECLARE @i int; SELECT ISNULL(@i, 2.7)", "2"},
        {"SELECT ISNULL(c, 'abcdef') FROM T", "abc"},
        {"SELECT '[' + ISNULL(n, N'ab') + ']' FROM T", "[ab  ]"},
        {"SELECT ISNULL(i, '12') + 1 FROM T", "13"},
        {"SELECT ISNULL(NULL, 'abcdef')", "abcdef"},
        {"SELECT LEN(v + v) FROM T", "8000"},
        {"SELECT RIGHT(v + 'xyz' + v, 1) FROM T", "v"},
        {"SELECT LEN(u + u) FROM T", "4000"},
        {"SELECT LEN(v + u) FROM T", "4000"},
        {"SELECT LEN(REPLICATE('a', 5000) + REPLICATE('b', 5000))", "8000"},
        {"SELECT LEN(CAST(v AS varchar(max)) + v) FROM T", "10000"},
        {"DECLARE @m varchar(max) = REPLICATE('a', 5000); SELECT LEN(@m + REPLICATE('b', 5000))",
         "10000"},
        {"SELECT ~b FROM T", "0"},
        {"SELECT ~CAST(0 AS bit)", "1"},
        {"DECLARE @b bit = 1; SELECT ~@b", "0"},
        {"DECLARE @b bit; SELECT ~@b", nullptr},
        {"SELECT ~5", "-6"},
    });
}

TEST_F(FuncionesIntegradas, FuncionesSinParentesisYDiferenciasGrandes) {
    comprobarValores({
        {"SELECT USER", "dbo"},
        {"SELECT CURRENT_USER", "dbo"},
        {"SELECT SESSION_USER", "dbo"},
        {"SELECT SYSTEM_USER", "admin"},
        {"SELECT DATEDIFF_BIG(day, '2020-01-01', '2021-01-01')", "366"},
        {"SELECT DATEDIFF_BIG(ms, '1900-01-01', '2000-01-01')", "3155673600000"},
        {"SELECT DATEDIFF_BIG(year, NULL, '2000-01-01')", nullptr},
        {"CREATE TABLE C (a datetime, d AS DATEDIFF_BIG(ms, '1900-01-01', a)); "
         "INSERT C (a) VALUES ('2000-01-01'); SELECT d FROM C",
         "3155673600000"},
        {"SELECT CONVERT(varchar(40), CAST('2024-01-02 03:04:05.1234567 +02:00' AS "
         "datetimeoffset), 127)",
         "2024-01-02T01:04:05.1234567Z"},
        {"SELECT CONVERT(varchar(40), CAST('2024-01-02 01:04:05 -03:30' AS datetimeoffset(0)), "
         "127)",
         "2024-01-02T04:34:05Z"},
        {"SELECT CONVERT(varchar(40), CAST('2024-12-31 23:30:00 -01:00' AS datetimeoffset(0)), "
         "127)",
         "2025-01-01T00:30:00Z"},
        {"SELECT CONVERT(varchar(40), CAST('2024-01-02 03:04:05.12 +02:00' AS "
         "datetimeoffset(2)), 126)",
         "2024-01-02T03:04:05.12+02:00"},
    });
    comprobarErrores({
        {"SELECT DATEDIFF(ms, '1900-01-01', '2000-01-01')", 535, "The datediff function"},
        {"SELECT DATEDIFF_BIG(fortnight, '1900-01-01', '2000-01-01')", 155},
    });
}

// The conversion's errors name the source's own type: a literal without N, a
// varchar variable or column is varchar.
TEST_F(FuncionesIntegradas, LosErroresDeConversionNombranElTipoDelOrigen) {
    ok(QStringLiteral("CREATE TABLE T (c varchar(5), n nvarchar(5)); INSERT T VALUES ('x', N'y')"));
    comprobarErrores({
        {"SELECT CAST('x' AS int)", 245,
         "Conversion failed when converting the varchar value 'x' to data type int."},
        {"SELECT CAST(N'x' AS int)", 245,
         "Conversion failed when converting the nvarchar value 'x' to data type int."},
        {"DECLARE @v varchar(9) = 'q'; SELECT CONVERT(int, @v)", 245,
         "Conversion failed when converting the varchar value 'q'"},
        {"SELECT CAST(c AS int) FROM T", 245,
         "Conversion failed when converting the varchar value"},
        {"SELECT CAST(n AS int) FROM T", 245,
         "Conversion failed when converting the nvarchar value"},
        {"SELECT CAST('99999999999' AS int)", 248, "The conversion of the varchar value"},
        {"SELECT CONVERT(decimal(5, 2), 'x')", 8114,
         "Error converting data type varchar to numeric."},
    });
}

TEST_F(FuncionesIntegradas, LoQueFaltaSeNombra) {
    ok(QStringLiteral("CREATE TABLE A (id int)"));
    comprobarErrores({
        {"SELECT a.id, s.value FROM A a CROSS APPLY STRING_SPLIT('a,b', ',') s", 50000,
         "'CROSS APPLY of STRING_SPLIT' is not supported"},
        {"SELECT * FROM A OUTER APPLY dbo.f(A.id) x", 50000,
         "'OUTER APPLY of a table-valued function' is not supported"},
        {"SELECT id, COUNT(*) FROM A GROUP BY ROLLUP(id)", 50000,
         "'GROUP BY ROLLUP' is not supported"},
        {"SELECT id, COUNT(*) FROM A GROUP BY CUBE(id)", 50000, "'GROUP BY CUBE' is not supported"},
        {"SELECT id, COUNT(*) FROM A GROUP BY id WITH ROLLUP", 50000,
         "'GROUP BY ROLLUP' is not supported"},
        {"SELECT id, COUNT(*) FROM A GROUP BY GROUPING SETS ((id), ())", 50000,
         "'GROUPING SETS' is not supported"},
        {"SELECT id, GROUPING(id) FROM A GROUP BY id", 50000, "'GROUPING' is not supported"},
        {"SET ROWCOUNT 2", 50000, "'SET ROWCOUNT' is not supported"},
        {"DECLARE @n int = 5; SET ROWCOUNT @n", 50000, "'SET ROWCOUNT' is not supported"},
        {"SELECT * FROM A CROSS APPLY (SELECT A.id AS x) d", 50000,
         "'CROSS APPLY of a subquery' is not supported by the embedded engine."},
        {"SELECT * FROM A OUTER APPLY (SELECT A.id AS x) d", 50000,
         "'OUTER APPLY of a subquery' is not supported by the embedded engine."},
        {"SELECT PARSE('1' AS int)", 50000, "'PARSE' is not supported by the embedded engine."},
    });
    comprobarValores({
        {"SET ROWCOUNT 0; SELECT 1", "1"},
        {"DECLARE @n int = 0; SET ROWCOUNT @n; SELECT 2", "2"},
    });
}

}  // namespace
}  // namespace prueba
