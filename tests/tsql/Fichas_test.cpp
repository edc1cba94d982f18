// The tokenizer: each kind of token with its text, line and column.
#include "SoporteParser.h"

#include "ado/embedded/tsql/TsqlFichas.h"

#include <QStringList>

namespace prueba_tsql {
namespace {

struct CasoFicha {
    const char* sql;
    TipoFicha tipo;
    const char* texto;
};

TEST(Fichas, CadaClase) {
    const CasoFicha casos[] = {
        {"Clientes", TipoFicha::Palabra, "Clientes"},
        {"#temp", TipoFicha::Palabra, "#temp"},
        {"##global", TipoFicha::Palabra, "##global"},
        {"año_2", TipoFicha::Palabra, "año_2"},
        {"$action", TipoFicha::Palabra, "$action"},
        {"[a]]b c]", TipoFicha::NombreCorchetes, "a]b c"},
        {"\"a\"\"b\"", TipoFicha::NombreComillas, "a\"b"},
        {"'it''s'", TipoFicha::Cadena, "it's"},
        {"''", TipoFicha::Cadena, ""},
        {"N'año'", TipoFicha::CadenaN, "año"},
        {"n'x'", TipoFicha::CadenaN, "x"},
        {"0x1aF", TipoFicha::Binario, "0x1aF"},
        {"0x", TipoFicha::Binario, "0x"},
        {"$12.50", TipoFicha::Moneda, "$12.50"},
        {"$.5", TipoFicha::Moneda, "$.5"},
        {"42", TipoFicha::Entero, "42"},
        {"1.5", TipoFicha::Decimal, "1.5"},
        {".5", TipoFicha::Decimal, ".5"},
        {"1.", TipoFicha::Decimal, "1."},
        {"1e5", TipoFicha::Flotante, "1e5"},
        {"2.5E-3", TipoFicha::Flotante, "2.5E-3"},
        {"@v", TipoFicha::Variable, "@v"},
        {"@@ROWCOUNT", TipoFicha::Global, "@@ROWCOUNT"},
    };
    for (const CasoFicha& c : casos) {
        const auto f = tokenizarTsql(q(c.sql));
        ASSERT_EQ(f.size(), 2u) << c.sql;
        EXPECT_EQ(f[0].tipo, c.tipo) << c.sql;
        EXPECT_EQ(f[0].texto.toStdString(), std::string(c.texto)) << c.sql;
        EXPECT_EQ(f[1].tipo, TipoFicha::Fin);
    }
}

TEST(Fichas, Operadores) {
    const auto f = tokenizarTsql(
        q("+= -= *= /= %= &= |= ^= <> != !< !> <= >= :: = < > + - * / % & | ^ ~ ( ) , . ; : { }"));
    QStringList textos;
    for (const auto& t : f) {
        if (t.tipo == TipoFicha::Simbolo) {
            textos << t.texto;
        }
    }
    EXPECT_EQ(textos.join(QLatin1Char(' ')).toStdString(),
              "+= -= *= /= %= &= |= ^= <> != !< !> <= >= :: = < > + - * / % & | ^ ~ ( ) , . ; : "
              "{ }");
}

TEST(Fichas, LineaYColumnaTrasComentariosYCadenas) {
    const auto f = tokenizarTsql(
        q("SELECT /* uno\n /* dos */ */ a, -- fin\n  'x\ny' AS\tb\r\n[c]"));
    ASSERT_EQ(f.size(), 8u);
    const std::tuple<const char*, int, int> esperado[] = {
        {"SELECT", 1, 1}, {"a", 2, 15}, {",", 2, 16}, {"x\ny", 3, 3},
        {"AS", 4, 4},     {"b", 4, 7},  {"c", 5, 1},
    };
    for (size_t i = 0; i < std::size(esperado); ++i) {
        const auto& [texto, linea, columna] = esperado[i];
        EXPECT_EQ(f[i].texto.toStdString(), std::string(texto));
        EXPECT_EQ(f[i].pos.linea, linea) << texto;
        EXPECT_EQ(f[i].pos.columna, columna) << texto;
    }
}

TEST(Fichas, NumeroPegadoAPalabraSonDosFichas) {
    // SQL Server reads SELECT 1a as the value 1 with the alias a.
    EXPECT_EQ(normalizado(q("SELECT 1a")).toStdString(), "SELECT 1 AS a");
    EXPECT_EQ(normalizado(q("SELECT 1e")).toStdString(), "SELECT 1e");
}

}  // namespace
}  // namespace prueba_tsql
