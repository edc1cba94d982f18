// The runner's text work that needs no database: lines, batches, statement
// joining, macros, the deletion guard's rule and password, the error file.
#include "platform/Ini.h"
#include "platform/RunError.h"
#include "scripts/ArchivoErrores.h"
#include "scripts/Guardia.h"
#include "scripts/Lotes.h"
#include "scripts/Macros.h"
#include "scripts/Progreso.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

using namespace scripts;

namespace {

QStringList lotesDe(const QString& texto) {
    CortadorLotes cortador;
    QStringList lotes;
    for (const QString& l : texto.split('\n')) {
        if (auto lote = cortador.agregarLinea(l, 0, 0)) {
            lotes << lote->texto;
        }
    }
    lotes << cortador.terminar().texto;
    return lotes;
}

}  // namespace

TEST(Lotes, GoAndSlashCloseABatchInAnyCase) {
    struct Caso {
        const char* nombre;
        QString texto;
        QStringList lotes;
    };
    const Caso casos[] = {
        {"sin GO es un lote", "SELECT 1\nSELECT 2", {"SELECT 1\r\nSELECT 2\r\n"}},
        {"GO", "A\nGO\nB", {"A\r\n", "B\r\n"}},
        {"go minusculas con blancos", "A\n  go  \nB", {"A\r\n", "B\r\n"}},
        {"Go con tabulador", "A\n\tGo\t\nB", {"A\r\n", "B\r\n"}},
        {"barra", "A\n/\nB", {"A\r\n", "B\r\n"}},
        {"GO final deja un lote vacio", "A\nGO\n", {"A\r\n", ""}},
        {"lineas en blanco descartadas", "A\n\n   \nB", {"A\r\nB\r\n"}},
        {"GOTO no es separador", "GOTO x\nGO", {"GOTO x\r\n", ""}},
        {"texto con GO dentro", "SELECT 'GO'\nGO", {"SELECT 'GO'\r\n", ""}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(lotesDe(c.texto), c.lotes);
    }
}

TEST(Sentencias, IfNotExistsStartsTheNextStatementAndLinesJoinWithNothing) {
    UnidorSentencias u;
    QStringList enviadas;
    const QStringList lineas = {
        "IF NOT EXISTS (SELECT * FROM T WHERE id = 1)", "UPDATE T SET x = 1", "GO", "",
        "IF NOT EXISTS (SELECT * FROM T WHERE id = 2)", "UPDATE T SET x = 2",
    };
    for (const QString& l : lineas) {
        if (auto s = u.agregarLinea(l)) {
            enviadas << *s;
        }
    }
    if (auto s = u.terminar()) {
        enviadas << *s;
    }
    EXPECT_EQ(enviadas,
              QStringList({"IF NOT EXISTS (SELECT * FROM T WHERE id = 1)UPDATE T SET x = 1",
                           "IF NOT EXISTS (SELECT * FROM T WHERE id = 2)UPDATE T SET x = 2"}));
}

TEST(Sentencias, InsertLinesRunAloneUnlessTheyUseATemporaryTable) {
    EXPECT_TRUE(UnidorSentencias::esLineaInsert("  insert into T VALUES (1)"));
    EXPECT_FALSE(UnidorSentencias::esLineaInsert("INSERT INTO #tmp VALUES (1)"));
    EXPECT_FALSE(UnidorSentencias::esLineaInsert("UPDATE T SET a = 1"));
    EXPECT_EQ(UnidorSentencias::sentenciaInsert("/*x*/ Insert Into T VALUES (1)"),
              "Insert Into T VALUES (1)");
}

TEST(Macros, ReplacedInAnyCaseWithDayMonthYearDates) {
    const QDateTime ahora(QDate(2026, 3, 15), QTime(9, 5, 7));
    EXPECT_EQ(SustituirMacros("a <date> b <NOW> c <Date+Year> d <DATE-YEAR> e <database>", ahora,
                              "Prueba"),
              "a 15/03/2026 b 15/03/2026 09:05:07 c 01/03/2027 d 01/03/2025 e PRUEBA");
    EXPECT_EQ(SustituirMacros("SELECT 1 WHERE a < b", ahora, "x"), "SELECT 1 WHERE a < b");
}

// The guard reads T-SQL tokens: what the server would run decides, not the
// spelling (blanks, line breaks, comments, case) nor text elsewhere on the line.
TEST(Guardia, DestructiveStatementsByMeaningNotBySpelling) {
    struct Caso {
        const char* sql;
        bool destructiva;
    };
    const Caso casos[] = {
        {"DROP TABLE Clientes", true},
        {"  truncate table MV_ASIENTOS", true},
        {"DROP  TABLE X", true},
        {"DROP\tTABLE X", true},
        {"DROP\r\nTABLE X", true},
        {"DROP /**/ TABLE X", true},
        {"DROP /* a /* anidado */ b */ TABLE X", true},
        {"DROP -- nota\nTABLE X", true},
        {"DROP TABLE X -- DROP TABLE #TTEmp", true},
        {"drop table #TTEmp", false},
        {"DROP TABLE #otra, ##global", false},
        {"DROP TABLE #otra, Clientes", true},
        {"DROP TABLE IF EXISTS #t", false},
        {"DROP TABLE IF EXISTS dbo.Clientes", true},
        {"DROP TABLE [#t]", false},
        {"TRUNCATE TABLE MA_CUENTAS_SALDOS", false},
        {"truncate table dbo.[ac_ventasformtstock]", false},
        {"TRUNCATE TABLE otra.MA_CUENTAS_SALDOS", true},
        {"DROP TABLE MA_CUENTAS_SALDOS", true},
        {"INSERT INTO t VALUES (1); DROP TABLE x", true},
        {"IF EXISTS (SELECT 1) dRoP tAbLe X", true},
        {"DROP VIEW V1", false},
        {"DELETE FROM T", false},
        {"SELECT 'DROP TABLE X'", false},
        {"-- DROP TABLE X\nSELECT 1", false},
        {"/* DROP TABLE X */ SELECT 1", false},
        {"SELECT 1 AS [DROP TABLE X]", false},
        {"DROP TABL", false},
        {"EXEC('DROP '+'TABLE x')", true},
        {"EXEC ('SELECT 1')", false},
        {"EXEC (@sql)", true},
        {"EXECUTE ('DROP TABLE ' + @t)", true},
        {"EXEC sp_executesql N'TRUNCATE TABLE x'", true},
        {"EXEC sp_executesql @s", true},
        {"EXEC sp_executesql @stmt = N'SELECT 1'", false},
        {"sp_executesql @s", true},
        {"EXEC sp_MSforeachtable 'DROP TABLE ?'", true},
        {"EXEC @proc", true},
        {"EXEC dbo.ActualizarSaldos 1, 'x'", false},
        {"EXEC @r = dbo.ActualizarSaldos", false},
        {"SELECT 'sin cerrar", false},
        {"DROP TABLE 'sin cerrar", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(esLineaDestructiva(QString::fromUtf8(c.sql)), c.destructiva);
    }
    EXPECT_EQ(sentenciaDestructiva("SELECT 1\r\nDROP  /* x */\r\nTABLE  Clientes\r\nGO"),
              "DROP  /* x */\r\nTABLE  Clientes");
}

// An empty key allows no password (it does not switch the guard off), and a
// settings file that is there but cannot be read is an error, never the default.
TEST(Guardia, AnEmptyKeyOrAnUnreadableFileNeverOpensTheGuard) {
    const QString ini = QString::fromLatin1(kIniClave);
    platform::EscribirIni(ini, QString::fromLatin1(kSeccionClave),
                          QString::fromLatin1(kClaveClave), "");
    EXPECT_FALSE(esClaveBorrado(""));
    EXPECT_FALSE(esClaveBorrado("KXPT@"));
    platform::EscribirIni(ini, QString::fromLatin1(kSeccionClave),
                          QString::fromLatin1(kClaveClave), "sha256:");
    EXPECT_FALSE(esClaveBorrado(""));

    const QString ruta = QDir(platform::carpetaConfiguracion()).filePath(ini);
    QFile::remove(ruta);
    QDir().mkpath(ruta);  // a folder where the file should be: it cannot be read
    EXPECT_THROW(esClaveBorrado("KXPT@"), platform::RunError);
    QDir(ruta).removeRecursively();
    EXPECT_TRUE(esClaveBorrado("KXPT@"));  // absent: the family's own
}

TEST(Guardia, PasswordFromTheSettingsFileInAnyCaseOrAsAHash) {
    const QString ini = QString::fromLatin1(kIniClave);
    const QString sec = QString::fromLatin1(kSeccionClave);
    const QString clave = QString::fromLatin1(kClaveClave);
    QFile::remove(QDir(platform::carpetaConfiguracion()).filePath(ini));
    // The family's traditional password while nothing is configured.
    EXPECT_TRUE(esClaveBorrado("kxpt@"));
    EXPECT_TRUE(esClaveBorrado("KXPT@"));
    EXPECT_FALSE(esClaveBorrado(""));

    platform::EscribirIni(ini, sec, clave, "Secreta1");
    EXPECT_TRUE(esClaveBorrado("SECRETA1"));
    EXPECT_FALSE(esClaveBorrado("KXPT@"));

    const QByteArray hash = QCryptographicHash::hash("OTRA", QCryptographicHash::Sha256).toHex();
    platform::EscribirIni(ini, sec, clave, "sha256:" + QString::fromLatin1(hash));
    EXPECT_TRUE(esClaveBorrado("otra"));
    EXPECT_FALSE(esClaveBorrado("sha256:" + QString::fromLatin1(hash)));
    QFile::remove(QDir(platform::carpetaConfiguracion()).filePath(ini));
}

TEST(ArchivoErrores, NameWithoutLeadingZerosAndSixLineGroups) {
    EXPECT_TRUE(rutaArchivoErrores(QTime(9, 5, 7)).endsWith("/Script957.TXT"));
    EXPECT_TRUE(rutaArchivoErrores(QTime(0, 0, 0)).endsWith("/Script000.TXT"));

    const QString regla(112, '*');
    const QString g = grupoError(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)), 207,
                                 "Invalid column name 'x'.", "SELECT x\r\nFROM T\r\n");
    EXPECT_EQ(g, regla + "\r\n02/01/2026 - 03:04:05\r\n  Error 207 Invalid column name 'x'.\r\n" +
                     regla + "\r\nSELECT x\r\nFROM T\r\n" + regla + "\r\n");
}

TEST(ArchivoErrores, AppendsToAnExistingFileAndExistsEvenWhenEmpty) {
    const QString ruta = QDir(qEnvironmentVariable("TEMP")).filePath("ScriptPrueba.TXT");
    QFile::remove(ruta);
    { ArchivoErrores a(ruta); }
    ASSERT_TRUE(QFile::exists(ruta));
    EXPECT_EQ(QFileInfo(ruta).size(), 0);
    {
        ArchivoErrores a(ruta);
        a.registrar(1, "uno", "A\r\n");
    }
    {
        ArchivoErrores a(ruta);
        a.registrar(2, "dos", "B");
    }
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray todo = f.readAll();
    EXPECT_EQ(todo.count("\r\n"), 12);
    EXPECT_TRUE(todo.contains("  Error 1 uno\r\n"));
    EXPECT_TRUE(todo.contains("  Error 2 dos\r\n"));
}

TEST(ArchivoErrores, AnUnwritableFolderIsARunError) {
    EXPECT_THROW(ArchivoErrores("/nonexistent-folder/Script1.TXT"), platform::RunError);
}

TEST(Progreso, PercentageShownAsOneTo99UnlessLimited) {
    struct Caso {
        double actual, maximo;
        bool limite;
        QString texto;
        double fraccion;
    };
    const Caso casos[] = {
        {0, 100, false, "x 1%", 0},         {100, 100, false, "x 99%", 1},
        {0, 100, true, "x 0%", 0},          {100, 100, true, "x 100%", 1},
        {49.5, 100, false, "x 50%", 0.495},
    };
    for (const auto& c : casos) {
        const PinturaProgreso p = calcularProgreso(c.actual, c.maximo, c.limite, "x");
        EXPECT_EQ(p.texto, c.texto);
        EXPECT_DOUBLE_EQ(p.fraccion, c.fraccion);
    }
    // -1 keeps the value stored by the last call.
    calcularProgreso(30, 100, false, "x");
    EXPECT_EQ(calcularProgreso(-1, 100, false, "y").texto, "y 30%");
    calcularProgreso(0, 100, false, "x");
}
