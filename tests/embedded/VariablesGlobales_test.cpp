// SQL Server's @@ functions and SET DATEFIRST: what the engine keeps gives
// SQL Server's value; what it keeps no account of fails naming itself, and an
// @@ name SQL Server does not have is an undeclared variable.
#include "Fixture.h"

namespace prueba {
namespace {

class VariablesGlobales : public ServidorLocal {};

TEST_F(VariablesGlobales, DanElValorDeLaSesion) {
    const struct {
        const char* sql;
        const char* esperado;
    } casos[] = {
        {"SELECT @@LANGUAGE", "us_english"},
        {"SELECT @@LANGID", "0"},
        {"SELECT @@DATEFIRST", "7"},
        {"SELECT @@MAX_PRECISION", "38"},
        {"SET LANGUAGE Spanish; SELECT @@LANGUAGE", "Español"},
        {"SET LANGUAGE Spanish; SELECT @@LANGID", "5"},
        {"SET LANGUAGE Spanish; SELECT @@DATEFIRST", "1"},
        {"SELECT CASE WHEN @@VERSION LIKE 'Microsoft SQL Server 2019 %15.0.2000.5%' THEN 1 END",
         "1"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(comoTexto(valor(QString::fromUtf8(c.sql))), QString::fromUtf8(c.esperado))
            << c.sql;
        ok(QStringLiteral("SET LANGUAGE us_english"));
    }
}

// 1999-01-01 was a Friday: its weekday counts from the first day in force.
TEST_F(VariablesGlobales, SetDatefirstMueveElDiaDeLaSemana) {
    const struct {
        const char* sql;
        const char* esperado;
    } casos[] = {
        {"SELECT DATEPART(dw, '19990101')", "6"},
        {"SET DATEFIRST 3; SELECT DATEPART(dw, '19990101')", "3"},
        {"SET DATEFIRST 1; SELECT DATEPART(weekday, '19990101')", "5"},
        {"DECLARE @d int = 5; SET DATEFIRST @d; SELECT @@DATEFIRST", "5"},
        // The week number counts from the first day of the week too.
        {"SET DATEFIRST 1; SELECT DATEPART(wk, '20240107')", "1"},
        {"SET DATEFIRST 7; SELECT DATEPART(wk, '20240107')", "2"},
        // SET LANGUAGE brings back the language's own first day.
        {"SET DATEFIRST 3; SET LANGUAGE us_english; SELECT @@DATEFIRST", "7"},
        // DATEDIFF's weeks always start on Sunday.
        {"SET DATEFIRST 1; SELECT DATEDIFF(wk, '20240106', '20240107')", "1"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(comoTexto(valor(QString::fromUtf8(c.sql))), QString::fromUtf8(c.esperado))
            << c.sql;
        ok(QStringLiteral("SET LANGUAGE us_english"));
    }
    const ado::Error e = falla(QStringLiteral("SET DATEFIRST 8"));
    EXPECT_EQ(e.NativeError, 2742);
    EXPECT_EQ(e.Description, QStringLiteral("SET DATEFIRST 8 is out of range."));
    EXPECT_EQ(valor(QStringLiteral("SELECT @@DATEFIRST")).toInt(), 7);
}

TEST_F(VariablesGlobales, LasQueFaltanFallanNombrandose) {
    const ado::Error noLlevada = falla(QStringLiteral("SELECT @@OPTIONS"));
    EXPECT_EQ(noLlevada.Description,
              QStringLiteral("'@@OPTIONS' is not supported by the embedded engine."));
    const ado::Error desconocida = falla(QStringLiteral("SELECT @@NOEXISTE"));
    EXPECT_EQ(desconocida.NativeError, 137);
    EXPECT_EQ(desconocida.Description,
              QStringLiteral("Must declare the scalar variable \"@@NOEXISTE\"."));
}

}  // namespace
}  // namespace prueba
