// Stored procedures and sp_executesql: the catalogue, calls with their
// parameters, OUTPUT values and return codes, nesting and the errors of each.
#include "Fixture.h"

namespace prueba {
namespace {

class Procedimientos : public ServidorLocal {
  protected:
    void SetUp() override {
        ServidorLocal::SetUp();
        ok(QStringLiteral("CREATE TABLE T (Codigo int NOT NULL PRIMARY KEY, Nombre nvarchar(20) "
                          "NULL)"));
        ok(kAlta);
    }

    const QString kAlta = QStringLiteral(
        "-- Alta de un artículo\n"
        "CREATE PROCEDURE dbo.Alta @codigo int, @nombre nvarchar(20) = N'sin nombre',\n"
        "    @total int = NULL OUTPUT\n"
        "WITH RECOMPILE AS\n"
        "BEGIN\n"
        "  SET NOCOUNT ON\n"
        "  INSERT INTO T (Codigo, Nombre) VALUES (@codigo, @nombre)\n"
        "  SELECT @total = COUNT(*) FROM T\n"
        "  RETURN @codigo * 10\n"
        "END\n");
};

TEST_F(Procedimientos, ElCatalogoGuardaElTextoComoSeEnvio) {
    EXPECT_EQ(valor(QStringLiteral("SELECT m.definition FROM sys.sql_modules m JOIN "
                                   "sys.procedures p ON p.object_id = m.object_id WHERE p.name = "
                                   "'Alta'"))
                  .toString(),
              kAlta);
    const QVariant id = valor(QStringLiteral("SELECT OBJECT_ID('dbo.Alta', 'P')"));
    EXPECT_FALSE(id.isNull());
    EXPECT_EQ(falla(kAlta).NativeError, 2714);
    // CREATE OR ALTER and ALTER replace the body and keep the object.
    ok(QStringLiteral("CREATE OR ALTER PROCEDURE Alta @codigo int AS SELECT @codigo + 1"));
    EXPECT_EQ(valor(QStringLiteral("EXEC Alta 4")).toInt(), 5);
    ok(QStringLiteral("ALTER PROC Alta (@codigo int, @por int = 3) AS SELECT @codigo * @por"));
    EXPECT_EQ(valor(QStringLiteral("EXEC Alta 4")).toInt(), 12);
    EXPECT_EQ(valor(QStringLiteral("SELECT OBJECT_ID('Alta', 'P')")), id);
    ok(QStringLiteral("DROP PROCEDURE Alta"));
    EXPECT_TRUE(valor(QStringLiteral("SELECT OBJECT_ID('Alta', 'P')")).isNull());
    EXPECT_EQ(falla(QStringLiteral("DROP PROC Alta")).NativeError, 3701);
    ok(QStringLiteral("DROP PROCEDURE IF EXISTS Alta"));
    EXPECT_EQ(falla(QStringLiteral("ALTER PROCEDURE Alta AS SELECT 1")).NativeError, 208);
    // The body is compiled when it is created; a missing table waits for the run.
    EXPECT_EQ(falla(QStringLiteral("CREATE PROCEDURE Mal AS SELECT FROM WHERE")).NativeError, 102);
    ok(QStringLiteral("CREATE PROCEDURE Diferido AS SELECT * FROM Todavia"));
    EXPECT_EQ(falla(QStringLiteral("EXEC Diferido")).NativeError, 208);
}

TEST_F(Procedimientos, ParametrosPorPosicionYNombreSalidaYCodigo) {
    const auto f = filas(QStringLiteral(
        "DECLARE @r int, @t int, @r2 int\n"
        "EXEC @r = Alta 1, N'uno', @t OUTPUT\n"
        "SELECT @r, @t\n"
        "EXECUTE @r2 = dbo.Alta @total = @t OUTPUT, @codigo = 2\n"
        "EXEC Alta 3, DEFAULT\n"
        "SELECT @r2, @t, Nombre FROM T WHERE Codigo = 2"));
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0][0].toInt(), 10);
    EXPECT_EQ(f[0][1].toInt(), 1);
    EXPECT_EQ(filas(QStringLiteral("DECLARE @r int, @t int EXEC @r = Alta 4, @total = @t OUTPUT "
                                   "SELECT @r, @t, Nombre FROM T WHERE Codigo = 4")),
              (std::vector<std::vector<QVariant>>{{40, 4, QStringLiteral("sin nombre")}}));
    EXPECT_EQ(filas(QStringLiteral("SELECT Codigo, Nombre FROM T WHERE Codigo IN (2, 3) ORDER BY "
                                   "Codigo")),
              (std::vector<std::vector<QVariant>>{{2, QStringLiteral("sin nombre")},
                                                  {3, QStringLiteral("sin nombre")}}));
    // A value is converted to the parameter's type.
    EXPECT_EQ(valor(QStringLiteral("DECLARE @r int EXEC @r = Alta '7' SELECT @r")).toInt(), 70);
}

TEST_F(Procedimientos, ErroresDeLlamada) {
    ok(QStringLiteral("CREATE PROCEDURE Abre AS BEGIN TRAN"));
    const struct {
        const char* sql;
        long nativo;
        const char* mensaje;
    } casos[] = {
        {"EXEC NoExiste 1", 2812, "Could not find stored procedure 'NoExiste'."},
        {"EXEC Alta @nombre = 'x'", 201,
         "Procedure or function 'Alta' expects parameter '@codigo', which was not supplied."},
        {"EXEC Alta 1, 'x', NULL, 4", 8144,
         "Procedure or function Alta has too many arguments specified."},
        {"EXEC Alta @cod = 1", 8145, "@cod is not a parameter for procedure Alta."},
        {"EXEC Alta @codigo = 1, 'x'", 119, ""},
        {"DECLARE @c int = 5 EXEC Alta @c OUTPUT", 8162, ""},
        {"EXEC Alta 1, 'x', 5 OUTPUT", 179, ""},
        {"EXEC Alta 'no es un número'", 245, ""},
        {"EXEC Abre", 266,
         "Transaction count after EXECUTE indicates a mismatching number of BEGIN and COMMIT "
         "statements. Previous count = 0, current count = 1."},
    };
    for (const auto& c : casos) {
        const ado::Error e = falla(QString::fromUtf8(c.sql));
        EXPECT_EQ(e.NativeError, c.nativo) << c.sql;
        if (*c.mensaje) {
            EXPECT_EQ(e.Description, QString::fromUtf8(c.mensaje)) << c.sql;
        }
    }
    ok(QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 0);
}

TEST_F(Procedimientos, ResultadosErroresYAnidamiento) {
    ok(QStringLiteral("CREATE PROCEDURE Dos AS\n"
                      "SELECT 1 AS a\n"
                      "SELECT 2 AS b, @@NESTLEVEL AS nivel\n"
                      "INSERT INTO T (Codigo) VALUES (NULL)\n"
                      "SELECT 3"));
    try {
        cn->ejecutar(QStringLiteral("EXEC Dos"), 30);
        ADD_FAILURE() << "the NULL did not fail";
    } catch (const ado::FalloProveedor& f) {
        // Its error names the procedure and the line in its text; the
        // statement after it still runs, as after any statement's error.
        EXPECT_EQ(f.records.front().NativeError, 515);
        EXPECT_EQ(f.records.front().Procedimiento, QStringLiteral("Dos"));
        EXPECT_EQ(f.records.front().Linea, 4);
        int conjuntos = 0;
        for (const auto& p : f.partes) {
            if (p.tipo == ado::ParteLote::Tipo::Filas) {
                ++conjuntos;
                if (conjuntos == 2) {
                    EXPECT_EQ(p.filas->rows.front()[1].toInt(), 1);
                }
            }
        }
        EXPECT_EQ(conjuntos, 3);
    }
    // Caught in the caller with the procedure's name and line.
    const auto partes = ok(QStringLiteral("BEGIN TRY EXEC Dos END TRY BEGIN CATCH SELECT "
                                          "ERROR_NUMBER(), ERROR_PROCEDURE(), ERROR_LINE() END "
                                          "CATCH"))
                            .partes;
    ASSERT_FALSE(partes.empty());
    ASSERT_TRUE(partes.back().filas);
    EXPECT_EQ(partes.back().filas->rows.front(),
              (std::vector<QVariant>{515, QStringLiteral("Dos"), 4}));
    // A procedure that calls itself stops at SQL Server's 32 levels.
    ok(QStringLiteral("CREATE TABLE Niveles (n int)"));
    ok(QStringLiteral("CREATE PROCEDURE Baja AS INSERT INTO Niveles VALUES (@@NESTLEVEL) "
                      "EXEC Baja"));
    EXPECT_EQ(falla(QStringLiteral("EXEC Baja")).NativeError, 217);
    EXPECT_EQ(valor(QStringLiteral("SELECT MAX(n) FROM Niveles")).toInt(), 32);
    EXPECT_EQ(valor(QStringLiteral("SELECT @@NESTLEVEL")).toInt(), 0);
}

TEST_F(Procedimientos, SpExecutesqlEnlazaValoresNuncaTexto) {
    ok(QStringLiteral("INSERT INTO T VALUES (1, 'a'), (2, 'b'), (3, 'c')"));
    EXPECT_EQ(filas(QStringLiteral(
                  "DECLARE @n int, @x nvarchar(10) = N'fuera'\n"
                  "EXEC sp_executesql N'SELECT @c = COUNT(*) FROM T WHERE Codigo > @min "
                  "SET @x = N''dentro''',\n"
                  "  N'@min int, @c int OUTPUT, @x nvarchar(10) OUTPUT', @min = 1, @c = @n "
                  "OUTPUT, @x = @x OUTPUT\n"
                  "SELECT @n, @x")),
              (std::vector<std::vector<QVariant>>{{2, QStringLiteral("dentro")}}));
    // A value with quotes and statements in it stays a value.
    const QString ataque = QStringLiteral("x'; DROP TABLE T; --");
    EXPECT_EQ(valor(QStringLiteral("EXEC sp_executesql N'SELECT @v', N'@v nvarchar(40)', "
                                   "N'x''; DROP TABLE T; --'"))
                  .toString(),
              ataque);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 3);
    // The statement sees only its parameters, not the caller's variables.
    EXPECT_EQ(falla(QStringLiteral("DECLARE @fuera int = 1 EXEC sp_executesql N'SELECT @fuera'"))
                  .NativeError,
              137);
    EXPECT_EQ(falla(QStringLiteral("EXEC sp_executesql N'SELECT @a', N'@a int'")).NativeError,
              201);
}

}  // namespace
}  // namespace prueba
