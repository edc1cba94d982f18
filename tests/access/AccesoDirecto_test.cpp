#include "access/AccesoDirecto.h"

#include "SoporteAcceso.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(AccesoDirecto, ExecQuotesThePathPerTheDesktopEntryRules) {
    struct Caso {
        QString programa;
        QString exec;
    } casos[] = {
        {QStringLiteral("/opt/quillon/quillon"), QStringLiteral("\"/opt/quillon/quillon\"")},
        {QStringLiteral("/home/ana/mis programas/quillon"),
         QStringLiteral("\"/home/ana/mis programas/quillon\"")},
        {QStringLiteral("/tmp/a\"b$c`d\\e%f"),
         QStringLiteral("\"/tmp/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e%%f\"")},
    };
    for (const Caso& caso : casos) {
        EXPECT_EQ(acceso::citarExec(caso.programa), caso.exec) << caso.programa.toStdString();
    }
}

TEST(AccesoDirecto, WritesAnExecutableDesktopEntryReplacingAnOldOne) {
    QTemporaryDir carpeta;
    const QString escritorio = carpeta.filePath(QStringLiteral("Escritorio"));
    const QString ruta =
        acceso::crearAccesoDirecto(escritorio, QStringLiteral("/opt/mis cosas/quillon"));
    EXPECT_EQ(ruta, escritorio + QStringLiteral("/Dediv Adivuv.desktop"));
    EXPECT_EQ(QString::fromUtf8(pruebas::leerBytes(ruta)),
              QStringLiteral("[Desktop Entry]\n"
                             "Type=Application\n"
                             "Version=1.0\n"
                             "Name=Dediv Adivuv\n"
                             "Exec=\"/opt/mis cosas/quillon\"\n"
                             "Path=/opt/mis cosas\n"
                             "Icon=/opt/mis cosas/Styles/quillon.svg\n"
                             "Terminal=false\n"));
    EXPECT_TRUE(QFile::permissions(ruta) & QFile::ExeOwner);

    acceso::crearAccesoDirecto(escritorio, QStringLiteral("/usr/bin/quillon"));
    EXPECT_TRUE(pruebas::leerBytes(ruta).contains("Exec=\"/usr/bin/quillon\"\n"));
}

}  // namespace
