// The types of a result's computed columns, as SQL Server gives them to ADO:
// data type precedence, the precision and scale of decimal arithmetic,
// literals, conversions, aggregates and the built-in functions.
#include "BasePorPrueba.h"

#include "ado/Constantes.h"
#include "ado/FormatoResultado.h"

namespace {

using namespace pruebas;

class TiposResultado : public ConBase {
  protected:
    void SetUp() override {
        ConBase::SetUp();
        ejecutar(QStringLiteral(
            "CREATE TABLE T (i int, b bigint, s smallint, ti tinyint, m money, sm smallmoney, "
            "d decimal(10,2), n numeric(5,1), f float, r real, vc varchar(20), nv nvarchar(10), "
            "dt datetime, dd date)"));
        ejecutar(QStringLiteral(
            "INSERT INTO T VALUES (7, 3000000000, 2, 3, 12.3456, 1.5, 1234.56, 12.5, 0.5, 0.25, "
            "'abc', N'xyz', '20240131 10:00', '20240229')"));
    }
};

struct Caso {
    const char* expresion;
    int tipo;
    int precision;  // 0: not looked at
    int escala;
    long largo;         // DefinedSize; 0: not looked at
    const char* valor;  // nullptr: not looked at
};

// Precision 255 and scale 255 are ADO's "not applicable".
const Caso kCasos[] = {
    // Whole numbers keep the higher type; int / int is int.
    {"i / 2", ado::adInteger, 10, 255, 4, "3"},
    {"i % 4", ado::adInteger, 10, 255, 4, "3"},
    {"b + 1", ado::adBigInt, 19, 255, 8, "3000000001"},
    {"s + ti", ado::adSmallInt, 5, 255, 2, "5"},
    {"ti * ti", ado::adUnsignedTinyInt, 3, 255, 1, "9"},
    {"i + s", ado::adInteger, 10, 255, 4, "9"},
    // Decimal results: precision and scale from the operands'.
    {"i * 1.5", ado::adNumeric, 13, 1, 0, "10.5"},
    {"d + n", ado::adNumeric, 11, 2, 0, "1247.06"},
    {"d * d", ado::adNumeric, 21, 4, 0, "1524138.3936"},
    {"d / 3", ado::adNumeric, 21, 13, 0, "411.52"},
    {"d % 7", ado::adNumeric, 10, 2, 0, "2.56"},
    {"CAST(1 AS decimal(38,10)) * CAST(2 AS decimal(38,10))", ado::adNumeric, 38, 6, 0, "2"},
    {"CAST(1 AS decimal(38,10)) / CAST(4 AS decimal(38,10))", ado::adNumeric, 38, 6, 0, "0.25"},
    {"ROUND(d, 1)", ado::adNumeric, 10, 2, 0, "1234.6"},
    // money op money, money op int; smallmoney stays smallmoney.
    {"m * 2", ado::adCurrency, 19, 255, 8, "24.6912"},
    {"m + sm", ado::adCurrency, 19, 255, 8, "13.8456"},
    {"m * m", ado::adCurrency, 19, 255, 8, "152.4138"},
    {"m / 3", ado::adCurrency, 19, 255, 8, "4.1152"},
    {"-m", ado::adCurrency, 19, 255, 8, "-12.3456"},
    {"sm * 2", ado::adCurrency, 10, 255, 4, "3"},
    // Floating point wins over every exact type.
    {"f * 2", ado::adDouble, 15, 255, 8, "1"},
    {"r * 2", ado::adSingle, 7, 255, 4, "0.5"},
    {"d * f", ado::adDouble, 15, 255, 8, "617.28"},
    // Literals.
    {"12", ado::adInteger, 10, 255, 4, "12"},
    {"1.50", ado::adNumeric, 3, 2, 0, "1.5"},
    {"2147483648", ado::adNumeric, 10, 0, 0, "2147483648"},
    {"'abc'", ado::adVarChar, 255, 255, 3, "abc"},
    {"N'h\u00e9llo'", ado::adVarWChar, 255, 255, 5, "h\u00e9llo"},
    {"$2.5", ado::adCurrency, 19, 255, 8, "2.5"},
    // Strings: concatenation and the functions' lengths.
    {"vc + 'de'", ado::adVarChar, 0, 0, 22, "abcde"},
    {"nv + vc", ado::adVarWChar, 0, 0, 30, "xyzabc"},
    {"LEFT(vc, 2)", ado::adVarChar, 0, 0, 2, "ab"},
    {"SUBSTRING(nv, 2, 5)", ado::adVarWChar, 0, 0, 5, "yz"},
    {"UPPER(vc)", ado::adVarChar, 0, 0, 20, "ABC"},
    {"REPLACE(vc, 'b', 'xx')", ado::adVarChar, 0, 0, 8000, "axxc"},
    {"CONCAT(vc, nv)", ado::adVarWChar, 0, 0, 30, "abcxyz"},
    {"LEN(vc)", ado::adInteger, 0, 0, 4, "3"},
    // CAST and CONVERT give their target type, with its length.
    {"CAST(i AS decimal(8,3))", ado::adNumeric, 8, 3, 0, "7"},
    {"CONVERT(varchar, d)", ado::adVarChar, 0, 0, 30, "1234.56"},
    {"CAST(d AS money)", ado::adCurrency, 19, 255, 8, "1234.56"},
    {"CAST(vc AS nvarchar(5))", ado::adVarWChar, 0, 0, 5, "abc"},
    {"CAST(i AS bigint)", ado::adBigInt, 19, 255, 8, "7"},
    // CASE, COALESCE: the highest type of the branches; ISNULL: the first's.
    {"CASE WHEN i > 0 THEN d ELSE n END", ado::adNumeric, 10, 2, 0, "1234.56"},
    {"CASE WHEN i > 0 THEN i ELSE 1.5 END", ado::adNumeric, 11, 1, 0, "7"},
    {"CASE WHEN i > 0 THEN m END", ado::adCurrency, 19, 255, 8, "12.3456"},
    {"COALESCE(vc, nv)", ado::adVarWChar, 0, 0, 20, "abc"},
    {"ISNULL(vc, 'a much longer default text')", ado::adVarChar, 0, 0, 20, "abc"},
    {"ISNULL(NULL, m)", ado::adCurrency, 19, 255, 8, "12.3456"},
    // Aggregates.
    {"SUM(i)", ado::adInteger, 10, 255, 4, "7"},
    {"SUM(m)", ado::adCurrency, 19, 255, 8, "12.3456"},
    {"SUM(d)", ado::adNumeric, 38, 2, 0, "1234.56"},
    {"SUM(f)", ado::adDouble, 15, 255, 8, "0.5"},
    {"AVG(i)", ado::adInteger, 10, 255, 4, "7"},
    {"AVG(d)", ado::adNumeric, 38, 6, 0, "1234.56"},
    {"AVG(sm)", ado::adCurrency, 19, 255, 8, "1.5"},
    {"COUNT(*)", ado::adInteger, 10, 255, 4, "1"},
    {"COUNT_BIG(*)", ado::adBigInt, 19, 255, 8, "1"},
    {"MIN(vc)", ado::adVarChar, 0, 0, 20, "abc"},
    {"MAX(d)", ado::adNumeric, 10, 2, 0, "1234.56"},
    {"MAX(s)", ado::adSmallInt, 5, 255, 2, "2"},
    // Dates.
    {"GETDATE()", ado::adDBTimeStamp, 0, 0, 0, nullptr},
    {"DATEADD(day, 1, dt)", ado::adDBTimeStamp, 0, 0, 0, nullptr},
    {"DATEADD(day, 1, dd)", ado::adDBDate, 0, 0, 0, nullptr},
    {"DATEDIFF(day, dt, dd)", ado::adInteger, 10, 255, 4, "29"},
    {"YEAR(dt)", ado::adInteger, 10, 255, 4, "2024"},
};

TEST_F(TiposResultado, ComputedColumnsHaveTheServersTypes) {
    for (const Caso& c : kCasos) {
        const QString sql =
            QStringLiteral("SELECT %1 AS x FROM T").arg(QString::fromUtf8(c.expresion));
        SCOPED_TRACE(sql.toStdString());
        auto rs = cn.Execute(sql);
        ASSERT_FALSE(rs->EOF_());
        const ado::Field f = rs->fields()[0];
        EXPECT_EQ(f.Type(), c.tipo);
        if (c.precision > 0) {
            EXPECT_EQ(f.Precision(), c.precision);
            EXPECT_EQ(f.NumericScale(), c.escala);
        }
        if (c.largo > 0) {
            EXPECT_EQ(f.DefinedSize(), c.largo);
        }
        if (c.valor == nullptr) {
            continue;
        }
        const QString esperado = QString::fromUtf8(c.valor);
        if (c.tipo == ado::adVarChar || c.tipo == ado::adVarWChar) {
            EXPECT_EQ(f.Value().toString(), esperado);
        } else {
            EXPECT_EQ(f.Value().toDouble(), esperado.toDouble());
        }
    }
}

TEST_F(TiposResultado, VariablesUnionsAndSubqueriesOfTheStatement) {
    struct Lote {
        const char* sql;
        int tipo;
        int precision;
        int escala;
        long largo;
    } lotes[] = {
        {"DECLARE @d decimal(12,3) = 1.5; SELECT @d * 2 AS x", ado::adNumeric, 23, 3, 0},
        {"DECLARE @v nvarchar(15) = N'a'; SELECT @v + N'!' AS x", ado::adVarWChar, 0, 0, 16},
        {"DECLARE @m money = 2; SELECT @m * i AS x FROM T", ado::adCurrency, 19, 255, 8},
        // A UNION's column: the common type of its operands'.
        {"SELECT d AS x FROM T UNION ALL SELECT i FROM T", ado::adNumeric, 12, 2, 0},
        {"SELECT vc AS x FROM T UNION SELECT 'a much longer text than twenty' FROM T",
         ado::adVarChar, 0, 0, 30},
        // Aliases qualify the columns; a join's columns come from either table.
        {"SELECT a.m * 2 AS x FROM T a JOIN T b ON a.i = b.i", ado::adCurrency, 19, 255, 8},
        {"WITH c AS (SELECT i FROM T) SELECT SUM(T.d) AS x FROM T JOIN c ON c.i = T.i",
         ado::adNumeric, 38, 2, 0},
        // A view's computed columns have the types of its query's.
        {"SELECT * FROM V", ado::adCurrency, 19, 255, 8},
        {"SELECT tercio AS x FROM V", ado::adNumeric, 21, 13, 0},
        {"SELECT v.doble + 1 AS x FROM V v", ado::adCurrency, 19, 255, 8},
    };
    ejecutar(QStringLiteral("CREATE VIEW V AS SELECT m * 2 AS doble, d / 3 AS tercio, i FROM T"));
    for (const Lote& l : lotes) {
        SCOPED_TRACE(l.sql);
        auto rs = cn.Execute(QString::fromUtf8(l.sql));
        ASSERT_EQ(rs->State(), ado::adStateOpen);
        const ado::Field f = rs->fields()[0];
        EXPECT_EQ(f.Type(), l.tipo);
        if (l.precision > 0) {
            EXPECT_EQ(f.Precision(), l.precision);
            EXPECT_EQ(f.NumericScale(), l.escala);
        }
        if (l.largo > 0) {
            EXPECT_EQ(f.DefinedSize(), l.largo);
        }
    }
}

// A query tool writes a decimal with its type's scale, as SQL Server sends it.
TEST_F(TiposResultado, DecimalsAreWrittenWithTheirScale) {
    auto rs = cn.Execute(QStringLiteral("SELECT 3 / 2.0 AS a, SUM(d) AS b, AVG(n) AS c, "
                                        "CAST(2 AS decimal(5,3)) AS e, m AS f FROM T"));
    EXPECT_EQ(ado::renderizarResultado(*rs, -1, ado::FormatoSalida::Tsv),
              QStringLiteral("a\tb\tc\te\tf\n1.500000\t1234.56\t12.500000\t2.000\t12.3456\n"));
}

// Where the pass cannot tell (a column of a derived table's expression), the
// values' own types stand: nothing is cut to a guessed type.
TEST_F(TiposResultado, WhatCannotBeToldKeepsTheValuesOwnType) {
    auto rs = cn.Execute(QStringLiteral("SELECT x * 2 AS y FROM (SELECT f + 0.25 AS x FROM T) q"));
    EXPECT_EQ(rs->fields()[0].Type(), ado::adDouble);
    EXPECT_DOUBLE_EQ(rs->fields()[0].Value().toDouble(), 1.5);
}

}  // namespace

namespace {

using namespace pruebas;

// SELECT ... INTO makes each column with the type of what fills it.
TEST_F(TiposResultado, SelectIntoCreatesTheExpressionsTypes) {
    ejecutar(
        QStringLiteral("SELECT i / 2 AS a, m * 2 AS b, d * i AS c, vc + 'de' AS e, "
                       "nv + N'!' AS g, i AS h INTO Copia FROM T"));
    auto rs = cn.Execute(
        QStringLiteral("SELECT name, system_type_id, max_length, precision, scale FROM sys.columns "
                       "WHERE object_id = OBJECT_ID('Copia') ORDER BY column_id"));
    const struct {
        const char* nombre;
        int tipo, largo, precision, escala;
    } esperadas[] = {
        {"a", 56, 4, 10, 0},  {"b", 60, 8, 19, 4},  {"c", 106, 13, 21, 2},
        {"e", 167, 22, 0, 0}, {"g", 231, 22, 0, 0}, {"h", 56, 4, 10, 0},
    };
    for (const auto& e : esperadas) {
        SCOPED_TRACE(e.nombre);
        ASSERT_FALSE(rs->EOF_());
        EXPECT_EQ(rs->fields()[0].Value().toString(), QString::fromLatin1(e.nombre));
        EXPECT_EQ(rs->fields()[1].Value().toInt(), e.tipo);
        EXPECT_EQ(rs->fields()[2].Value().toInt(), e.largo);
        EXPECT_EQ(rs->fields()[3].Value().toInt(), e.precision);
        EXPECT_EQ(rs->fields()[4].Value().toInt(), e.escala);
        rs->MoveNext();
    }
    EXPECT_TRUE(rs->EOF_());
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT c FROM Copia")).toDouble(), 8641.92);
}

}  // namespace
