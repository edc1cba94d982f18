// The script runner on a real database: batches, passes, tolerated and logged
// errors, the deletion guard, statement mode, encodings and stopping at an error.
#include "scripts/Ejecutar.h"
#include "SoporteGuiones.h"
#include "platform/Ini.h"
#include "scripts/ArchivoErrores.h"

#include <QStringEncoder>
#include <csignal>
#include <sys/resource.h>

using namespace soporte;
using scripts::Ejecutar;
using scripts::OpcionesEjecutar;
using scripts::ResultadoEjecutar;

namespace {

class EjecutarTest : public ::testing::Test {
  protected:
    void SetUp() override { abrirBaseNueva(); }

    ResultadoEjecutar correr(const QString& ruta, bool porSentencia = false,
                             OpcionesEjecutar opciones = {}) {
        if (!opciones.abrirDocumento) {
            opciones.abrirDocumento = [this](const QString& r) { abiertos << r; };
        }
        return Ejecutar(ruta, nullptr, filtro, permitir, porSentencia, opciones);
    }

    Operador op;
    QString filtro;
    bool permitir = false;
    QStringList abiertos;
};

const char* const kDosVistas =
    "CREATE VIEW dbo.V_PRIMERA AS SELECT id FROM V_SEGUNDA\n"
    "GO\n"
    "CREATE VIEW dbo.V_SEGUNDA AS SELECT id FROM T\n"
    "GO\n";

}  // namespace

TEST_F(EjecutarTest, AnEmptyPathDoesNothing) {
    const QDir temp(qEnvironmentVariable("TEMP"));
    const QStringList antes = temp.entryList({"Script*.TXT"});
    const ResultadoEjecutar r = correr(QString());
    EXPECT_TRUE(r.archivoErrores.isEmpty());
    EXPECT_EQ(temp.entryList({"Script*.TXT"}), antes);
}

TEST_F(EjecutarTest, BatchesEndAtGoOrSlashInAnyCase) {
    const QString ruta = escribir("lotes.sql",
                                  "CREATE TABLE T (id int NOT NULL, nombre nvarchar(20) NULL)\n"
                                  "go\n"
                                  "INSERT INTO T VALUES (1, 'uno')\n"
                                  "  Go  \n"
                                  "\n"
                                  "INSERT INTO T VALUES (2, 'dos')\n"
                                  "/\n"
                                  "INSERT INTO T VALUES (3, '<DATABASE>')");
    const ResultadoEjecutar r = correr(ruta);
    EXPECT_FALSE(r.erroresRegistrados);
    EXPECT_TRUE(QFile::exists(r.archivoErrores));
    EXPECT_EQ(filas("SELECT id, nombre FROM T ORDER BY id"),
              QStringList({"1|uno", "2|dos", "3|" + db::principal().gDBName.toUpper()}));
    EXPECT_TRUE(op.mensajes().isEmpty());
}

TEST_F(EjecutarTest, AViewOnALaterViewNeedsASecondPassAndLogsNothing) {
    ejecutar({"CREATE TABLE T (id int NULL)"});
    const QString ruta = escribir("dosvistas.sql", kDosVistas);
    ResultadoEjecutar r = correr(ruta);
    EXPECT_FALSE(r.erroresRegistrados);
    EXPECT_TRUE(existe("V_PRIMERA"));
    EXPECT_TRUE(existe("V_SEGUNDA"));
    EXPECT_EQ(leer(r.archivoErrores), QByteArray());

    // Again: every object exists, which is tolerated; no message, nothing logged.
    r = correr(ruta);
    EXPECT_FALSE(r.erroresRegistrados);
    EXPECT_EQ(leer(r.archivoErrores), QByteArray());
    EXPECT_TRUE(op.mensajes().isEmpty());
    EXPECT_TRUE(abiertos.isEmpty());
}

TEST_F(EjecutarTest, OtherErrorsAreLoggedInSixLineGroupsAndShown) {
    ejecutar({"CREATE TABLE T (id int NULL)"});
    const QString ruta = escribir("malo.sql",
                                  "SELECT columna_que_no_existe FROM T\n"
                                  "GO\n"
                                  "INSERT INTO T VALUES (7)\n");
    const ResultadoEjecutar r = correr(ruta);
    EXPECT_TRUE(r.erroresRegistrados);
    EXPECT_EQ(filas("SELECT id FROM T"), QStringList({"7"}));
    const QList<QByteArray> lineas = leer(r.archivoErrores).split('\n');
    ASSERT_GE(lineas.size(), 6);
    EXPECT_EQ(lineas[0], QByteArray(112, '*') + '\r');
    EXPECT_TRUE(lineas[2].startsWith("  Error 207 ")) << lineas[2].toStdString();
    EXPECT_EQ(lineas[4], "SELECT columna_que_no_existe FROM T\r");
    EXPECT_EQ(op.mensajes(),
              QStringList({"Se detectaron errores, consulte el archivo " + r.archivoErrores}));
    EXPECT_EQ(abiertos, QStringList({r.archivoErrores}));
}

TEST_F(EjecutarTest, AutomaticaInAnyCaseLogsButTellsNoOne) {
    app::inicio().gParametroAdicional = "AUTOMATICA";
    const QString ruta =
        escribir("auto.sql", "CREATE TABLE T (id int NULL)\nGO\nSELECT nada FROM T\n");
    const ResultadoEjecutar r = correr(ruta);
    EXPECT_TRUE(r.erroresRegistrados);
    EXPECT_FALSE(leer(r.archivoErrores).isEmpty());
    EXPECT_TRUE(op.mensajes().isEmpty());
    EXPECT_TRUE(abiertos.isEmpty());
}

TEST_F(EjecutarTest, TheGuardRefusesAWrongPasswordBeforeAnythingRuns) {
    const QString ruta = escribir("borra.sql",
                                  "CREATE TABLE A (id int NULL)\n"
                                  "GO\n"
                                  "DROP TABLE A\n");
    op.guion.responderTexto(QString("otra"));
    const ResultadoEjecutar r = correr(ruta);
    EXPECT_TRUE(r.rechazado);
    EXPECT_FALSE(permitir);
    EXPECT_FALSE(existe("A"));  // nothing of the script was sent
    ASSERT_EQ(op.guion.preguntas().size(), 1);
    EXPECT_TRUE(op.guion.preguntas()[0].endsWith("\r\nDROP TABLE A"));
    ASSERT_EQ(op.guion.mostrados().size(), 1);
    EXPECT_EQ(op.guion.mostrados()[0].title, "ATENCION!");
    EXPECT_TRUE(op.guion.mostrados()[0].prompt.endsWith("\r\nOPERACION ABORTADA!!!"));
}

TEST_F(EjecutarTest, TheRightPasswordInAnyCaseIsAskedOnceAndReachesTheCaller) {
    ejecutar({"CREATE TABLE A (id int NULL)", "CREATE TABLE B (id int NULL)"});
    const QString ruta = escribir("borra2.sql",
                                  "DROP TABLE A\n"
                                  "GO\n"
                                  "drop table B\n"
                                  "GO\n"
                                  "DROP TABLE #TTEmp\n");
    op.guion.responderTexto(QString("kxpt@"));
    const ResultadoEjecutar r = correr(ruta);
    EXPECT_FALSE(r.rechazado);
    EXPECT_TRUE(permitir);
    EXPECT_EQ(op.guion.preguntas().size(), 1);
    EXPECT_FALSE(existe("A"));
    EXPECT_FALSE(existe("B"));
}

TEST_F(EjecutarTest, StatementModeJoinsLinesAndRunsInsertsAtOnce) {
    ejecutar({"CREATE TABLE T (id int NULL, x int NULL, nombre nvarchar(30) NULL)",
              "INSERT INTO T VALUES (2, 0, 'b')"});
    const QString ruta = escribir("sentencias.sql",
                                  "IF NOT EXISTS (SELECT * FROM T WHERE id = 1)\n"
                                  "UPDATE T SET x = 5\n"
                                  "go\n"
                                  "INSERT INTO T VALUES (3, 0, '<DATABASE>')\n"
                                  "IF NOT EXISTS (SELECT * FROM T WHERE id = 2)\n"
                                  "UPDATE T SET x = 9\n");
    const ResultadoEjecutar r = correr(ruta, true);
    EXPECT_EQ(r.erroresSentencia, 0);
    EXPECT_EQ(filas("SELECT id, x, nombre FROM T ORDER BY id"),
              QStringList({"2|5|b", "3|5|" + db::principal().gDBName.toUpper()}));
}

TEST_F(EjecutarTest, StatementModeShowsServerErrorsUntilTheOperatorSaysNo) {
    const QString ruta = escribir("errores.sql",
                                  "INSERT INTO NO_EXISTE_1 VALUES (1)\n"
                                  "INSERT INTO NO_EXISTE_2 VALUES (1)\n"
                                  "SELECT * FROM NO_EXISTE_3\n");
    op.guion.responder(ui::kNo);
    const ResultadoEjecutar r = correr(ruta, true);
    EXPECT_EQ(r.erroresSentencia, 3);
    const QStringList m = op.mensajes();
    ASSERT_EQ(m.size(), 2);  // the prompt once, then the end-of-file error always
    EXPECT_TRUE(m[0].startsWith("Ocurrio el siguiente error "));
    EXPECT_TRUE(m[0].endsWith("\r\n- De continuar los errores, desea seguir visualizandolos?"));
    EXPECT_FALSE(m[1].startsWith("Ocurrio"));
    EXPECT_FALSE(r.erroresRegistrados);
}

TEST_F(EjecutarTest, UnicodeScriptsByTheirByteOrderMark) {
    ejecutar({"CREATE TABLE T (id int NULL, nombre nvarchar(30) NULL)"});
    const QString texto = "INSERT INTO T VALUES (%1, N'Ñandú €')\nGO\n";
    auto codificar = [](QStringConverter::Encoding e, const QString& s) {
        QStringEncoder enc(e, QStringEncoder::Flag::WriteBom);
        return QByteArray(enc.encode(s));
    };
    correr(escribirBytes("utf8.sql", codificar(QStringConverter::Utf8, texto.arg(1))));
    correr(escribirBytes("utf16le.sql", codificar(QStringConverter::Utf16LE, texto.arg(2))));
    correr(escribirBytes("utf16be.sql", codificar(QStringConverter::Utf16BE, texto.arg(3))));
    // Without a mark: the family's Windows-1252.
    correr(escribirBytes("ansi.sql", QByteArray("INSERT INTO T VALUES (4, N'\xD1"
                                                "and\xFA \x80')\n")));
    EXPECT_EQ(filas("SELECT id, nombre FROM T ORDER BY id"),
              QStringList({"1|Ñandú €", "2|Ñandú €", "3|Ñandú €", "4|Ñandú €"}));
}

TEST_F(EjecutarTest, AStatisticsTriggerBatchWaitsForASecondPass) {
    ejecutar({"CREATE TABLE T (id int NULL)", "CREATE TABLE LOG (paso nvarchar(40) NULL)"});
    const QString sinSegunda =
        escribir("fmt1.sql", "INSERT INTO LOG VALUES ('FMT_ESTADISTICAFH')\n");
    correr(sinSegunda);
    EXPECT_TRUE(filas("SELECT paso FROM LOG").isEmpty());

    const QString conSegunda = escribir(
        "fmt2.sql", QByteArray(kDosVistas) + "INSERT INTO LOG VALUES ('FMT_ESTADISTICAFH')\n");
    correr(conSegunda);
    EXPECT_EQ(filas("SELECT paso FROM LOG"), QStringList({"FMT_ESTADISTICAFH"}));
}

TEST_F(EjecutarTest, TheFilterRunsOnlyMatchingBatches) {
    ejecutar({"CREATE TABLE LOG (paso nvarchar(40) NULL)"});
    filtro = "create trigger";
    correr(escribir(
        "filtro.sql",
        "INSERT INTO LOG VALUES ('a')\nGO\nINSERT INTO LOG VALUES ('b') -- CREATE TRIGGER\n"));
    EXPECT_EQ(filas("SELECT paso FROM LOG"), QStringList({"b"}));
}

TEST_F(EjecutarTest, StoppingAtTheFirstErrorLeavesTheDatabaseAsBefore) {
    ejecutar({"CREATE TABLE A (id int NULL)", "INSERT INTO A VALUES (1)"});
    const QString ruta = escribir("reconstruye.sql",
                                  "BEGIN TRANSACTION\n"
                                  "GO\n"
                                  "CREATE TABLE Tmp_A (id int NULL)\n"
                                  "GO\n"
                                  "INSERT INTO Tmp_A (id) SELECT id FROM A\n"
                                  "GO\n"
                                  "DELETE FROM A\n"
                                  "GO\n"
                                  "INSERT INTO NO_EXISTE (id) VALUES (2)\n"
                                  "GO\n"
                                  "CREATE TABLE DESPUES (id int NULL)\n"
                                  "GO\n"
                                  "COMMIT TRANSACTION\n");
    OpcionesEjecutar o;
    o.detenerEnError = true;
    const ResultadoEjecutar r = correr(ruta, false, o);
    EXPECT_TRUE(r.detenido);
    // Even an error a plain run tolerates (a missing object) stops it.
    EXPECT_EQ(r.errorNativo, 208) << r.descripcionError.toStdString();
    EXPECT_TRUE(r.erroresRegistrados);
    EXPECT_FALSE(existe("Tmp_A"));
    EXPECT_FALSE(existe("DESPUES"));
    EXPECT_EQ(filas("SELECT id FROM A"), QStringList({"1"}));
    // The connection is usable and out of any transaction.
    ejecutar({"CREATE TABLE LUEGO (id int NULL)"});
    EXPECT_TRUE(existe("LUEGO"));
}

TEST_F(EjecutarTest, InformationalMessagesAreNeitherFailuresNorLogged) {
    const QString ruta = escribir("avisos.sql",
                                  "CREATE TABLE AVISOS (id int NULL)\n"
                                  "GO\n"
                                  "PRINT 'aviso'\n"
                                  "GO\n"
                                  "RAISERROR ('solo informa %s', 10, 1, 'algo')\n"
                                  "GO\n"
                                  "INSERT INTO AVISOS VALUES (1)\n"
                                  "GO\n");
    for (bool detener : {false, true}) {
        SCOPED_TRACE(detener ? "stopping at the first error" : "plain run");
        ejecutar({"IF OBJECT_ID('AVISOS') IS NOT NULL DROP TABLE AVISOS"});
        OpcionesEjecutar o;
        o.detenerEnError = detener;
        const ResultadoEjecutar r = correr(ruta, false, o);
        EXPECT_FALSE(r.detenido) << r.descripcionError.toStdString();
        EXPECT_FALSE(r.erroresRegistrados);
        EXPECT_EQ(filas("SELECT id FROM AVISOS"), QStringList({"1"}));
    }
}

TEST_F(EjecutarTest, TheAccountsViewFollowsTheConfidentialitySetting) {
    ejecutar(
        {"CREATE TABLE MA_CUENTAS (CODIGO nvarchar(15) NOT NULL)",
         "CREATE TABLE MA_CUENTAS_USUARIOS (Cuenta nvarchar(15) NULL, GrupoUser nvarchar(50) NULL)",
         "CREATE TABLE TA_USUARIOS (Nombre nvarchar(50) NULL, Grupo nvarchar(50) NULL)",
         "INSERT INTO MA_CUENTAS VALUES ('C1')", "INSERT INTO MA_CUENTAS VALUES ('C2')",
         "INSERT INTO MA_CUENTAS_USUARIOS VALUES ('C1', 'G1')",
         "INSERT INTO TA_USUARIOS VALUES ('sa', 'G1')"});
    const char* const vista = "CREATE VIEW dbo.SS_MA_CUENTAS AS SELECT 'otra' AS x\nGO\n";
    // Only the views and complete scripts have the view rewritten.
    correr(escribir("otros.sql", vista));
    EXPECT_EQ(filas("SELECT * FROM SS_MA_CUENTAS"), QStringList({"otra"}));
    ejecutar({"DROP VIEW SS_MA_CUENTAS"});

    correr(escribir("Vistas.sql", vista));
    EXPECT_EQ(filas("SELECT CODIGO FROM SS_MA_CUENTAS ORDER BY CODIGO"), QStringList({"C1", "C2"}));
    ejecutar({"DROP VIEW SS_MA_CUENTAS",
              "INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('SS_Confidencialidad', 'SI')"});

    correr(escribir("Vistas.sql", vista));
    EXPECT_EQ(filas("SELECT CODIGO FROM SS_MA_CUENTAS"), QStringList({"C1"}));
}

TEST_F(EjecutarTest, AMissingScriptIsReportedAndTheOperatorDecides) {
    const QString ruta = QDir(qEnvironmentVariable("TEMP")).filePath("no-existe.sql");
    op.guion.responder(ui::kAbort);
    ResultadoEjecutar r = correr(ruta);
    EXPECT_TRUE(r.abandonado);
    ASSERT_EQ(op.guion.mostrados().size(), 1);
    EXPECT_TRUE(op.guion.mostrados()[0].title.contains("Ejecutar"));

    op.guion.responder(ui::kIgnore);
    r = correr(ruta);
    EXPECT_FALSE(r.abandonado);
    EXPECT_FALSE(r.erroresRegistrados);
    EXPECT_TRUE(QFile::exists(r.archivoErrores));
    EXPECT_EQ(op.guion.mostrados().size(), 2);
}

// A batch that ran without error is never sent again: a later pass runs only
// what failed, so a missing table elsewhere in the script cannot repeat an
// UPDATE or an INSERT; the missing object still missing at the end is logged.
TEST_F(EjecutarTest, APassNeverRepeatsABatchThatRanCleanAndTheLastMissingObjectIsLogged) {
    ejecutar({"CREATE TABLE MA_CUENTAS (Codigo nvarchar(10) NOT NULL, Saldo money NULL)",
              "INSERT INTO MA_CUENTAS VALUES ('C00001', 0)", "CREATE TABLE T (id int NULL)"});
    const QString ruta = escribir("repite.sql",
                                  "UPDATE MA_CUENTAS SET Saldo = Saldo + 100 WHERE Codigo = 'C00001'\n"
                                  "GO\n"
                                  "INSERT INTO T VALUES (1)\n"
                                  "GO\n"
                                  "SELECT * FROM TABLA_QUE_FALTA\n"
                                  "GO\n");
    const ResultadoEjecutar r = correr(ruta);
    EXPECT_EQ(filas("SELECT Saldo FROM MA_CUENTAS"), QStringList({"100"}));
    EXPECT_EQ(filas("SELECT id FROM T"), QStringList({"1"}));
    EXPECT_TRUE(r.erroresRegistrados);
    const QByteArray log = leer(r.archivoErrores);
    // Once, however many passes (the file may hold another run of this second).
    EXPECT_EQ(log.count("SELECT * FROM TABLA_QUE_FALTA\r\n"), 1) << log.toStdString();
    EXPECT_TRUE(log.contains("  Error 208 "));
}

// What the passes are for still works with many batches, past the reader's
// buffer: objects created in dependency order, each sent until it ran clean.
TEST_F(EjecutarTest, DependentObjectsAcrossALongScriptAreCreatedInAsManyPassesAsNeeded) {
    ejecutar({"CREATE TABLE T (id int NULL)", "CREATE TABLE LOG (n int NULL)"});
    QByteArray texto;
    // V1 reads V2, V2 reads V3: the first pass creates V3, the second V2, the third V1.
    texto += "CREATE VIEW V1 AS SELECT id FROM V2\nGO\n";
    texto += "CREATE VIEW V2 AS SELECT id FROM V3\nGO\n";
    for (int i = 0; i < 3000; ++i) {
        texto += "INSERT INTO LOG VALUES (" + QByteArray::number(i) + ") -- relleno relleno\nGO\n";
    }
    texto += "CREATE VIEW V3 AS SELECT id FROM T\nGO\n";
    const ResultadoEjecutar r = correr(escribirBytes("largo.sql", texto));
    EXPECT_FALSE(r.erroresRegistrados) << leer(r.archivoErrores).toStdString();
    EXPECT_TRUE(existe("V1"));
    EXPECT_EQ(filas("SELECT COUNT(*), MIN(n), MAX(n) FROM LOG"), QStringList({"3000|0|2999"}));
}

// Procedures in the family's style (a guard that drops the old one, GO between
// them, one created without a guard) run twice clean and then answer.
TEST_F(EjecutarTest, ProceduresCreatedTwiceRunCleanAndAnswer) {
    ejecutar({"CREATE TABLE T (id int NOT NULL, nombre nvarchar(20) NULL)"});
    const QString ruta = escribir(
        "procesos.sql",
        "IF EXISTS (SELECT * FROM sysobjects WHERE id = OBJECT_ID(N'[dbo].[PA_ALTA]') AND "
        "OBJECTPROPERTY(id, N'IsProcedure') = 1)\n"
        "DROP PROCEDURE [dbo].[PA_ALTA]\n"
        "GO\n"
        "CREATE PROCEDURE [dbo].[PA_ALTA] @id int, @nombre nvarchar(20) = NULL AS\n"
        "BEGIN\n"
        "  SET NOCOUNT ON\n"
        "  IF NOT EXISTS (SELECT 1 FROM T WHERE id = @id)\n"
        "    INSERT INTO T (id, nombre) VALUES (@id, @nombre)\n"
        "  EXEC PA_CUENTA\n"
        "END\n"
        "GO\n"
        "CREATE PROCEDURE PA_CUENTA AS SELECT COUNT(*) FROM T\n"
        "GO\n");
    for (int vez = 0; vez < 2; ++vez) {
        const ResultadoEjecutar r = correr(ruta);
        EXPECT_FALSE(r.erroresRegistrados) << leer(r.archivoErrores).toStdString();
    }
    EXPECT_TRUE(op.mensajes().isEmpty());
    EXPECT_EQ(filas("EXEC PA_ALTA 1, N'uno'"), QStringList({"1"}));
    EXPECT_EQ(filas("EXEC PA_ALTA @id = 2"), QStringList({"2"}));
}

// A statement stopped by a value too long failed: it is logged, not cleaned away.
TEST_F(EjecutarTest, AValueTooLongIsAFailureInTheErrorFile) {
    ejecutar({"CREATE TABLE T (nombre nvarchar(5) NULL)", "INSERT INTO T VALUES ('corto')"});
    const ResultadoEjecutar r =
        correr(escribir("largo.sql", "UPDATE T SET nombre = 'demasiado largo'\n"));
    EXPECT_TRUE(r.erroresRegistrados);
    EXPECT_TRUE(leer(r.archivoErrores).contains("  Error 8152 "));
    EXPECT_EQ(filas("SELECT nombre FROM T"), QStringList({"corto"}));
}

// Whatever the spelling, in both modes, a drop of a real table asks first and
// nothing of the script runs when the password is wrong.
TEST_F(EjecutarTest, TheGuardAsksForEveryWayOfWritingADropInBothModes) {
    struct Caso {
        const char* script;
        bool porSentencia;
    };
    const Caso casos[] = {
        {"INSERT INTO T VALUES (1)\nGO\nDROP  TABLE A\n", false},
        {"INSERT INTO T VALUES (1)\nGO\nDROP\nTABLE A\n", false},
        {"INSERT INTO T VALUES (1)\nGO\nDROP /**/ TABLE A\n", false},
        {"INSERT INTO T VALUES (1)\nGO\nDROP TABLE A -- DROP TABLE #TTEmp\n", false},
        {"INSERT INTO T VALUES (1)\nGO\nEXEC('DROP '+'TABLE A')\n", false},
        {"INSERT INTO T VALUES (1)\nINSERT INTO T VALUES (1); DROP TABLE A\n", true},
        {"INSERT INTO T VALUES (1)\nIF NOT EXISTS (SELECT 1)\nDROP TABLE A\n", true},
        {"INSERT INTO T VALUES (1)\nTRUNCATE TABLE A\n", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.script);
        abrirBaseNueva();
        ejecutar({"CREATE TABLE A (id int NULL)", "CREATE TABLE T (id int NULL)"});
        op.guion.responderTexto(QString("otra"));
        const int antes = static_cast<int>(op.guion.preguntas().size());
        const ResultadoEjecutar r = correr(escribir("guardia.sql", c.script), c.porSentencia);
        EXPECT_TRUE(r.rechazado);
        EXPECT_EQ(op.guion.preguntas().size(), antes + 1);
        EXPECT_TRUE(existe("A"));
        EXPECT_TRUE(filas("SELECT id FROM T").isEmpty());  // nothing ran, in either mode
    }
}

TEST_F(EjecutarTest, AnEmptyKeyRefusesWithoutAskingAndAnUnreadableSettingsFileStopsTheRun) {
    ejecutar({"CREATE TABLE A (id int NULL)"});
    const QString ruta = escribir("borra.sql", "DROP TABLE A\n");
    const QString ini = QDir(platform::carpetaConfiguracion()).filePath("DE000da.INI");
    QDir().mkpath(platform::carpetaConfiguracion());
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Scripts]\r\nClaveBorrado=\r\n");
    f.close();
    op.guion.responderTexto(QString());
    ResultadoEjecutar r = correr(ruta);
    EXPECT_TRUE(r.rechazado);
    EXPECT_TRUE(op.guion.preguntas().isEmpty());
    EXPECT_TRUE(existe("A"));

    QFile::remove(ini);
    QDir().mkpath(ini);  // there, but not a file that can be read
    op.guion.responderTexto(QString("KXPT@"));
    op.guion.responder(ui::kIgnore);  // ignoring the error must not skip the guard
    r = correr(ruta);
    EXPECT_TRUE(r.abandonado);
    EXPECT_TRUE(existe("A"));
    QDir(ini).removeRecursively();
}

// Scripts as editors save them: UTF-8 without a mark when it holds accents,
// UTF-16 without a mark told by its zero bytes.
TEST_F(EjecutarTest, UnmarkedUtf8AndUtf16ScriptsAreReadAsSuch) {
    ejecutar({"CREATE TABLE T (id int NULL, nombre nvarchar(30) NULL)"});
    const QString texto = "INSERT INTO T VALUES (%1, N'Peña €')\nGO\n";
    correr(escribirBytes("utf8.sql", texto.arg(1).toUtf8()));
    QStringEncoder le(QStringConverter::Utf16LE);
    correr(escribirBytes("utf16le.sql", QByteArray(le.encode(texto.arg(2)))));
    QStringEncoder be(QStringConverter::Utf16BE);
    correr(escribirBytes("utf16be.sql", QByteArray(be.encode(texto.arg(3)))));
    EXPECT_EQ(filas("SELECT id, nombre FROM T ORDER BY id"),
              QStringList({"1|Peña €", "2|Peña €", "3|Peña €"}));
}

TEST_F(EjecutarTest, ABinaryFileIsRefusedBeforeAnythingRuns) {
    ejecutar({"CREATE TABLE T (id int NULL)"});
    QByteArray binario("INSERT INTO T VALUES (1)\nGO\n");
    binario += QByteArray("\x7f" "ELF\x02\x01\x01\x1b[2J\x07", 12);
    op.guion.responder(ui::kAbort);
    const ResultadoEjecutar r = correr(escribirBytes("binario.sql", binario));
    EXPECT_TRUE(r.abandonado);
    EXPECT_TRUE(filas("SELECT id FROM T").isEmpty());
    ASSERT_EQ(op.guion.mostrados().size(), 1);
    EXPECT_TRUE(op.guion.mostrados()[0].prompt.contains("no es un script de texto"));
}

// The error file lies in a shared temporary folder: never written through a
// link planted there, owner-only when created.
TEST_F(EjecutarTest, TheErrorFileIsOwnerOnlyAndNeverALink) {
    const QString script = escribir("malo.sql", "SELECT nada FROM NADA_207\n");
    ResultadoEjecutar r = correr(script);
    ASSERT_TRUE(QFile::exists(r.archivoErrores));
    EXPECT_EQ(QFile(r.archivoErrores).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());

    // Links planted for the next seconds' names: none is followed.
    const QString victima = QDir(qEnvironmentVariable("TEMP")).filePath("victima.txt");
    QFile v(victima);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    v.close();
    const QTime ahora = QTime::currentTime();
    for (int s = 0; s < 5; ++s) {
        const QString ruta = scripts::rutaArchivoErrores(ahora.addSecs(s));
        QFile::remove(ruta);
        QFile::link(victima, ruta);
    }
    op.guion.responder(ui::kAbort);
    r = correr(script);
    EXPECT_TRUE(r.abandonado);
    EXPECT_EQ(leer(victima), QByteArray());
    for (int s = 0; s < 5; ++s) {
        QFile::remove(scripts::rutaArchivoErrores(ahora.addSecs(s)));
    }
}

// A full disk: the error file cannot take the group. The run says so (it does
// not claim the errors are in the file), and the operator is told.
TEST_F(EjecutarTest, AnErrorFileThatCannotBeWrittenIsReportedAsSuch) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ejecutar({"CREATE TABLE T (id int NULL)"});
    const QString ruta = escribirBytes(
        "enorme.sql", "SELECT nada FROM T WHERE 'x' = '" + QByteArray(200 * 1024, 'x') + "'\n");
    auto correrSinEspacio = [&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limite{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limite);
        const ResultadoEjecutar r = correr(ruta);
        const bool avisado = !op.mensajes().isEmpty() &&
                             op.mensajes().last().contains("no se pudieron escribir");
        std::exit(r.erroresSinRegistrar == 1 && !r.erroresRegistrados &&
                          !r.falloArchivoErrores.isEmpty() && avisado
                      ? 0
                      : 1);
    };
    EXPECT_EXIT(correrSinEspacio(), ::testing::ExitedWithCode(0), "");
}
