// Statements that DB_Dll composes, compared as text.
#include "db/TextosSQL.h"
#include "platform/Utilidades.h"

#include <gtest/gtest.h>

namespace t = db::textos;

namespace {

TEST(TextosSQL, AddField) {
    EXPECT_EQ(
        t::sentenciaAddField("Clientes", "P_Zona", "varchar(20)", true, QStringLiteral("'X'")),
        QStringLiteral("ALTER TABLE dbo.Clientes ADD P_Zona varchar(20) Null  CONSTRAINT "
                       "DF_Clientes_P_Zona DEFAULT ('X')"));
    EXPECT_EQ(t::sentenciaAddField("Clientes", "P_Zona", "int", false, QVariant()),
              QStringLiteral("ALTER TABLE dbo.Clientes ADD P_Zona int Not Null "));
    EXPECT_EQ(t::sentenciaAddField("Clientes", "P_Zona", "int", true, QVariant()),
              QStringLiteral("ALTER TABLE dbo.Clientes ADD P_Zona int Null "));
}

TEST(TextosSQL, ConsultaDatosTablaPorTipo) {
    const QString cabeza = QStringLiteral("SELECT TOP 1 * FROM T with(nolock)  WHERE ");
    struct Caso {
        const char* nombre;
        QString valor;
        int tipo;
        QString condicion;
        bool usaTrim;
        QString esperada;
    };
    const Caso casos[] = {
        {"texto recortado", " ab ", 8, "", true, cabeza + "LTRIM(RTRIM(C)) ='ab' "},
        {"texto con condicion", "ab", 8, "X = 1", true,
         cabeza + "LTRIM(RTRIM(C)) ='ab'  AND X = 1"},
        {"texto sin recortar", " ab", 8, "", false, cabeza + "C =' ab' "},
        // A searched value cannot close its literal: its quotes are doubled.
        {"comilla", "O'Brien", 8, "", true, cabeza + "LTRIM(RTRIM(C)) ='O''Brien' "},
        {"fecha", " 01/02/2026 ", 7, "", true, cabeza + "C = #01/02/2026# "},
        {"numero con coma", "3,50", 5, "", true, cabeza + "C = 3"},
        {"numero con punto", "3.50", 5, "", true, cabeza + "C = 3.5"},
        {"entero y condicion", "12", 3, " Y = 2", true, cabeza + "C = 12 AND  Y = 2"},
        {"otro tipo", "GETDATE()", 135, "", true, cabeza + "C = GETDATE()"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(t::consultaDatosTabla("T", c.valor, "C", c.tipo, c.condicion, c.usaTrim),
                  c.esperada)
            << c.nombre;
    }
}

TEST(TextosSQL, ConsultasDeBusqueda) {
    EXPECT_EQ(t::consultaExisteEnTabla("T", "C", "a'b", 200, ""),
              QStringLiteral("SELECT TOP 1  * FROM T with(nolock)  WHERE LTRIM(RTRIM(C)) ='a''b'"));
    EXPECT_EQ(t::consultaExisteEnTabla("T", "C", "5", 3, ""),
              QStringLiteral("SELECT TOP 1 * FROM T with(nolock)  WHERE C = 5 "));
    EXPECT_EQ(t::consultaExisteEnTabla("T", "C", "5", 3, "A = 1"),
              QStringLiteral("SELECT TOP 1 * FROM T with(nolock)  WHERE A = 1"));
    EXPECT_EQ(t::consultaExisteEnTabla("T", "C", "5", 3, "x WHERE A = 1"),
              QStringLiteral("SELECT TOP 1 * FROM T with(nolock)  x WHERE A = 1"));
    EXPECT_EQ(t::consultaExisteEnTablaST("T", "C", "a", 8, ""),
              QStringLiteral("SELECT * FROM T with(nolock)   WHERE C ='a'"));
    EXPECT_EQ(t::consultaBuscaMaximo("V_MA_ARTICULOS", "IdArticulo", ""),
              QStringLiteral("SELECT MAX(IdArticulo) AS MAYOR FROM V_MA_ARTICULOS WHERE  "
                             "substring(ltrim(idarticulo),1,1)<>'0'"));
    EXPECT_EQ(t::consultaBuscaMaximo("V_MA_ARTICULOS", "IdArticulo", "A=1"),
              QStringLiteral("SELECT MAX(IdArticulo) AS MAYOR FROM V_MA_ARTICULOS WHERE A=1 and "
                             "substring(ltrim(idarticulo),1,1)<>'0'"));
    EXPECT_EQ(t::consultaBuscaMinimo("T", "C", ""),
              QStringLiteral("SELECT MIN(C) AS MENOR FROM T  with(nolock) "));
    EXPECT_EQ(t::consultaBuscaUltimoCodigo("T", "C", "A=1"),
              QStringLiteral("SELECT MAX(C) AS MAYOR FROM T WHERE A=1"));
}

}  // namespace
