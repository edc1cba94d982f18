// Arithmetic as SQL Server computes it: money and decimal exact with the
// result type's scale, integers dividing as integers, float staying binary,
// precedence and left-to-right order kept, and the errors of each operation.
#include "Fixture.h"

namespace prueba {
namespace {

class Aritmetica : public ServidorLocal {
  protected:
    void SetUp() override {
        ServidorLocal::SetUp();
        ok(QStringLiteral(
            "CREATE TABLE Lineas (Id int NOT NULL, Precio money NOT NULL, Cantidad smallint NOT "
            "NULL, Peso float NULL, Tasa decimal(9,4) NULL)\n"
            "INSERT INTO Lineas VALUES (1, 18.60, 3, 0.1, 0.2100), (2, 99.99, 7, 0.2, 0.0400), "
            "(3, 0.10, 7, 0.7, 1.5000)"));
    }
};

TEST_F(Aritmetica, ResultadosComoLosDelServidor) {
    const struct {
        const char* expresion;
        const char* esperado;
    } casos[] = {
        {"CAST(0.1 AS money) + CAST(0.2 AS money)", "0.3"},
        {"0.1 + 0.2", "0.3"},
        {"0.3 - 0.1", "0.2"},
        {"1.1 * 1.1", "1.21"},
        {"1.0 / 3", "0.333333"},
        {"CAST(10 AS money) / 3", "3.3333"},
        {"CAST(2 AS money) / 3", "0.6667"},
        {"CAST(1.2345 AS money) * CAST(1.2345 AS money)", "1.524"},
        {"CAST(1 AS decimal(10,2)) / CAST(3 AS decimal(10,2))", "0.3333333333333"},
        {"7 / 2", "3"},
        {"-7 / 2", "-3"},
        {"7 % -3", "1"},
        {"-7 % 3", "-1"},
        {"7.0 / 2", "3.5"},
        {"5.5 % 2", "1.5"},
        {"10 - 2 * 3 + 1", "5"},
        {"2 - 3 - 4", "-5"},
        {"(2 - 3) * 4", "-4"},
        {"100 / 10 / 5", "2"},
        {"2 * 3 % 4", "2"},
        {"1 + 2 * 3 - 4 / 2", "5"},
        {"- 0.1 - 0.2", "-0.3"},
        {"CAST(0.1 AS float) + CAST(0.2 AS float)", "0.30000000000000004"},
        {"CAST(0.3 AS float) - 0.1", "0.19999999999999998"},
        {"'1.5' * 2.0", "3"},
        {"ROUND(2.675, 2)", "2.68"},
        {"ROUND(CAST(1.005 AS money), 2)", "1.01"},
        {"ROUND(-2.5, 0)", "-3"},
        {"ROUND(123.456, -1)", "120"},
        {"ROUND(1.239, 2, 1)", "1.23"},
        {"ROUND(1234, -2)", "1200"},
        {"CONVERT(decimal(10,2), 2.675)", "2.68"},
        {"CAST(1.1 * 1.1 AS decimal(5,1))", "1.2"},
        {"CONVERT(varchar(19), CAST('2024-03-01' AS datetime) - 1.5, 120)", "2024-02-28 12:00:00"},
        {"CONVERT(varchar(10), 1 + CAST('2024-02-28' AS datetime), 120)", "2024-02-29"},
        // & ^ | on integers, at the precedence of + and -, from the left.
        {"6 ^ 3", "5"},
        {"6 & 3", "2"},
        {"6 | 3", "7"},
        {"1 & 2 + 3", "3"},
        {"1 + 2 & 3", "3"},
        {"1 | 2 * 3", "7"},
        {"5 ^ 1 ^ 1", "5"},
        {"CAST(12 AS tinyint) & 255", "12"},
        {"CAST(-1 AS bigint) ^ 1", "-2"},
        {"LEN(REPLICATE('a', 9000))", "8000"},
        {"LEN(REPLICATE(N'a', 9000))", "4000"},
        {"LEN(REPLICATE(CAST('a' AS varchar(max)), 9000))", "9000"},
        {"LEN(REPLICATE('ab', 3))", "6"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(valor(QStringLiteral("SELECT ") + QLatin1String(c.expresion)).toString(),
                  QLatin1String(c.esperado))
            << c.expresion;
    }
    // A variable has the type it was declared with, whatever value it holds.
    EXPECT_EQ(valor(QStringLiteral("DECLARE @p money = 10; SELECT @p / 3")).toString(),
              QStringLiteral("3.3333"));
    EXPECT_EQ(valor(QStringLiteral("DECLARE @t AS decimal(10, 2) = 1, @n int = 3; "
                                   "SELECT @t / @n"))
                  .toString(),
              QStringLiteral("0.3333333333333"));
}

TEST_F(Aritmetica, ColumnasConElTipoDeclarado) {
    // 18.60 * 3 in binary is 55.800000000000004: the exact product is found.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Lineas WHERE Precio * Cantidad = 55.80"))
                  .toInt(),
              1);
    EXPECT_EQ(valor(QStringLiteral("SELECT SUM(Precio * Cantidad) FROM Lineas HAVING "
                                   "SUM(Precio * Cantidad) = 756.43"))
                  .toString(),
              QStringLiteral("756.43"));
    // money / int is money (four decimals), decimal(9,4) / int has more.
    EXPECT_EQ(valor(QStringLiteral("SELECT Precio / 7 FROM Lineas WHERE Id = 2")).toString(),
              QStringLiteral("14.2843"));
    EXPECT_EQ(valor(QStringLiteral("SELECT l.Tasa / 3 FROM Lineas l WHERE l.Id = 1")).toString(),
              QStringLiteral("0.07"));
    EXPECT_EQ(
        valor(QStringLiteral("SELECT Precio - Precio * Tasa FROM Lineas WHERE Id = 1")).toString(),
        QStringLiteral("14.694"));
    // A float column adds in binary.
    EXPECT_EQ(valor(QStringLiteral("SELECT SUM(Peso) FROM Lineas WHERE Id < 3")).toString(),
              QStringLiteral("0.30000000000000004"));
    EXPECT_EQ(valor(QStringLiteral("SELECT Peso + 0.2 FROM Lineas WHERE Id = 1")).toString(),
              QStringLiteral("0.30000000000000004"));
    ok(QStringLiteral("UPDATE Lineas SET Precio = Precio * 1.10 WHERE Id = 3"));
    EXPECT_EQ(valor(QStringLiteral("SELECT Precio FROM Lineas WHERE Id = 3")).toString(),
              QStringLiteral("0.11"));
}

// A number becomes text as its type writes it: money with two decimals (four
// in style 2), a decimal with its scale, a float with six significant digits;
// a fixed-length text is padded. The values are held as reals, so only the
// type can tell "10.00" from "10".
TEST_F(Aritmetica, ConversionATextoSegunElTipo) {
    const struct {
        const char* sql;
        const char* esperado;
    } casos[] = {
        {"SELECT CAST($10 AS varchar(20))", "10.00"},
        {"SELECT CAST(CAST(4235.987 AS money) AS varchar)", "4235.99"},
        {"SELECT CONVERT(varchar(20), CAST(1234567.5 AS money), 1)", "1,234,567.50"},
        {"SELECT CONVERT(varchar(20), CAST(-1234.5 AS money), 1)", "-1,234.50"},
        {"SELECT CONVERT(varchar(20), $3.14159, 2)", "3.1416"},
        {"SELECT CAST(CAST(1.5 AS decimal(5,2)) AS varchar(10))", "1.50"},
        {"SELECT CAST(CAST(-0.5 AS decimal(4,2)) AS varchar)", "-0.50"},
        {"SELECT CAST(0.50 AS varchar)", "0.50"},
        {"SELECT CAST(1234567.0E0 AS varchar)", "1.23457e+006"},
        {"SELECT CAST(0.1E0 AS varchar)", "0.1"},
        {"SELECT CONVERT(varchar(30), CAST(1 AS float), 1)", "1.0000000e+000"},
        {"SELECT CAST(Precio AS varchar) FROM Lineas WHERE Id = 1", "18.60"},
        {"SELECT 'Total: ' + CAST(Precio * Cantidad AS varchar(20)) FROM Lineas WHERE Id = 2",
         "Total: 699.93"},
        {"SELECT CONVERT(varchar, Tasa) FROM Lineas WHERE Id = 3", "1.5000"},
        {"DECLARE @m money = 7; SELECT CAST(@m AS varchar(10))", "7.00"},
        {"SELECT '[' + CAST('ab' AS char(5)) + ']' f", "[ab   ]"},
        {"SELECT DATALENGTH(CAST('ab' AS nchar(5)))", "10"},
        {"SELECT CAST(10 AS varchar(5))", "10"},
        // An aggregate writes its value as its result type does.
        {"SELECT CAST(SUM(Precio) AS varchar) FROM Lineas", "118.69"},
        {"SELECT CAST(SUM(Precio) AS varchar) FROM Lineas WHERE Id <> 2", "18.70"},
        {"SELECT CAST(AVG(Precio) AS varchar) FROM Lineas WHERE Id = 1", "18.60"},
        {"SELECT CAST(MAX(Precio) AS varchar) FROM Lineas WHERE Id <> 2", "18.60"},
        {"SELECT CONVERT(varchar, SUM(Precio * Cantidad)) FROM Lineas WHERE Id = 1", "55.80"},
        {"SELECT CAST(SUM(Tasa) AS varchar) FROM Lineas", "1.7500"},
        {"SELECT CAST(AVG(Tasa) AS varchar) FROM Lineas WHERE Id <> 2", "0.855000"},
        {"SELECT CAST(AVG(Cantidad) AS varchar) FROM Lineas", "5"},
        {"SELECT CAST(SUM(Peso) AS varchar) FROM Lineas WHERE Id = 3", "0.7"},
        {"SELECT 'Total: ' + CAST(SUM(Precio) / 2 AS varchar) FROM Lineas WHERE Id <> 2",
         "Total: 9.35"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(valor(QLatin1String(c.sql)).toString(), QLatin1String(c.esperado)) << c.sql;
    }
    // A number is never cut to fit: the server refuses it.
    EXPECT_EQ(falla(QStringLiteral("SELECT CAST(CAST(123.45 AS decimal(5,2)) AS varchar(3))"))
                  .NativeError,
              8115);
    EXPECT_EQ(falla(QStringLiteral("SELECT CAST($12345 AS varchar(3))")).NativeError, 8115);
    EXPECT_TRUE(valor(QStringLiteral("SELECT TRY_CAST($12345 AS varchar(3))")).isNull());
}

TEST_F(Aritmetica, LasVariablesGuardanElValorDeSuTipo) {
    const struct {
        const char* sql;
        const char* esperado;
    } casos[] = {
        {"DECLARE @p money = 10.12345; SELECT @p", "10.1235"},
        {"DECLARE @i int = 2.9; SELECT @i", "2"},
        {"DECLARE @s varchar(3); SET @s = 'abcdef'; SELECT @s", "abc"},
        {"DECLARE @d decimal(5,1); SELECT @d = 2.25 + 0.01; SELECT @d", "2.3"},
        {"SET DATEFORMAT dmy; DECLARE @f datetime = '01/02/2024'; SELECT MONTH(@f)", "2"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(valor(QLatin1String(c.sql)).toString(), QLatin1String(c.esperado)) << c.sql;
    }
    EXPECT_EQ(falla(QStringLiteral("DECLARE @i int; SET @i = 'x'")).NativeError, 245);
}

TEST_F(Aritmetica, ErroresDeCadaOperacion) {
    const struct {
        const char* expresion;
        long error;
    } casos[] = {
        {"1 / 0", 8134},
        {"1.5 % 0", 8134},
        {"CAST(1 AS money) / 0", 8134},
        {"2147483647 * 2", 8115},
        {"2147483647 + 1", 8115},
        {"CAST(922337203685477 AS money) * 10", 8115},
        {"CAST(200000 AS smallmoney) * 2", 8115},
        {"CAST(1e20 AS decimal(38,0)) * CAST(1e20 AS decimal(38,0))", 8115},
        {"'abc' * 2", 245},
        {"'1.5' * 2", 245},
        {"'x' * 2.0", 8114},
        {"CAST(1.5 AS float) % 2", 402},
        {"CAST(1.5 AS float) & 2", 402},
        {"1 | 2.5", 402},
        {"CAST(1 AS money) ^ 1", 402},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(falla(QStringLiteral("SELECT ") + QLatin1String(c.expresion)).NativeError,
                  c.error)
            << c.expresion;
    }
}

TEST_F(Aritmetica, FechasSoloDondeElServidorLasOpera) {
    ok(
        QStringLiteral("CREATE TABLE Agenda (Dia date NULL, Hora time NULL, Momento datetime NULL, "
                       "Preciso datetime2 NULL)"));
    const struct {
        const char* expresion;
        long error;
        const char* mensaje;
    } errores[] = {
        {"CAST('2024-01-02' AS date) - CAST('2024-01-01' AS date)", 8117,
         "Operand data type date is invalid for subtract operator."},
        {"CAST('2024-01-02' AS date) + CAST('2024-01-01' AS date)", 8117,
         "Operand data type date is invalid for add operator."},
        {"CAST('10:00' AS time) - CAST('09:00' AS time)", 8117,
         "Operand data type time is invalid for subtract operator."},
        {"CAST('2024-01-02' AS datetime2) - CAST('2024-01-01' AS datetime)", 8117,
         "Operand data type datetime2 is invalid for subtract operator."},
        {"CAST('2024-01-02' AS datetime) * 2", 8117,
         "Operand data type datetime is invalid for multiply operator."},
        {"2 / CAST('2024-01-02' AS smalldatetime)", 8117,
         "Operand data type smalldatetime is invalid for divide operator."},
        {"CAST('2024-01-02' AS date) + 1", 206,
         "Operand type clash: date is incompatible with int"},
        {"1 + CAST('2024-01-02' AS datetime2)", 206,
         "Operand type clash: int is incompatible with datetime2"},
        // Refused as the statement compiles: no row needs to hold a value.
        {"Dia - Dia FROM Agenda", 8117, "Operand data type date is invalid for subtract operator."},
        {"Preciso + 1 FROM Agenda", 206, "Operand type clash: datetime2 is incompatible with int"},
    };
    for (const auto& c : errores) {
        const ado::Error e = falla(QStringLiteral("SELECT ") + QLatin1String(c.expresion));
        EXPECT_EQ(e.NativeError, c.error) << c.expresion;
        EXPECT_EQ(e.Description, QLatin1String(c.mensaje)) << c.expresion;
    }
    EXPECT_EQ(falla(QStringLiteral("DECLARE @d date = '2024-01-01'; SELECT @d - @d")).NativeError,
              8117);

    // datetime and smalldatetime subtract and add as days from 1900-01-01.
    const struct {
        const char* expresion;
        const char* esperado;
    } validas[] = {
        {"CAST('2024-01-02 12:00' AS datetime) - CAST('2024-01-01' AS datetime)",
         "1900-01-02 12:00:00.000"},
        {"CAST('1900-01-02' AS datetime) + CAST('2024-01-01 06:00' AS datetime)",
         "2024-01-02 06:00:00.000"},
        {"CAST('2024-03-01' AS datetime) - CAST('2024-02-28' AS date)", "1900-01-03 00:00:00.000"},
        {"CAST('2024-01-01' AS datetime) - CAST('2024-01-01' AS datetime) + 1",
         "1900-01-02 00:00:00.000"},
        {"CAST('2024-01-02' AS smalldatetime) - CAST('2024-01-01' AS smalldatetime)",
         "1900-01-02 00:00:00.000"},
        {"CAST('2024-02-28' AS datetime) + 1", "2024-02-29 00:00:00.000"},
    };
    for (const auto& c : validas) {
        EXPECT_EQ(valor(QStringLiteral("SELECT CONVERT(varchar(23), ") +
                        QLatin1String(c.expresion) + QStringLiteral(", 121)"))
                      .toString(),
                  QLatin1String(c.esperado))
            << c.expresion;
    }
    ok(QStringLiteral("INSERT INTO Agenda (Momento) VALUES ('2024-05-10 08:30')"));
    EXPECT_EQ(valor(QStringLiteral("SELECT CONVERT(varchar(23), Momento - CAST('2024-05-09' AS "
                                   "datetime), 121) FROM Agenda"))
                  .toString(),
              QStringLiteral("1900-01-02 08:30:00.000"));
}

}  // namespace
}  // namespace prueba
