// A default typed by the operator becomes one constant expression, or is
// refused before anything is sent.
#include "designer/ValorPredeterminado.h"

#include <gtest/gtest.h>

using designer::textos::expresionPredeterminada;

TEST(ValorPredeterminado, ConstantsPassAndPlainWordsBecomeText) {
    struct Caso {
        const char* tecleado;
        const char* enviado;
    };
    const Caso casos[] = {
        {"", ""},
        {"   ", ""},
        {"0", "0"},
        {" -1.5 ", "-1.5"},
        {"2e3", "2e3"},
        {".5", ".5"},
        {"0x1F", "0x1F"},
        {"'Norte'", "'Norte'"},
        {"N'Peña'", "N'Peña'"},
        {"'O''Brien'", "'O''Brien'"},
        {"'a; DROP TABLE x --'", "'a; DROP TABLE x --'"},  // all inside the text
        {"NULL", "NULL"},
        {"((0))", "((0))"},
        {"getdate()", "getdate()"},
        {"(newid())", "(newid())"},
        {"SUSER_SNAME()", "SUSER_SNAME()"},
        {"dateadd(day, 30, getdate())", "dateadd(day, 30, getdate())"},
        {"CURRENT_TIMESTAMP", "CURRENT_TIMESTAMP"},
        {"hola", "'hola'"},
        {"Peña", "'Peña'"},
        {"getdate", "'getdate'"},
        {"Zona_1", "'Zona_1'"},
    };
    for (const auto& c : casos) {
        QString error = "sin tocar";
        EXPECT_EQ(expresionPredeterminada(QString::fromUtf8(c.tecleado), &error),
                  QString::fromUtf8(c.enviado))
            << c.tecleado;
        EXPECT_EQ(error, "") << c.tecleado;
    }
}

TEST(ValorPredeterminado, AnythingElseIsRefusedInSpanish) {
    struct Caso {
        const char* tecleado;
        const char* motivo;
    };
    const Caso casos[] = {
        {"0); DROP TABLE MA_CHOFERES; --", "entre comillas"},
        {"0) DROP TABLE MA_CHOFERES --", "entre comillas"},
        {"1 -- resto", "entre comillas"},
        {"1 /* x */", "entre comillas"},
        {"'sin fin", "entre comillas"},
        {"hola mundo", "entre comillas"},
        {"'a' + 'b'", "entre comillas"},
        {"(SELECT MAX(Codigo) FROM MA_CUENTAS)", "entre comillas"},
        {"[Codigo]", "entre comillas"},
        {"@@SERVERNAME", "entre comillas"},
        {"12abc", "entre comillas"},
        {"(1", "entre comillas"},
        {"1)", "entre comillas"},
        {"--1", "entre comillas"},
        {"dbo.MiFuncion()", "entre comillas"},
        {"xp_cmdshell('dir')", "xp_cmdshell no se admite"},
        {"getdate(", "entre comillas"},
        {"dateadd(day, Codigo, getdate())", "entre comillas"},
    };
    for (const auto& c : casos) {
        QString error;
        EXPECT_EQ(expresionPredeterminada(QString::fromUtf8(c.tecleado), &error), "") << c.tecleado;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.motivo)))
            << c.tecleado << ": " << error.toStdString();
    }
    // Nesting deeper than anyone types is refused without exhausting the stack.
    QString error;
    EXPECT_EQ(expresionPredeterminada(QString(100000, '(') + "1" + QString(100000, ')'), &error),
              "");
    EXPECT_FALSE(error.isEmpty());
}
