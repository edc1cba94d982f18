// Scalar user functions: created, called from any expression with values
// converted to their types, their errors, and dropped.
#include "Fixture.h"

namespace prueba {
namespace {

class FuncionesUsuario : public ServidorLocal {
  protected:
    void SetUp() override {
        ServidorLocal::SetUp();
        ok(QStringLiteral("CREATE TABLE P (Codigo int NOT NULL PRIMARY KEY, Precio money NULL, "
                          "Total money NULL)"));
        ok(QStringLiteral("INSERT INTO P (Codigo, Precio) VALUES (1, 100), (2, 50), (3, NULL)"));
        ok(QStringLiteral("CREATE FUNCTION dbo.ConIva (@base money, @tasa int)\n"
                          "RETURNS money\n"
                          "AS\n"
                          "BEGIN\n"
                          "  DECLARE @r money\n"
                          "  SET @r = @base + @base * @tasa / 100\n"
                          "  RETURN @r\n"
                          "END"));
    }
};

TEST_F(FuncionesUsuario, EnCualquierExpresion) {
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT dbo.ConIva(200, 10)")).toDouble(), 220.0);
    ok(QStringLiteral("UPDATE P SET Total = dbo.ConIva(Precio, 21) WHERE dbo.ConIva(Precio, 0) "
                      "> 60"));
    const auto f = filas(QStringLiteral("SELECT Codigo, Total FROM P ORDER BY Codigo"));
    ASSERT_EQ(f.size(), 3u);
    EXPECT_DOUBLE_EQ(f[0][1].toDouble(), 121.0);
    EXPECT_TRUE(f[1][1].isNull());
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("DECLARE @x money = dbo.ConIva(10, 50) IF "
                                          "dbo.ConIva(@x, 0) = 15 SELECT @x"))
                         .toDouble(),
                     15.0);
    // A value is converted to the parameter's type; one function calls another.
    ok(QStringLiteral("CREATE FUNCTION Doble (@n int) RETURNS int AS BEGIN RETURN "
                      "dbo.ConIva(@n, 100) END"));
    EXPECT_EQ(valor(QStringLiteral("SELECT dbo.Doble('21')")).toInt(), 42);
    EXPECT_FALSE(valor(QStringLiteral("SELECT OBJECT_ID('Doble')")).isNull());
}

TEST_F(FuncionesUsuario, ErroresYBorrado) {
    ok(QStringLiteral("CREATE FUNCTION Reparto (@n int) RETURNS int AS BEGIN RETURN 10 / @n END"));
    const struct {
        const char* sql;
        long nativo;
    } casos[] = {
        {"SELECT dbo.Reparto(0)", 8134},
        {"SELECT dbo.ConIva(1)", 313},
        {"SELECT dbo.ConIva(1, 2, 3)", 8144},
        {"SELECT dbo.ConIva('mucho', 2)", 235},
        {"CREATE FUNCTION T2 () RETURNS TABLE AS SELECT 1 AS a", 102},
        {"CREATE FUNCTION ConIva (@a int) RETURNS int AS BEGIN RETURN 1 END", 2714},
        {"DROP FUNCTION NoExiste", 3701},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(falla(QString::fromUtf8(c.sql)).NativeError, c.nativo) << c.sql;
    }
    // Caught in the caller's TRY like any statement's error.
    EXPECT_EQ(valor(QStringLiteral("BEGIN TRY SELECT dbo.Reparto(0) END TRY BEGIN CATCH SELECT "
                                   "ERROR_NUMBER() END CATCH"))
                  .toInt(),
              8134);
    ok(QStringLiteral("DROP FUNCTION Reparto"));
    EXPECT_EQ(falla(QStringLiteral("SELECT dbo.Reparto(1)")).NativeError, 195);
}

}  // namespace
}  // namespace prueba
