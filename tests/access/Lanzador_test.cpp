#include "access/Lanzador.h"

#include "SoporteAcceso.h"
#include "ui/OperadorGuionado.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QThread>

using acceso::ValoresLanzamiento;
using pruebas::IniciadorGrabador;

namespace {

const ValoresLanzamiento kValores{QStringLiteral("SRV01"), QStringLiteral("MA_BASE"),
                                  QStringLiteral("sa"),    QStringLiteral("cl@ve;x"),
                                  QStringLiteral("ANA"),   QStringLiteral("3")};

TEST(TextoParametros, IsBuiltInTheFamilysOrder) {
    EXPECT_EQ(acceso::textoParametros(kValores, QStringLiteral("XYZ")),
              QStringLiteral(" ; @server=SRV01; @dbname=MA_BASE; @usuario=sa; @Password=cl@ve;x; "
                             "@ParametroAdicional=XYZ; kxpt@ ; @UsuarioLogeado = ANA; @Caja=3;"));
    ValoresLanzamiento sinCaja = kValores;
    sinCaja.caja.clear();
    EXPECT_TRUE(acceso::textoParametros(sinCaja, {}).endsWith(QStringLiteral("; @Caja=;")));
}

TEST(OrdenMenuExes, EachWayOfNamingTheProgram) {
    QTemporaryDir carpeta;
    const QString base = carpeta.path() + QLatin1Char('/');
    const QString parametros = acceso::textoParametros(kValores, QStringLiteral("P"));
    const QString argumento = parametros.mid(1);  // the separating blank goes
    ASSERT_TRUE(argumento.startsWith(QStringLiteral("; @server=")));
    struct Caso {
        const char* nombre;
        QString programa;
        QString esperado;
    } casos[] = {
        {"bare name", QStringLiteral("VENTAS.EXE"), base + QStringLiteral("VENTAS.EXE")},
        {"SHELL and a name", QStringLiteral("shell VENTAS.EXE"),
         base + QStringLiteral("VENTAS.EXE")},
        {"SHELL and a Windows path", QStringLiteral("SHELL C:\\ZIMO\\CAJA.EXE"),
         QStringLiteral("C:\\ZIMO\\CAJA.EXE")},
        {"SHELL and a POSIX path", QStringLiteral("SHELL /opt/zimo/caja"),
         QStringLiteral("/opt/zimo/caja")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const acceso::Orden orden =
            acceso::ordenMenuExes(caso.programa, parametros, carpeta.path());
        EXPECT_EQ(orden.programa, caso.esperado);
        EXPECT_EQ(orden.argumentos, QStringList{argumento});
    }
}

TEST(OrdenMenuExes, AStoredExeNameFindsTheProgramWithoutExtension) {
    QTemporaryDir carpeta;
    pruebas::escribirBytes(QDir(carpeta.path()).filePath(QStringLiteral("ODBC")), "#");
    EXPECT_EQ(
        acceso::ordenMenuExes(QStringLiteral("ODBC.exe"), QStringLiteral(" ;"), carpeta.path())
            .programa,
        QDir(carpeta.path()).filePath(QStringLiteral("ODBC")));
}

TEST(MenuExes, StartsWithTheParameterAsOneArgumentAndGivesTheProcessId) {
    IniciadorGrabador iniciador;
    ui::OperadorGuionado operador;
    ui::OperadorEnUso enUso(operador);
    QString parametro = QStringLiteral("7 CLIENTES; rm -rf ~");
    qint64 pid = -1;
    acceso::MenuExes(QStringLiteral("SHELL /opt/zimo/caja"), parametro, pid, kValores,
                     QStringLiteral("/opt/q"), iniciador);

    EXPECT_EQ(parametro, QStringLiteral("CLIENTES; rm -rf ~"));  // the caller sees it too
    EXPECT_EQ(pid, 4242);
    ASSERT_EQ(iniciador.llamadas.size(), 1u);
    const acceso::Orden& orden = iniciador.llamadas[0].orden;
    EXPECT_EQ(orden.programa, QStringLiteral("/opt/zimo/caja"));
    ASSERT_EQ(orden.argumentos.size(), 1);
    EXPECT_TRUE(orden.argumentos[0].contains(
        QStringLiteral("; @ParametroAdicional=CLIENTES; rm -rf ~; kxpt@")));
    EXPECT_EQ(iniciador.llamadas[0].ventana, acceso::Ventana::Normal);
    EXPECT_TRUE(operador.mostrados().empty());
}

TEST(MenuExes, AFailedStartReportsAndThenSaysTheOptionIsNotImplemented) {
    struct Caso {
        const char* nombre;
        std::vector<int> respuestas;
        int intentos;
        qint64 pid;
        bool avisoOpcion;
    } casos[] = {
        {"ignore continues to the notice", {ui::kIgnore, ui::kOK}, 1, 0, true},
        {"retry starts again", {ui::kRetry}, 2, 4242, false},
        {"abort leaves quietly", {ui::kAbort}, 1, 0, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        IniciadorGrabador iniciador;
        iniciador.fallos.push_back(
            platform::RunError(53, QStringLiteral("File not found"), QStringLiteral("Quillon")));
        ui::OperadorGuionado operador;
        for (int r : caso.respuestas) {
            operador.responder(r);
        }
        ui::OperadorEnUso enUso(operador);
        QString parametro;
        qint64 pid = -1;
        acceso::MenuExes(QStringLiteral("NOHAY.EXE"), parametro, pid, kValores,
                         QStringLiteral("/opt/q"), iniciador);

        EXPECT_EQ(static_cast<int>(iniciador.llamadas.size()), caso.intentos);
        EXPECT_EQ(pid, caso.pid);
        const auto& vistos = operador.mostrados();
        ASSERT_GE(vistos.size(), 1u);
        EXPECT_TRUE(vistos[0].title.contains(QStringLiteral("MenuExes")));
        EXPECT_TRUE(vistos[0].prompt.contains(QStringLiteral("(53)")));
        if (caso.avisoOpcion) {
            ASSERT_EQ(vistos.size(), 2u);
            EXPECT_EQ(vistos[1].prompt, QStringLiteral("Opcion no Implementada!\r"
                                                       "Comuniquese con su proveedor de sistemas"));
            EXPECT_EQ(vistos[1].title, QStringLiteral("Atención"));
            EXPECT_EQ(vistos[1].style, ui::mb::kCritical);
        } else {
            EXPECT_EQ(vistos.size(), 1u);
        }
    }
}

TEST(MenuExes, TheSystemStarterRunsTheProgramWithoutAShell) {
    QTemporaryDir carpeta;
    const QString marca = QDir(carpeta.path()).filePath(QStringLiteral("marca"));
    const QString guion = QDir(carpeta.path()).filePath(QStringLiteral("eco"));
    // The script writes its only argument to a file; a shell would have run the
    // command hidden in the parameter instead of passing it along.
    pruebas::escribirBytes(guion, "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/marca\"\n");
    QFile::setPermissions(guion, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    ui::OperadorGuionado operador;
    ui::OperadorEnUso enUso(operador);
    QString parametro = QStringLiteral("x $(touch HACKED)`touch HACKED2`");
    qint64 pid = 0;
    acceso::MenuExes(QStringLiteral("eco"), parametro, pid, kValores, carpeta.path(),
                     acceso::iniciadorDelSistema());
    ASSERT_NE(pid, 0);
    for (int i = 0; i < 250 && pruebas::leerBytes(marca).isEmpty(); ++i) {
        QThread::msleep(20);
    }
    EXPECT_EQ(
        QString::fromUtf8(pruebas::leerBytes(marca)),
        acceso::textoParametros(kValores, QStringLiteral("$(touch HACKED)`touch HACKED2`")).mid(1));
}

}  // namespace
