#include "designer/TextosCampos.h"

#include <gtest/gtest.h>

using namespace designer::textos;

TEST(TextosCampos, RuleTriggerChecksEveryRowAndRollsBack) {
    const Regla r{"MA_CHOFERES", nombreNuevo(" EDAD "), "int", ">", "18", "Edad invalida"};
    EXPECT_EQ(validarRegla(r), "");
    EXPECT_EQ(textoTrigger(r),
              " CREATE TRIGGER FMT_MA_CHOFERES_P_EDAD ON [MA_CHOFERES]\r\n"
              " FOR INSERT, UPDATE AS \r\n"
              " IF EXISTS (SELECT * FROM Inserted WHERE NOT (P_EDAD > 18))\r\n"
              " BEGIN RAISERROR ('Edad invalida',16,1) ROLLBACK TRANSACTION END");
}

TEST(TextosCampos, ValueIsQuotedByTypeWithQuotesDoubled) {
    struct Caso {
        const char* tipo;
        const char* valor;
        const char* condicion;
    };
    const Caso casos[] = {
        {"nvarchar", "O'Brien", "NOT (P_X = 'O''Brien')"},
        {"ntext", "abc", "NOT (P_X = 'abc')"},
        // A date goes in the form the server reads the same in any language.
        {"datetime", "2024-01-31", "NOT (P_X = '20240131')"},
        {"money", "10.50", "NOT (P_X = 10.50)"},
        {"float", "-3", "NOT (P_X = -3)"},
        {"bit", "1", "NOT (P_X = 1)"},
    };
    for (const auto& c : casos) {
        const Regla r{"MA_CUENTAS", "P_X", c.tipo, "=", c.valor, "No es 'valido'"};
        const QString t = textoTrigger(r);
        EXPECT_TRUE(t.contains(c.condicion)) << c.tipo << "\n" << t.toStdString();
        EXPECT_TRUE(t.contains("RAISERROR ('No es ''valido''',16,1)")) << c.tipo;
    }
}

TEST(TextosCampos, RuleInputsThatWouldChangeTheStatementAreRefused) {
    struct Caso {
        const char* tipo;
        const char* operador;
        const char* valor;
        bool valida;
    };
    const Caso casos[] = {
        {"int", ">", "18", true},
        {"int", ">", "18.5", false},
        {"int", ">", "18)) DROP TABLE MA_CUENTAS --", false},
        {"money", "<", "1500.25", true},
        {"money", "<", "1500,25", false},
        {"float", "=", "", false},
        {"bit", "=", "1", true},
        {"bit", "=", "2", false},
        {"nvarchar", "<>", "') DROP TABLE X --", true},  // quoted: the quote is doubled
        {"int", "", "1", false},
        {"int", "LIKE", "1", false},
    };
    for (const auto& c : casos) {
        const Regla r{"MA_CUENTAS", "P_X", c.tipo, c.operador, c.valor, "m"};
        EXPECT_EQ(validarRegla(r).isEmpty(), c.valida) << c.tipo << " " << c.valor;
    }
}

TEST(TextosCampos, NewColumnNamesMustBeIdentifiers) {
    struct Caso {
        QString tecleado;
        bool valido;
    };
    const Caso casos[] = {
        {"Zona", true},
        {"  Zona2_b ", true},
        {"Año", true},
        {"P_Zona", true},  // the prefix is still added: P_P_Zona
        {"", false},
        {"2Zona", false},
        {"_Zona", false},
        {"Zona Norte", false},
        {"Zona;DROP", false},
        {"Zo'na", false},
        {QString(126, 'a'), true},
        {QString(127, 'a'), false},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(validarNombre(c.tecleado).isEmpty(), c.valido) << c.tecleado.toStdString();
    }
    EXPECT_EQ(nombreNuevo("P_Zona"), "P_P_Zona");
}

TEST(TextosCampos, SizeOnlyCountsForNvarchar) {
    EXPECT_EQ(tipoConTamano("nvarchar", " 30 "), "nvarchar(30)");
    EXPECT_EQ(tipoConTamano("NVARCHAR", "30"), "NVARCHAR(30)");
    EXPECT_EQ(tipoConTamano("int", "30"), "int");
    EXPECT_EQ(validarTamano("int", "abc"), "");
    EXPECT_EQ(validarTamano("nvarchar", "4000"), "");
    EXPECT_EQ(validarTamano("nvarchar", "max"), "");
    EXPECT_NE(validarTamano("nvarchar", "0"), "");
    EXPECT_NE(validarTamano("nvarchar", "30) NOT NULL"), "");
}

TEST(TextosCampos, LookupsAndDropsKeepNamesInsideTheirLiterals) {
    EXPECT_EQ(consultaDocumentador("MA_VEHICULOS", "P_Color"),
              "select * from qx_documentador where table_name = 'MA_VEHICULOS' and "
              "column_name= 'P_Color'");
    EXPECT_EQ(consultaTrigger("MA_VEHICULOS", "P_Color"),
              "SELECT sysobjects.id, sysobjects.name, syscomments.text FROM sysobjects INNER "
              "JOIN syscomments ON sysobjects.id = syscomments.id WHERE sysobjects.xtype = 'tr' "
              "and sysobjects.name = 'FMT_MA_VEHICULOS_P_Color'");
    EXPECT_TRUE(consultaDocumentador("T", "a'b").endsWith("column_name= 'a''b'"));
    EXPECT_EQ(sentenciaQuitarTrigger("FMT_MA_VEHICULOS_P_Color"),
              "IF EXISTS(SELECT * FROM dbo.sysobjects WHERE dbo.sysobjects.name = "
              "'FMT_MA_VEHICULOS_P_Color' and dbo.sysobjects.xtype = 'tr')\r\n"
              "drop trigger [dbo].[FMT_MA_VEHICULOS_P_Color]");
}

TEST(TextosCampos, AccountsViewIsRecreatedBehindTheAdminToken) {
    EXPECT_EQ(consultaVistaCuentas(),
              "SELECT VIEW_DEFINITION From INFORMATION_SCHEMA.Views WHERE TABLE_NAME = "
              "'SS_MA_CUENTAS'");
    EXPECT_EQ(sentenciaRecrearVista("CREATE VIEW SS_MA_CUENTAS AS SELECT * FROM Ma_Cuentas"),
              "CREATE VIEW SS_@admin_Ma_cuentas AS SELECT * FROM @admin_Ma_cuentas");
}

TEST(TextosCampos, DatetimeRuleValuesMustBeDatesTheServerReadsOneWay) {
    struct Caso {
        const char* valor;
        const char* sql;  // "" when refused
    };
    const Caso casos[] = {
        {"2000-01-31", "'20000131'"},
        {"20000131", "'20000131'"},
        {"31/01/2000", "'20000131'"},
        {"2000-01-31 08:30", "'2000-01-31T08:30:00'"},
        {"2000-01-31T08:30:15.250", "'2000-01-31T08:30:15.250'"},
        {"notadate", ""},
        {"2000-02-30", ""},
        {"1752-12-31", ""},
        {"31/01/2000') DROP TABLE X --", ""},
        {"", ""},
    };
    for (const auto& c : casos) {
        const Regla r{"MA_CHOFERES", "P_Alta", "datetime", ">", c.valor, "m"};
        const bool valida = validarRegla(r).isEmpty();
        EXPECT_EQ(valida, QString(c.sql) != "") << c.valor;
        if (valida) {
            EXPECT_EQ(valorSqlRegla(r), c.sql) << c.valor;
        } else {
            EXPECT_TRUE(validarRegla(r).contains("fecha")) << c.valor;
        }
    }
}

// Every rule the designer writes reads back into the boxes it came from, and
// so does the form the family's earlier designer wrote; anything else is not
// guessed at.
TEST(TextosCampos, RulesReadBackFromTheTriggerText) {
    struct Caso {
        const char* tipo;
        const char* operador;
        const char* valor;
        const char* valorLeido;
    };
    const Caso casos[] = {
        {"int", ">", "18", "18"},
        {"money", "<>", "-10.50", "-10.50"},
        {"nvarchar", "=", "O'Brien", "O'Brien"},
        {"ntext", "<", "a b", "a b"},
        {"datetime", ">", "31/01/2000", "20000131"},
        {"bit", "=", "1", "1"},
    };
    for (const auto& c : casos) {
        const Regla r{"MA_CHOFERES", "P_X", c.tipo, c.operador, c.valor, "No es 'valido'"};
        const auto leida = leerRegla(textoTrigger(r));
        ASSERT_TRUE(leida) << c.tipo;
        EXPECT_EQ(leida->columna, "P_X");
        EXPECT_EQ(leida->operador, c.operador);
        EXPECT_EQ(leida->valor, c.valorLeido);
        EXPECT_EQ(leida->valorSql, valorSqlRegla(r));
        EXPECT_EQ(leida->mensaje, "No es 'valido'");
        // Stored with a line end added (a rebuild re-creates it that way).
        EXPECT_TRUE(leerRegla(textoTrigger(r) + "\r\n")) << c.tipo;
    }
    const auto anterior = leerRegla(
        " CREATE TRIGGER FMT_MA_CHOFERES_P_EDAD ON [MA_CHOFERES]\r\n FOR INSERT, UPDATE AS \r\n"
        " IF NOT (SELECT P_EDAD from Inserted )> 18\r\n RAISERROR ('Edad invalida',16,1)");
    ASSERT_TRUE(anterior);
    EXPECT_EQ(anterior->columna, "P_EDAD");
    EXPECT_EQ(anterior->operador, ">");
    EXPECT_EQ(anterior->valor, "18");
    EXPECT_EQ(anterior->mensaje, "Edad invalida");

    EXPECT_FALSE(leerRegla("CREATE TRIGGER FMT_T_P_X ON [T] FOR INSERT AS PRINT 'x'"));
    EXPECT_FALSE(leerRegla(textoTrigger({"T", "P_X", "int", ">", "1", "m"}) + " SELECT 1"));
}
