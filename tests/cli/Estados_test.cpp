// The exit status of each subcommand run to its end: 0 when it did its work,
// 1 when the server refused it, an error was logged or the run stopped at an
// error, 3 when it needed an answer; the endpoint's, once stopped by a signal
// as a service manager does.
#include "tests/cli/ProgramaEnPrueba.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>

namespace {

using pruebas::conexion;
using pruebas::correr;
using pruebas::demoCreada;
using pruebas::kPrograma;
using pruebas::Salida;

TEST(Estados, CadaSubcomandoTerminaConElEstadoDeSuResultado) {
    QTemporaryDir dir;
    const auto archivo = [&](const char* nombre, const char* texto) {
        QFile f(dir.filePath(QString::fromLatin1(nombre)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
        return f.fileName();
    };
    const ado::Lanzamiento& demo = demoCreada();
    const QString registro = dir.filePath(QStringLiteral("BASES.TXT"));
    ado::Lanzamiento malaClave = demoCreada();
    malaClave.clave = QStringLiteral("NoEsLaClave");
    ASSERT_EQ(correr(kPrograma, {"sql",
                                 "IF OBJECT_ID('ESTADOS') IS NOT NULL DROP TABLE ESTADOS; "
                                 "CREATE TABLE ESTADOS (paso nvarchar(20) NULL)",
                                 conexion()})
                  .estado,
              0);
    struct Caso {
        QStringList argumentos;
        int estado;
    };
    const Caso casos[] = {
        {{"sql", "SELECT 1 AS uno", conexion()}, 0},
        {{"sql", "SELECT * FROM NO_EXISTE_NUNCA", conexion()}, 1},
        {{"conectar", conexion()}, 0},
        {{"conectar", conexion(malaClave)}, 1},
        {{"cfg", "escribir", "PruebaEstados", "v", conexion()}, 0},
        {{"cfg", "leer", "PruebaEstados", conexion()}, 0},
        {{"campo", "ver", "--tabla=MA_VEHICULOS", conexion()}, 0},
        {{"consulta", "--tabla=MA_VEHICULOS", "--filas=2", conexion()}, 0},
        // The lookup asks the operator what to do about the server's error.
        {{"consulta", "--tabla=MA_VEHICULOS", "--where=NoHayTalColumna = 1", conexion()}, 3},
        {{"script", archivo("limpio.sql", "INSERT INTO ESTADOS VALUES ('limpio')\nGO\n"),
          conexion()},
         0},
        // Errors logged and the run gone on; then the same stopped at the error.
        {{"script",
          archivo("sigue.sql", "SELECT * FROM NO_EXISTE_NUNCA\nGO\nINSERT INTO ESTADOS VALUES "
                               "('sigue')\nGO\n"),
          conexion()},
         1},
        {{"script", "--detener-en-error",
          archivo("detiene.sql", "SELECT * FROM NO_EXISTE_NUNCA\nGO\nINSERT INTO ESTADOS VALUES "
                                 "('detenido')\nGO\n"),
          conexion()},
         1},
        {{"verificar", "--tablas", conexion()}, 0},
        // A column added, a default the server's check refuses, a rule changed, a
        // removal not confirmed.
        {{"campo", "agregar", "--tabla=MA_VEHICULOS", "--nombre=Estados", "--tipo=int",
          "--default=0", conexion()},
         0},
        {{"campo", "agregar", "--tabla=MA_VEHICULOS", "--nombre=EstadosMal", "--tipo=int",
          "--default=hola", conexion()},
         2},
        {{"campo", "regla", "--tabla=MA_VEHICULOS", "--campo=P_Estados", "--operador=>",
          "--valor=-1", "--mensaje=Negativo", conexion()},
         0},
        {{"campo", "quitar", "--tabla=MA_VEHICULOS", "--campo=P_Estados", conexion()}, 2},
        // The registry: a connection that opens is registered, one that does not is not.
        {{"bases", "registrar", "--servidor=" + demo.servidor, "--base=" + demo.base,
          "--usuario=" + demo.usuario, "--clave=" + demo.clave, "--registro=" + registro},
         0},
        {{"bases", "registrar", "--servidor=" + demo.servidor, "--base=" + demo.base,
          "--usuario=" + demo.usuario, "--clave=NoEsLaClave", "--registro=" + registro},
         1},
        {{"bases", "listar", "--registro=" + registro}, 0},
        {{"lanzar", "NoHayTalPrograma.exe", conexion()}, 1},
        {{"servidor", "--escuchar=0.0.0.0", "--puerto=0"}, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.argumentos.join(' ').toStdString());
        const Salida s = correr(kPrograma, c.argumentos);
        EXPECT_EQ(s.estado, c.estado) << s.texto.toStdString() << s.errores.toStdString();
    }
    // The run that went on wrote after its error; the stopped one did not.
    const Salida traza = correr(kPrograma, {"sql", "--tsv", "SELECT paso FROM ESTADOS ORDER BY paso",
                                            conexion()});
    EXPECT_EQ(traza.texto.split('\n', Qt::SkipEmptyParts).mid(1),
              QStringList({"limpio", "sigue"}));
}

// A service manager stops the endpoint with SIGTERM: a clean stop, status 0.
TEST(Estados, ElServidorParadoPorUnaSenalTerminaBien) {
    QProcess p;
    p.start(kPrograma, {"servidor", "--puerto=0", "--servidor=" + demoCreada().servidor});
    ASSERT_TRUE(p.waitForStarted());
    QString salida;
    for (int i = 0; i < 300 && !salida.contains(QStringLiteral("Escuchando")); ++i) {
        p.waitForReadyRead(100);
        salida += QString::fromUtf8(p.readAllStandardOutput());
    }
    ASSERT_TRUE(salida.contains(QStringLiteral("Escuchando"))) << salida.toStdString();
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << QString::fromUtf8(p.readAllStandardError()).toStdString();
}

}  // namespace
