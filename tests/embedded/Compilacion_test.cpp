// What SQL Server settles when it compiles a batch or passes arguments: an
// undeclared variable anywhere fails the whole batch, a user function needs its
// schema, and a string argument is cut to its parameter's length.
#include "Fixture.h"

namespace prueba {
namespace {

class Compilacion : public ServidorLocal {};

TEST_F(Compilacion, VariableSinDeclararFallaElLoteEntero) {
    ok(QStringLiteral("CREATE TABLE T (c int NULL)"));
    // Nothing runs: not the INSERT before it, even though the branch never does.
    const auto e = falla(QStringLiteral("INSERT INTO T VALUES (1)\n"
                                        "IF 1 = 0 SELECT @nada"));
    EXPECT_EQ(e.NativeError, 137);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 0);
    // Declared after its use is not declared.
    EXPECT_EQ(falla(QStringLiteral("SET @a = 1 DECLARE @a int")).NativeError, 137);
    // Declared anywhere before, in any branch, it is known; a procedure's own
    // parameters and named arguments are not the batch's variables.
    ok(QStringLiteral("CREATE PROCEDURE P @x int, @y int = 0 OUTPUT AS SET @y = @x + 1"));
    EXPECT_EQ(valor(QStringLiteral("IF 1 = 0 BEGIN DECLARE @a int, @b int END\n"
                                   "SET @a = 4 EXEC P @x = @a, @y = @b OUTPUT SELECT @b")),
              QVariant(5));
    EXPECT_EQ(valor(QStringLiteral("DECLARE @r int EXEC sp_executesql N'SET @s = @e * 2', "
                                   "N'@e int, @s int OUTPUT', @e = 21, @s = @r OUTPUT SELECT @r")),
              QVariant(42));
    EXPECT_EQ(falla(QStringLiteral("CREATE PROCEDURE Q AS SELECT @ninguna")).NativeError, 137);
}

TEST_F(Compilacion, FuncionDeUsuarioSinEsquemaEs195) {
    ok(QStringLiteral("CREATE FUNCTION dbo.Doble (@x int) RETURNS int AS BEGIN RETURN @x * 2 END"));
    EXPECT_EQ(valor(QStringLiteral("SELECT dbo.Doble(21)")), QVariant(42));
    const auto e = falla(QStringLiteral("SELECT Doble(21)"));
    EXPECT_EQ(e.NativeError, 195);
    EXPECT_EQ(e.Description, QStringLiteral("'Doble' is not a recognized built-in function name."));
    EXPECT_EQ(falla(QStringLiteral("DECLARE @v int SET @v = Doble(1)")).NativeError, 195);
    // A built-in function keeps its meaning beside a user function of its name.
    ok(QStringLiteral("CREATE FUNCTION dbo.len (@x int) RETURNS int AS BEGIN RETURN -1 END"));
    EXPECT_EQ(valor(QStringLiteral("SELECT len('abc')")).toInt(), 3);
}

TEST_F(Compilacion, ArgumentoDeTextoSeCortaAlLargoDelParametro) {
    ok(QStringLiteral("CREATE PROCEDURE Eco @t varchar(3), @n nchar(2) AS SELECT @t, @n"));
    EXPECT_EQ(filas(QStringLiteral("EXEC Eco 'abcdef', N'xyz'")),
              (std::vector<std::vector<QVariant>>{{QVariant(QStringLiteral("abc")),
                                                   QVariant(QStringLiteral("xy"))}}));
    ok(QStringLiteral("CREATE FUNCTION dbo.Corta (@t nvarchar(2)) RETURNS nvarchar(10) "
                      "AS BEGIN RETURN @t + N'!' END"));
    EXPECT_EQ(valor(QStringLiteral("SELECT dbo.Corta(N'hola')")), QVariant(QStringLiteral("ho!")));
    EXPECT_EQ(valor(QStringLiteral("DECLARE @r nvarchar(5) EXEC sp_executesql N'SET @r = @p', "
                                   "N'@p nvarchar(2), @r nvarchar(5) OUTPUT', @p = N'largo', "
                                   "@r = @r OUTPUT SELECT @r")),
              QVariant(QStringLiteral("la")));
}

}  // namespace
}  // namespace prueba
