#include "platform/Ini.h"
#include "platform/ArchivoTexto.h"
#include "platform/RunError.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using platform::EscribirIni;
using platform::LeerIni;

namespace {

void escribirBytes(const QString& ruta, const QByteArray& bytes) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray leerBytes(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A settings file as a Windows workstation leaves it: CR LF, Windows-1252 ("ñ" is 0xF1).
const QByteArray kIni =
    "; connection per workstation\r\n"
    "[PC-01|JUAN BaseDeDatos]\r\n"
    "Servidor = SRV\\SQL2008 \r\n"
    "DbName=Compa\xF1ia\r\n"
    "Usuario=\"  entre comillas  \"\r\n"
    "[pc-01|juan basededatos]\r\n"
    "Servidor=second section of the same name is not read\r\n"
    "[Otra]\r\n"
    "FlatToolbars=1\r\n";

}  // namespace

TEST(Ini, LooksUpSectionKeyAndFileNameIgnoringCase) {
    QTemporaryDir dir;
    escribirBytes(QDir(dir.path()).filePath("DE000da.INI"), kIni);
    const QString otraCaja = QDir(dir.path()).filePath("de000DA.ini");

    struct Caso {
        const char* seccion;
        const char* clave;
        QString esperado;
    };
    const Caso casos[] = {
        {"PC-01|JUAN BaseDeDatos", "Servidor", "SRV\\SQL2008"},
        {"pc-01|juan basededatos", "SERVIDOR", "SRV\\SQL2008"},
        {"PC-01|JUAN BASEDEDATOS", "dbname", QString::fromUtf8("Compañia")},
        {"PC-01|JUAN BaseDeDatos", "Usuario", "  entre comillas  "},
        {"otra", "flattoolbars", "1"},
        {"otra", "Servidor", "def"},      // key in another section
        {"Ninguna", "Servidor", "def"},   // missing section
        {"Otra", "; connection", "def"},  // comments are not keys
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.seccion) + " / " + c.clave);
        EXPECT_EQ(LeerIni(otraCaja, c.seccion, c.clave, "def"), c.esperado);
    }
    EXPECT_EQ(LeerIni(QDir(dir.path()).filePath("missing.ini"), "Otra", "FlatToolbars", "x"), "x");
}

TEST(Ini, BareNameIsFoundInTheSettingsFolder) {
    const QString carpeta = platform::carpetaConfiguracion();
    ASSERT_TRUE(QDir().mkpath(carpeta));
    escribirBytes(QDir(carpeta).filePath("DE000DA.INI"), "[S]\r\nk=v\r\n");
    EXPECT_EQ(LeerIni("de000da.ini", "s", "K"), "v");

    qputenv("QUILLON_CONFIG", QDir(carpeta).filePath("elsewhere").toUtf8());
    EXPECT_EQ(LeerIni("de000da.ini", "s", "K", "absent"), "absent");
    qunsetenv("QUILLON_CONFIG");
}

TEST(Ini, WriterReplacesInPlaceAndKeepsTheRest) {
    QTemporaryDir dir;
    const QString ruta = QDir(dir.path()).filePath("DE000da.INI");
    escribirBytes(ruta, kIni);

    // Through another spelling of the same file, section and key.
    EscribirIni(QDir(dir.path()).filePath("de000da.ini"), "PC-01|juan BASEDEDATOS", "dbname",
                QString::fromUtf8("Señal"));
    EscribirIni(ruta, "Otra", "Nueva", "2");
    EscribirIni(ruta, "Tercera", "Clave", "3");

    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"DE000da.INI"});
    const QByteArray esperado =
        "; connection per workstation\r\n"
        "[PC-01|JUAN BaseDeDatos]\r\n"
        "Servidor = SRV\\SQL2008 \r\n"
        "DbName=Se\xF1"
        "al\r\n"
        "Usuario=\"  entre comillas  \"\r\n"
        "[pc-01|juan basededatos]\r\n"
        "Servidor=second section of the same name is not read\r\n"
        "[Otra]\r\n"
        "FlatToolbars=1\r\n"
        "Nueva=2\r\n"
        "[Tercera]\r\n"
        "Clave=3\r\n";
    EXPECT_EQ(leerBytes(ruta), esperado);
}

TEST(Ini, WriterCreatesFileAndFolderAndReportsFailure) {
    QTemporaryDir dir;
    const QString ruta = QDir(dir.path()).filePath("nueva/carpeta/x.ini");
    EscribirIni(ruta, "S", "K", "v");
    EXPECT_EQ(leerBytes(ruta), QByteArray("[S]\r\nK=v\r\n"));

    // A "folder" that is a file cannot hold the settings file.
    const QString bloqueo = QDir(dir.path()).filePath("archivo");
    escribirBytes(bloqueo, "x");
    EXPECT_THROW(EscribirIni(bloqueo + "/x.ini", "S", "K", "v"), platform::RunError);
}
