#include "app/MascaraConsultas.h"

#include "platform/RunError.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray leerBytes(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray relleno(const QByteArray& texto, int largo) {
    return texto + QByteArray(largo - texto.size(), ' ');
}

}  // namespace

TEST(MascaraConsultas, CreatesElevenFixedRecords) {
    QTemporaryDir dir;
    const QString ruta = dir.path() + "/consultas.qxd";
    app::CrearMascaraConsultas(ruta);

    const QByteArray bytes = leerBytes(ruta);
    ASSERT_EQ(bytes.size(), 13222);
    const QByteArray cuarto = relleno("CONTACTOS", 100) + relleno("MA_CONTACTOS", 100) +
                              relleno("|Nombre_y_Apellido|Domicilio|Localidad|Telefono|", 500) +
                              QByteArray(500, ' ') + "\r\n";
    EXPECT_EQ(bytes.mid(3 * 1202, 1202), cuarto);
    // Readable as text too: every record is one line of 1200 characters.
    EXPECT_EQ(bytes.count("\r\n"), 11);
}

TEST(MascaraConsultas, AppendsAfterTheLastCompleteRecord) {
    QTemporaryDir dir;
    const QString ruta = dir.path() + "/consultas.qxd";
    app::CrearMascaraConsultas(ruta);
    app::CrearMascaraConsultas(ruta);
    EXPECT_EQ(leerBytes(ruta).size(), 2 * 13222);

    // A partial record at the end is overwritten, never followed.
    QFile f(ruta);
    ASSERT_TRUE(f.resize(2 * 1202 + 700));
    app::CrearMascaraConsultas(ruta);
    const QByteArray bytes = leerBytes(ruta);
    EXPECT_EQ(bytes.size(), 13 * 1202);
    EXPECT_EQ(bytes.mid(2 * 1202, 9), "ARTICULOS");
}

TEST(MascaraConsultas, ReaderStopsAtTheLastCompleteRecord) {
    QTemporaryDir dir;
    const QString ruta = dir.path() + "/consultas.qxd";
    app::CrearMascaraConsultas(ruta);
    QFile f(ruta);
    ASSERT_TRUE(f.resize(4 * 1202 + 1201));  // the fifth record lacks its last byte

    const auto mascaras = app::LeerMascaras(ruta);
    ASSERT_EQ(mascaras.size(), 4u);
    EXPECT_EQ(mascaras[1].fuente.trimmed(), "VT_CLIENTES");
    EXPECT_EQ(mascaras[1].columnas.trimmed(), "|RAZON_SOCIAL|CODIGO|CONTACTO|");
    EXPECT_EQ(mascaras[1].condicion.size(), 500);

    const auto contactos = app::BuscarMascara(ruta, "  ma_contactos ");
    ASSERT_TRUE(contactos.has_value());
    EXPECT_EQ(contactos->titulo.trimmed(), "CONTACTOS");
    EXPECT_FALSE(app::BuscarMascara(ruta, "V_TA_VENDEDORES").has_value());  // in the cut record
    EXPECT_FALSE(app::BuscarMascara(dir.path() + "/none.qxd", "MA_CONTACTOS").has_value());
}

TEST(MascaraConsultas, CreatingWhereNoFileCanBeIsAnError) {
    QTemporaryDir dir;
    EXPECT_THROW(app::CrearMascaraConsultas(dir.path()), platform::RunError);
    EXPECT_THROW(app::CrearMascaraConsultas(dir.path() + "/no/such/folder/c.qxd"),
                 platform::RunError);
}

TEST(ExisteArchivo, OnlyAFileThatCanBeReadCounts) {
    QTemporaryDir dir;
    const QString archivo = dir.path() + "/con blanco.txt";
    QFile(archivo).open(QIODevice::WriteOnly);
    const QString fifo = dir.path() + "/tuberia";
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);

    struct Caso {
        const char* nombre;
        QString ruta;
        bool existe;
    };
    const Caso casos[] = {
        {"plain", archivo, true},
        {"quoted", "\"" + archivo + "\"", true},
        {"missing", dir.path() + "/otro.txt", false},
        {"folder", dir.path(), false},
        {"quoted folder", "\"" + dir.path() + "\"", false},
        {"parent is a file", archivo + "/x", false},
        {"pipe (would block)", fifo, false},
        {"empty", "", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(app::ExisteArchivo(c.ruta), c.existe);
    }
}

TEST(ExisteArchivo, AFileLockedAgainstReading) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "running as root: file permissions do not stop root from reading";
    }
    QTemporaryDir dir;
    const QString archivo = dir.path() + "/cerrado.txt";
    QFile(archivo).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::setPermissions(archivo, QFileDevice::WriteOwner));
    EXPECT_FALSE(app::ExisteArchivo(archivo));
}
