// quillon sql as an administrator reads it: a whole batch in order, from an
// argument, a script file split on GO lines, or standard input.
#include "tests/cli/ProgramaEnPrueba.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using pruebas::conexion;
using pruebas::correr;
using pruebas::kPrograma;
using pruebas::Salida;

Salida sql(const QStringList& argumentos, const QByteArray& entrada = {}) {
    return correr(kPrograma, QStringList{QStringLiteral("sql"), conexion()} + argumentos,
                  QProcessEnvironment::systemEnvironment(), entrada);
}

TEST(QuillonSql, UnLoteEnteroEnOrdenConSuErrorDondeOcurre) {
    const Salida s = sql({QStringLiteral(
        "CREATE TABLE Prueba22 (c int)\n"
        "INSERT INTO Prueba22 VALUES (1)\n"
        "INSERT INTO Prueba22 VALUES (2)\n"
        "SELECT c FROM Prueba22 ORDER BY c\n"
        "PRINT 'entre medio'\n"
        "RAISERROR('fallo a proposito', 16, 1)\n"
        "SELECT COUNT(*) AS n FROM Prueba22\n"
        "SET NOCOUNT ON\n"
        "INSERT INTO Prueba22 VALUES (3)\n"
        "SELECT COUNT(*) AS n FROM Prueba22\n"
        "DROP TABLE Prueba22")});
    EXPECT_EQ(s.estado, 1) << s.errores.toStdString();
    if (testenv::porTds()) {
        // The endpoint sends the error's state and the PRINT before it (tsql shows
        // both); FreeTDS's ODBC driver gives the severity as the state and, as
        // ODBC ranks a step's records, the error ahead of the PRINT.
        GTEST_SKIP() << "FreeTDS's ODBC driver reorders a step's messages and misreports states";
    }
    EXPECT_EQ(s.texto, QStringLiteral("(1 fila afectada)\n"
                                      "(1 fila afectada)\n"
                                      "c\n-\n1\n2\n\n(2 filas afectadas)\n"
                                      "entre medio\n"
                                      "Msg 50000, Level 16, State 1, Line 6\n"
                                      "fallo a proposito\n"
                                      "n\n-\n2\n\n(1 fila afectada)\n"
                                      "n\n-\n3\n"));
}

TEST(QuillonSql, ArchivoConLineasGoEntradaEstandarYTsv) {
    QTemporaryDir dir;
    const QString ruta = QDir(dir.path()).filePath(QStringLiteral("script.sql"));
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("SELECT 1 AS a\r\nGO\r\nPRINT 'dos veces'\r\nGO 2\r\nSELECT 'x' AS b, 2 AS c\r\n");
    f.close();
    const Salida archivo = sql({QStringLiteral("--archivo"), ruta});
    EXPECT_EQ(archivo.estado, 0) << archivo.errores.toStdString();
    EXPECT_EQ(archivo.texto, QStringLiteral("a\n-\n1\n\n(1 fila afectada)\n"
                                            "dos veces\ndos veces\n"
                                            "b c\n- -\nx 2\n\n(1 fila afectada)\n"));

    const Salida entrada =
        sql({QStringLiteral("--tsv")}, "SELECT 1 AS a\nPRINT 'aparte'\nSELECT 2 AS b\nGO\n");
    EXPECT_EQ(entrada.estado, 0) << entrada.errores.toStdString();
    EXPECT_EQ(entrada.texto, QStringLiteral("a\n1\n\nb\n2\n"));
    EXPECT_EQ(entrada.errores, QStringLiteral("aparte\n"));
}

TEST(QuillonSql, NuncaTerminaEnSilencio) {
    const Salida nada = sql({QStringLiteral("DECLARE @x int")});
    EXPECT_EQ(nada.estado, 0);
    EXPECT_EQ(nada.errores, QStringLiteral("Comandos completados correctamente.\n"));

    const Salida vacio = sql({}, "\n  \nGO\n");
    EXPECT_EQ(vacio.estado, 0);
    EXPECT_EQ(vacio.errores, QStringLiteral("No hay sentencias que ejecutar.\n"));

    // An unknown word after another statement is a syntax error, not nothing.
    const Salida palabra = sql({QStringLiteral("SET XACT_ABORT ON\nfoo")});
    EXPECT_EQ(palabra.estado, 1);
    EXPECT_TRUE(palabra.texto.startsWith(QStringLiteral("Msg "))) << palabra.texto.toStdString();

}

}  // namespace
