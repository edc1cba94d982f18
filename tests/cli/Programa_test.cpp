// The program as its users start it: headless subcommands without the graphical
// libraries, the designer through the windows' module beside the program.
#include "ado/Lanzamiento.h"
#include "ado/demo/Demo.h"
#include "app/ClavesPredeterminadas.h"
#include "tests/cli/ProgramaEnPrueba.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using pruebas::correr;
using pruebas::demoCreada;
using pruebas::kPrograma;
using pruebas::Salida;

TEST(Programa, HeadlessSubcommandsNeverLoadTheGraphicalLibraries) {
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("libs"));
    const Salida s = correr(kPrograma, {QStringLiteral("--version")}, entorno);
    ASSERT_EQ(s.estado, 0) << s.errores.toStdString();
    EXPECT_TRUE(s.errores.contains(QStringLiteral("libQt6Core")));  // the loader did report
    EXPECT_FALSE(s.errores.contains(QStringLiteral("libQt6Widgets")));
    EXPECT_FALSE(s.errores.contains(QStringLiteral("libQt6Gui")));
}

TEST(Programa, TheDesignerOpensThroughTheWindowsModule) {
    const ado::Lanzamiento& demo = demoCreada();
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("QUILLON_MEDIR_ARRANQUE"), QStringLiteral("1"));
    const Salida s = correr(kPrograma, {ado::textoLanzamiento(demo)}, entorno);
    ASSERT_EQ(s.estado, 0) << s.errores.toStdString();
    EXPECT_TRUE(s.texto.startsWith(QStringLiteral("primer-pintado "))) << s.texto.toStdString();

    // A program copied without its module says what is missing instead of failing blindly.
    QTemporaryDir solo;
    const QString copia = QDir(solo.path()).filePath(QStringLiteral("quillon"));
    ASSERT_TRUE(QFile::copy(kPrograma, copia));
    const Salida sinModulo = correr(copia, {ado::textoLanzamiento(demo)}, entorno);
    EXPECT_EQ(sinModulo.estado, 1);
    EXPECT_TRUE(sinModulo.errores.contains(QStringLiteral("quillon_ventanas.so")))
        << sinModulo.errores.toStdString();
}

TEST(Programa, ARefusedConnectionGivesTheServersReason) {
    ado::Lanzamiento demo = demoCreada();
    demo.clave = QStringLiteral("otra");
    const QString conexion = QStringLiteral("--conexion=") + ado::textoLanzamiento(demo);
    const QStringList casos[] = {
        {QStringLiteral("consulta"), QStringLiteral("--tabla=Clientes"), conexion},
        {QStringLiteral("campo"), QStringLiteral("ver"), QStringLiteral("--tabla=Clientes"),
         conexion},
        {QStringLiteral("conectar"), conexion},
    };
    for (const QStringList& argumentos : casos) {
        SCOPED_TRACE(argumentos.first().toStdString());
        const Salida s = correr(kPrograma, argumentos);
        EXPECT_EQ(s.estado, 1);
        EXPECT_TRUE(s.errores.contains(
            QStringLiteral("no se pudo conectar a %1 (base %2, usuario %3): error ")
                .arg(demo.servidor, demo.base, demo.usuario)))
            << s.errores.toStdString();
    }
}

// The default of `campo agregar` passes the designer's own check: a statement
// typed as a default never runs, and a plain word is text.
TEST(Programa, CampoAgregarSendsOnlyAConstantDefault) {
    const QString conexion = QStringLiteral("--conexion=") + ado::textoLanzamiento(demoCreada());
    const QStringList base{QStringLiteral("campo"), QStringLiteral("agregar"),
                           QStringLiteral("--tabla=MA_VEHICULOS"), conexion};
    const Salida malo = correr(
        kPrograma, base + QStringList{QStringLiteral("--nombre=Malo"), QStringLiteral("--tipo=int"),
                                      QStringLiteral("--default=0); DROP TABLE MA_CHOFERES; --")});
    EXPECT_NE(malo.estado, 0);
    EXPECT_TRUE(malo.errores.contains(QStringLiteral("entre comillas simples")))
        << malo.errores.toStdString();
    const Salida choferes = correr(kPrograma, {QStringLiteral("campo"), QStringLiteral("ver"),
                                               QStringLiteral("--tabla=MA_CHOFERES"), conexion});
    EXPECT_EQ(choferes.estado, 0) << choferes.errores.toStdString();
    EXPECT_TRUE(choferes.texto.contains(QStringLiteral("Codigo")));

    const Salida palabra =
        correr(kPrograma,
               base + QStringList{QStringLiteral("--nombre=Zona"),
                                  QStringLiteral("--tipo=nvarchar"), QStringLiteral("--tamano=10"),
                                  QStringLiteral("--default=Norte"), QStringLiteral("--solo-sql")});
    EXPECT_EQ(palabra.estado, 0) << palabra.errores.toStdString();
    EXPECT_TRUE(palabra.texto.contains(QStringLiteral("DEFAULT ('Norte')")))
        << palabra.texto.toStdString();
}

// A rule reads back: `campo ver` shows its parts, and `campo regla` changes one
// of them keeping the others.
TEST(Programa, CampoReglaChangesOnePartOfTheRuleInForce) {
    const QString conexion = QStringLiteral("--conexion=") + ado::textoLanzamiento(demoCreada());
    const Salida alta =
        correr(kPrograma,
               {QStringLiteral("campo"), QStringLiteral("agregar"),
                QStringLiteral("--tabla=MA_CHOFERES"), conexion, QStringLiteral("--nombre=Antig"),
                QStringLiteral("--tipo=int"), QStringLiteral("--operador=>"),
                QStringLiteral("--valor=17"), QStringLiteral("--mensaje=Antiguedad invalida")});
    ASSERT_EQ(alta.estado, 0) << alta.errores.toStdString();
    const Salida cambio =
        correr(kPrograma, {QStringLiteral("campo"), QStringLiteral("regla"),
                           QStringLiteral("--tabla=MA_CHOFERES"), conexion,
                           QStringLiteral("--campo=P_Antig"), QStringLiteral("--valor=20")});
    ASSERT_EQ(cambio.estado, 0) << cambio.errores.toStdString();
    const Salida ver = correr(kPrograma, {QStringLiteral("campo"), QStringLiteral("ver"),
                                          QStringLiteral("--tabla=MA_CHOFERES"), conexion,
                                          QStringLiteral("--campo=P_Antig")});
    ASSERT_EQ(ver.estado, 0) << ver.errores.toStdString();
    EXPECT_TRUE(ver.texto.contains(QStringLiteral("Operador: >\n"))) << ver.texto.toStdString();
    EXPECT_TRUE(ver.texto.contains(QStringLiteral("Valor: 20\n"))) << ver.texto.toStdString();
    EXPECT_TRUE(ver.texto.contains(QString::fromUtf8("Texto de validación: Antiguedad invalida\n")))
        << ver.texto.toStdString();
}

}  // namespace
