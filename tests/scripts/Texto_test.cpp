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
    DivisorLotes d;
    for (const QString& l : lineasDe(texto)) {
        d.agregarLinea(l);
    }
    return d.lotes();
}

}  // namespace

TEST(Lotes, LinesEndInCrLfLfOrCr) {
    EXPECT_EQ(lineasDe("a\r\nb\nc\rd"), QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(lineasDe("a\r\n\r\nb\r\n"), QStringList({"a", "", "b"}));
    EXPECT_TRUE(lineasDe("").isEmpty());
}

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

TEST(Guardia, DestructiveLinesExceptTheRoutineWorkTables) {
    struct Caso {
        const char* linea;
        bool destructiva;
    };
    const Caso casos[] = {
        {"DROP TABLE Clientes", true},
        {"  truncate table MV_ASIENTOS", true},
        {"drop table #TTEmp", false},
        {"TRUNCATE TABLE MA_CUENTAS_SALDOS", false},
        {"truncate table ac_ventasformtstock", false},
        {"DROP VIEW V1", false},
        {"DELETE FROM T", false},
        {"IF EXISTS (SELECT 1) dRoP tAbLe X", true},
        {"exec x; drop table", true},
        {"DROP TABL", false},
        {"DROP  TABLE X", false},
        {"DROP T\u00C1BLE X", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linea);
        EXPECT_EQ(esLineaDestructiva(QString::fromUtf8(c.linea)), c.destructiva);
    }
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
