// The command line's conventions: the launch text however the shell split it,
// one exit status for refused input, and the subcommands of the lookup, the
// registry and the configuration store.
#include "app/Inicio.h"
#include "app/MascaraConsultas.h"
#include "platform/Utilidades.h"
#include "tests/cli/ProgramaEnPrueba.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using pruebas::conexion;
using pruebas::correr;
using pruebas::demoCreada;
using pruebas::kPrograma;
using pruebas::Salida;

TEST(Comandos, ALaunchTextSplitOverSeveralArgumentsOpensTheDesigner) {
    QStringList partes;
    for (const QString& p : ado::textoLanzamiento(demoCreada()).split(';', Qt::SkipEmptyParts)) {
        partes << p.trimmed() + QLatin1Char(';');
    }
    ASSERT_GE(partes.size(), 4);
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("QUILLON_MEDIR_ARRANQUE"), QStringLiteral("1"));
    const Salida s = correr(kPrograma, partes, entorno);
    ASSERT_EQ(s.estado, 0) << s.errores.toStdString();
    EXPECT_TRUE(s.texto.startsWith(QStringLiteral("primer-pintado "))) << s.texto.toStdString();
}

TEST(Comandos, RefusedInputExitsWithTheSameStatusInEverySubcommand) {
    const QStringList casos[] = {
        {"campo", "agregar", "--tabla=MA_VEHICULOS", "--nombre=Peso", "--tipo=nvarchar",
         "--tamano=mucho", conexion()},
        {"campo", "regla", "--tabla=MA_VEHICULOS", "--campo=Codigo", "--operador==",
         "--valor=1", "--mensaje=m", conexion()},
        {"consulta", conexion()},
        {"consulta", "--tabla=MA_VEHICULOS", "--campo-busqueda=NoExiste", conexion()},
        {"consulta", "--tabla=MA_VEHICULOS", "--filas=0", conexion()},
        {"no-hay-tal-subcomando"},
    };
    for (const QStringList& argumentos : casos) {
        SCOPED_TRACE(argumentos.join(' ').toStdString());
        const Salida s = correr(kPrograma, argumentos);
        EXPECT_EQ(s.estado, 2) << s.errores.toStdString();
    }
    const Salida ayuda = correr(kPrograma, {"--help"});
    EXPECT_EQ(ayuda.estado, 0);
    EXPECT_TRUE(ayuda.texto.contains("2  entrada rechazada")) << ayuda.texto.toStdString();
}

// The designer's and the upgrade's subcommands tell a login that may not change
// the schema so, and fail, before anything runs.
TEST(Comandos, TheDesignerAndTheUpgradeNeedALoginThatMayChangeTheSchema) {
    demoCreada();
    const QString operador = QStringLiteral("--conexion=") +
                             ado::textoLanzamiento(
                                 ado::demo::lanzamientoOperador(pruebas::kClaveOperador));
    const QStringList casos[] = {
        {"campo", "agregar", "--tabla=MA_VEHICULOS", "--nombre=Peso", "--tipo=nvarchar",
         "--tamano=10", operador},
        {"verificar", "--tablas", "--campos", operador},
    };
    for (const QStringList& argumentos : casos) {
        SCOPED_TRACE(argumentos.join(' ').toStdString());
        const Salida s = correr(kPrograma, argumentos);
        EXPECT_NE(s.estado, 0);
        EXPECT_TRUE((s.texto + s.errores).contains("db_ddladmin"))
            << s.texto.toStdString() << s.errores.toStdString();
    }
    const Salida ver = correr(kPrograma, {"campo", "ver", "--tabla=MA_VEHICULOS", operador});
    EXPECT_EQ(ver.estado, 0) << ver.errores.toStdString();
}

TEST(Comandos, TheDemoPrintsTheOperatorsPasswordOnceAndKeepsItForItsOwner) {
    QTemporaryDir raiz;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("QUILLON_DATOS"), raiz.path());
    const Salida s = correr(kPrograma, {"demo"}, entorno);
    ASSERT_EQ(s.estado, 0) << s.errores.toStdString();
    const QString ruta = QDir(raiz.path()).filePath(QStringLiteral("lanzamiento-DEMO-operador.txt"));
    QFile archivo(ruta);
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(archivo.readAll()).trimmed();
    EXPECT_TRUE(texto.contains(QStringLiteral("@Usuario=operador;"))) << texto.toStdString();
    EXPECT_TRUE(s.texto.contains(texto)) << s.texto.toStdString();
    EXPECT_EQ(QFileInfo(ruta).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
    // The server exists now: the password is not printed again.
    const Salida otra = correr(kPrograma, {"demo"}, entorno);
    EXPECT_EQ(otra.estado, 0);
    EXPECT_FALSE(otra.texto.contains(texto));
}

TEST(Comandos, LookupSearchesAColumnOfATableAsTheDialogDoes) {
    const Salida orden = correr(
        kPrograma, {"consulta", "--tabla=MA_VEHICULOS", "--campo-busqueda=matricula", "--sql",
                    conexion()});
    ASSERT_EQ(orden.estado, 0) << orden.errores.toStdString();
    EXPECT_TRUE(orden.texto.trimmed().endsWith("ORDER BY Matricula")) << orden.texto.toStdString();

    // The demo searches anywhere in the column (UsaConsultaLike is SI there).
    const Salida busca = correr(kPrograma, {"consulta", "--tabla=V_MA_ARTICULOS",
                                            "--buscar=bater", "--filas=500", conexion()});
    ASSERT_EQ(busca.estado, 0) << busca.errores.toStdString();
    const QStringList lineas = busca.texto.trimmed().split('\n');
    ASSERT_GE(lineas.size(), 3);  // the statement, the header, some rows
    EXPECT_TRUE(lineas[0].contains("DESCRIPCION LIKE N'%bater%'")) << lineas[0].toStdString();
    for (int i = 2; i < lineas.size(); ++i) {
        EXPECT_TRUE(lineas[i].contains("bater", Qt::CaseInsensitive)) << lineas[i].toStdString();
    }
    // A default mask on the demo: its columns exist.
    const Salida cuentas = correr(kPrograma, {"consulta", "--tabla=MA_CUENTAS", conexion()});
    EXPECT_EQ(cuentas.estado, 0) << cuentas.errores.toStdString();
}

// A mask record whose condition holds a statement stops the lookup: nothing runs.
TEST(Comandos, AMaskConditionNeverRunsAsAStatement) {
    ASSERT_EQ(correr(kPrograma, {"conectar", conexion()}).estado, 0);  // writes the mask file
    const QString mascaras = app::CarpetaDatos() + QStringLiteral("consultas.qxd");
    QFile f(mascaras);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(app::RegistroMascara({"CHOFERES", "MA_CHOFERES", "|Nombre|Codigo|",
                                  "1=1; DROP TABLE MA_CHOFERES; --"}));
    f.close();
    const Salida s = correr(kPrograma, {"consulta", "--tabla=MA_CHOFERES", conexion()});
    EXPECT_EQ(s.estado, 1);
    EXPECT_TRUE(s.errores.contains("separador de sentencias")) << s.errores.toStdString();
    const Salida sigue = correr(kPrograma, {"sql", "SELECT COUNT(*) FROM MA_CHOFERES", conexion()});
    EXPECT_EQ(sigue.estado, 0) << sigue.errores.toStdString();
}

TEST(Comandos, TheRegistryListsEveryNamedLine) {
    const QString registro = testenv::temp() + QStringLiteral("/BASES-otro.TXT");
    QFile f(registro);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Written by another program: its password field is not this program's.
    f.write("VENTAS / SRV1,VENTAS,VENTAS,#clave-de-otro#,srv1:1433\r\n"
            ",SIN,NOMBRE,,srv2\r\n");
    f.close();
    const Salida s = correr(kPrograma, {"bases", "listar", "--registro=" + registro});
    ASSERT_EQ(s.estado, 0) << s.errores.toStdString();
    EXPECT_EQ(s.texto, "VENTAS / SRV1\tVENTAS\tsrv1:1433\n");
}

TEST(Comandos, TheShortcutsIconIsInstalledBesideTheProgram) {
    const QString icono =
        QFileInfo(kPrograma).dir().filePath(QStringLiteral("Styles/quillon.svg"));
    QFile f(icono);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << icono.toStdString();
    EXPECT_TRUE(f.readAll().contains("<svg"));
}

// Writing a key keeps the group and the business-policy flag it already has.
TEST(Comandos, WritingAKeyKeepsItsGroupAndPolicyFlag) {
    ado::Lanzamiento estadisticas = demoCreada();
    estadisticas.base = QStringLiteral("QX_ESTADISTICAS");
    ASSERT_EQ(correr(kPrograma, {"sql",
                                 "INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, ValorAux, "
                                 "PoliticaNegocio) VALUES ('Ventas', 'PRUEBACFG', 'a', '', 1)",
                                 conexion(estadisticas)})
                  .estado,
              0);
    const QString leer =
        "SELECT Valor + '|' + Grupo + '|' + CASE WHEN PoliticaNegocio = 1 THEN 'SI' ELSE 'NO' "
        "END FROM TA_CONFIGURACION WHERE Clave = 'PRUEBACFG'";
    const Salida s = correr(kPrograma, {"cfg", "escribir", "PruebaCfg", "b", conexion()});
    ASSERT_EQ(s.estado, 0) << s.errores.toStdString();
    EXPECT_TRUE(correr(kPrograma, {"sql", "--tsv", leer, conexion(estadisticas)})
                    .texto.contains("b|Ventas|SI"));
    ASSERT_EQ(correr(kPrograma, {"cfg", "escribir", "PruebaCfg", "c", "--grupo=Otro",
                                 "--politica-negocio=no", conexion()})
                  .estado,
              0);
    EXPECT_TRUE(correr(kPrograma, {"sql", "--tsv", leer, conexion(estadisticas)})
                    .texto.contains("c|Otro|NO"));
}

}  // namespace
