#include "designer/Reconstruccion.h"

#include <gtest/gtest.h>

using namespace designer;

namespace {

ColumnaTabla col(const char* n, const char* tipo, int largo, bool nulos, const char* defecto = "") {
    ColumnaTabla c;
    c.nombre = n;
    c.tipo = tipo;
    c.largo = largo;
    c.nulos = nulos;
    c.porDefecto = defecto;
    return c;
}

// MA_VEHICULOS as the family ships it, with three custom columns, a rule on two.
DefinicionTabla vehiculos() {
    DefinicionTabla t;
    t.nombre = "MA_VEHICULOS";
    t.columnas = {col("Codigo", "nvarchar", 25, false),
                  col("Matricula", "nvarchar", 20, true),
                  col("Modelo", "nvarchar", 50, true),
                  col("Imagen", "image", 0, true),
                  col("P_Color", "nvarchar", 30, true, "('Blanco')"),
                  col("P_Km", "int", 0, true, "((0))"),
                  col("P_Alta", "datetime", 0, true)};
    t.columnas[5].nombrePorDefecto = "DF_MA_VEHICULOS_P_Km";
    t.indices = {{"PK_MA_VEHICULOS", true, false, false, {"Codigo"}, {}},
                 {"IX_MA_VEHICULOS", false, false, false, {"Matricula"}, {}},
                 {"IX_MA_VEHICULOS_km", false, true, false, {"P_Km", "Modelo"}, {true, false}},
                 {"IX_MA_VEHICULOS_1", false, false, false, {"Modelo"}, {true}}};
    t.nombresTriggers = {"FMT_MA_VEHICULOS_P_Km", "FMT_MA_VEHICULOS_P_Color"};
    t.triggers = {" CREATE TRIGGER FMT_MA_VEHICULOS_P_Km ON [MA_VEHICULOS]\r\n FOR INSERT...",
                  " CREATE TRIGGER FMT_MA_VEHICULOS_P_Color ON [MA_VEHICULOS]\r\n FOR..."};
    return t;
}

}  // namespace

TEST(Reconstruccion, ScriptRebuildsEverythingButTheRemovedColumn) {
    const DefinicionTabla t = vehiculos();
    ASSERT_EQ(validarQuitar(t, "P_Km"), "");
    const QStringList lotes = lotesQuitarCampo(t, "P_Km");
    const QStringList esperado{
        "BEGIN TRANSACTION",
        "CREATE TABLE dbo.Tmp_MA_VEHICULOS\r\n    (\r\n"
        "    Codigo nvarchar(25) NOT NULL,\r\n    Matricula nvarchar(20) NULL,\r\n"
        "    Modelo nvarchar(50) NULL,\r\n    Imagen image NULL,\r\n"
        "    P_Color nvarchar(30) NULL CONSTRAINT Tmp_DF_MA_VEHICULOS_P_Color DEFAULT "
        "('Blanco'),\r\n"
        "    P_Alta datetime NULL\r\n"
        "    ) ON [PRIMARY]\r\n     TEXTIMAGE_ON [PRIMARY]",
        "IF EXISTS(SELECT * FROM dbo.MA_VEHICULOS)\r\n"
        "     EXEC('INSERT INTO dbo.Tmp_MA_VEHICULOS(Codigo, Matricula, Modelo, Imagen, "
        "P_Color, P_Alta)\r\n        SELECT Codigo, Matricula, Modelo, Imagen, P_Color, P_Alta "
        "FROM dbo.MA_VEHICULOS TABLOCKX')",
        "DROP TABLE dbo.MA_VEHICULOS",
        "EXECUTE sp_rename 'dbo.Tmp_MA_VEHICULOS', 'MA_VEHICULOS'",
        "EXECUTE sp_rename 'Tmp_DF_MA_VEHICULOS_P_Color', 'DF_MA_VEHICULOS_P_Color', 'OBJECT'",
        "ALTER TABLE dbo.MA_VEHICULOS ADD CONSTRAINT\r\n    PK_MA_VEHICULOS PRIMARY KEY "
        "NONCLUSTERED \r\n    (\r\n    Codigo\r\n    ) ON [PRIMARY]",
        "CREATE NONCLUSTERED INDEX IX_MA_VEHICULOS ON dbo.MA_VEHICULOS\r\n    (\r\n"
        "    Matricula\r\n    ) ON [PRIMARY]",
        "CREATE NONCLUSTERED INDEX IX_MA_VEHICULOS_1 ON dbo.MA_VEHICULOS\r\n    (\r\n"
        "    Modelo DESC\r\n    ) ON [PRIMARY]",
        " CREATE TRIGGER FMT_MA_VEHICULOS_P_Color ON [MA_VEHICULOS]\r\n FOR...",
        "COMMIT",
    };
    EXPECT_EQ(lotes, esperado);
    EXPECT_TRUE(textoScript(lotes).startsWith("BEGIN TRANSACTION\r\nGO\r\nCREATE TABLE"));
    EXPECT_TRUE(textoScript(lotes).endsWith("\r\nGO\r\nCOMMIT\r\n"));
}

TEST(Reconstruccion, DefaultsAndRulesOfOtherColumnsSurvive) {
    const QStringList lotes = lotesQuitarCampo(vehiculos(), "P_Color");
    const QString s = textoScript(lotes);
    EXPECT_TRUE(s.contains("P_Km int NULL CONSTRAINT Tmp_DF_MA_VEHICULOS_P_Km DEFAULT ((0))"));
    EXPECT_TRUE(s.contains("sp_rename 'Tmp_DF_MA_VEHICULOS_P_Km', 'DF_MA_VEHICULOS_P_Km'"));
    EXPECT_FALSE(s.contains("DF_MA_VEHICULOS_P_Color"));
    EXPECT_TRUE(s.contains("CREATE UNIQUE NONCLUSTERED INDEX IX_MA_VEHICULOS_km"));
    EXPECT_TRUE(s.contains("    P_Km DESC,\r\n    Modelo\r\n"));
    EXPECT_TRUE(s.contains("FMT_MA_VEHICULOS_P_Km ON"));
    EXPECT_FALSE(s.contains("CREATE TRIGGER FMT_MA_VEHICULOS_P_Color"));
}

TEST(Reconstruccion, IncludedColumnsFiltersAndChecksComeBackUnlessTheyNameTheColumn) {
    DefinicionTabla t = vehiculos();
    IndiceTabla cubierto{"IX_MA_VEHICULOS_cubre", false, false, false, {"Modelo"}, {}};
    cubierto.incluidas = {"Matricula"};
    cubierto.filtro = "([Modelo] IS NOT NULL)";
    IndiceTabla conKm{"IX_MA_VEHICULOS_inc", false, false, false, {"Modelo"}, {}};
    conKm.incluidas = {"P_Color", "p_km", "P_Alta"};
    IndiceTabla soloKm{"IX_MA_VEHICULOS_solo", false, false, false, {"Matricula"}, {}};
    soloKm.incluidas = {"P_Km"};
    IndiceTabla filtroKm{"IX_MA_VEHICULOS_fil", false, false, false, {"Modelo"}, {}};
    filtroKm.filtro = "([P_Km]>(0))";
    t.indices.push_back(cubierto);
    t.indices.push_back(conKm);
    t.indices.push_back(soloKm);
    t.indices.push_back(filtroKm);
    t.checks = {{"CK_MA_VEHICULOS_Matricula", "([Matricula]<>'')"},
                {"CK_MA_VEHICULOS_Km", "([P_Km]>=(0))"},
                {"CK_MA_VEHICULOS_Kmx", "([P_Kmx]>=(0))"}};
    const QString s = textoScript(lotesQuitarCampo(t, "P_Km"));
    EXPECT_TRUE(
        s.contains("    Modelo\r\n    ) INCLUDE (Matricula) WHERE ([Modelo] IS NOT NULL) ON "
                   "[PRIMARY]"));
    // An index that only carries the column along comes back without it.
    EXPECT_TRUE(
        s.contains("CREATE NONCLUSTERED INDEX IX_MA_VEHICULOS_inc ON dbo.MA_VEHICULOS\r\n    "
                   "(\r\n    Modelo\r\n    ) INCLUDE (P_Color, P_Alta) ON [PRIMARY]"));
    EXPECT_TRUE(
        s.contains("CREATE NONCLUSTERED INDEX IX_MA_VEHICULOS_solo ON dbo.MA_VEHICULOS\r\n    "
                   "(\r\n    Matricula\r\n    ) ON [PRIMARY]"));
    EXPECT_FALSE(s.contains("IX_MA_VEHICULOS_fil"));
    EXPECT_TRUE(s.contains("ADD CONSTRAINT CK_MA_VEHICULOS_Matricula CHECK ([Matricula]<>'')"));
    EXPECT_FALSE(s.contains("CK_MA_VEHICULOS_Km "));
    EXPECT_TRUE(s.contains("ADD CONSTRAINT CK_MA_VEHICULOS_Kmx CHECK ([P_Kmx]>=(0))"));
}

TEST(Reconstruccion, IdentityValuesAreKept) {
    DefinicionTabla t;
    t.nombre = "MA_CHOFERES";
    t.columnas = {col("Id", "int", 0, false), col("Nombre", "nvarchar", -1, true),
                  col("Saldo", "decimal", 0, true), col("P_Zona", "nvarchar", 10, true)};
    t.columnas[0].identidad = true;
    t.columnas[0].semilla = 100;
    t.columnas[0].incremento = 5;
    t.columnas[2].precision = 18;
    t.columnas[2].escala = 2;
    QStringList lotes = lotesQuitarCampo(t, "P_Zona");
    ASSERT_GE(lotes.size(), 6);
    EXPECT_TRUE(lotes[1].contains("    Id int IDENTITY (100, 5) NOT NULL,\r\n"));
    EXPECT_TRUE(lotes[1].contains("    Nombre nvarchar(max) NULL,\r\n"));
    EXPECT_TRUE(lotes[1].contains("    Saldo decimal(18, 2) NULL\r\n"));
    EXPECT_EQ(lotes[2], "SET IDENTITY_INSERT dbo.Tmp_MA_CHOFERES ON");
    EXPECT_TRUE(lotes[3].startsWith("IF EXISTS(SELECT * FROM dbo.MA_CHOFERES)"));
    EXPECT_EQ(lotes[4], "SET IDENTITY_INSERT dbo.Tmp_MA_CHOFERES OFF");

    // Without an identity column the copy needs no IDENTITY_INSERT.
    t.columnas[0].identidad = false;
    lotes = lotesQuitarCampo(t, "P_Zona");
    EXPECT_FALSE(lotes.join("\n").contains("IDENTITY_INSERT"));
    // Without large columns there is no TEXTIMAGE_ON.
    t.columnas[1].largo = 100;
    EXPECT_FALSE(lotesQuitarCampo(t, "P_Zona")[1].contains("TEXTIMAGE_ON"));
}

TEST(Reconstruccion, RemovalIsRefusedBeforeAnythingRuns) {
    DefinicionTabla t = vehiculos();
    t.referencias = {
        {"FK_MV_SERVICIOS_VEHICULO", "MV_SERVICIOS", {"Vehiculo"}, "MA_VEHICULOS", {"Codigo"}},
        {"FK_MV_CARGAS_VEH", "MV_CARGAS", {"Veh"}, "MA_VEHICULOS", {"Codigo"}}};
    const QString porClaves = validarQuitar(t, "P_Km");
    EXPECT_TRUE(porClaves.contains("FK_MV_SERVICIOS_VEHICULO (tabla MV_SERVICIOS)"));
    EXPECT_TRUE(porClaves.contains("FK_MV_CARGAS_VEH (tabla MV_CARGAS)"));
    t.referencias.clear();
    EXPECT_NE(validarQuitar(t, "P_NoExiste"), "");
    EXPECT_NE(validarQuitar(t, "Matricula"), "");  // only custom columns go
    EXPECT_EQ(validarQuitar(t, "p_km"), "");       // names match without regard to case
    EXPECT_NE(validarQuitar(DefinicionTabla{}, "P_Km"), "");
}

TEST(Reconstruccion, LongTablesAndOddNamesNeedNoTemplate) {
    DefinicionTabla t;
    t.nombre = "MA_CUENTAS";
    t.columnas.push_back(col("Codigo", "nvarchar", 20, false));
    for (int i = 0; i < 200; ++i) {
        t.columnas.push_back(col(qPrintable(QString("P_C%1").arg(i)), "int", 0, true, "((1))"));
        t.nombresTriggers << QString("FMT_MA_CUENTAS_P_C%1").arg(i);
        t.triggers << QString(" CREATE TRIGGER FMT_MA_CUENTAS_P_C%1 ON [MA_CUENTAS]").arg(i);
    }
    t.columnas.push_back(col("P_Nota vieja", "nvarchar", 10, true));
    t.columnas.push_back(col("P_O'Hara", "nvarchar", 10, true));
    const QStringList lotes = lotesQuitarCampo(t, "P_C7");
    EXPECT_EQ(lotes.filter("CREATE TRIGGER").size(), 199);
    EXPECT_EQ(lotes.filter("sp_rename 'Tmp_DF_").size(), 199);
    EXPECT_TRUE(lotes[1].contains("    [P_Nota vieja] nvarchar(10) NULL,"));
    // Inside EXEC('...') the name's quote is doubled.
    EXPECT_TRUE(lotes[2].contains("[P_O''Hara]"));
    EXPECT_EQ(nombreSQL("a]b"), "[a]]b]");
}
