#include "app/MascaraConsultas.h"

#include "platform/RunError.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// Root reads any file whatever its permissions, and CI runs as root: then the
// check runs in a child process that has become an ordinary user ("nobody").
TEST(ExisteArchivo, AFileLockedAgainstReading) {
    // Under /tmp itself: the tests' own temporary root is closed to other users,
    // and the child must reach the file to be refused by its permissions alone.
    QTemporaryDir dir(QStringLiteral("/tmp/quillon-cerrado-XXXXXX"));
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner | QFileDevice::ExeOther));
    const QString archivo = dir.path() + "/cerrado.txt";
    QFile(archivo).open(QIODevice::WriteOnly);
    constexpr uid_t kNadie = 65534;
    if (geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(archivo).constData(), kNadie, kNadie), 0);
    }
    ASSERT_TRUE(QFile::setPermissions(archivo, QFileDevice::WriteOwner));
    if (geteuid() != 0) {
        EXPECT_FALSE(app::ExisteArchivo(archivo));
        return;
    }
    const pid_t hijo = ::fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
        if (::setgid(kNadie) != 0 || ::setuid(kNadie) != 0) {
            ::_exit(2);
        }
        ::_exit(app::ExisteArchivo(archivo) ? 1 : 0);
    }
    int estado = 0;
    ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
    ASSERT_TRUE(WIFEXITED(estado));
    EXPECT_EQ(WEXITSTATUS(estado), 0) << "1: a file its owner cannot read was taken as there; "
                                         "2: could not become an ordinary user";
}

// The condition field is appended after " WHERE ": anything that would make it
// more than one search condition is refused before it reaches the server.
TEST(MascaraConsultas, AConditionIsOneSearchConditionOnly) {
    struct Caso {
        const char* condicion;
        bool valida;
    } casos[] = {
        {"", true},
        {"Zona = 'N'", true},
        {"Nombre LIKE 'a;b--c/*d'", true},
        {"Codigo IN (SELECT Codigo FROM MA_CUENTASADIC WHERE DiasPago > 30)", true},
        {"[Set] = 1 AND \"Order\" = 2", true},
        {"O'Brien = 1", false},
        {"1=1; DROP TABLE MA_VEHICULOS; --", false},
        {"1=1 DROP TABLE MA_VEHICULOS", false},
        {"1=1 EXEC('DROP TABLE x')", false},
        {"Activo = 1 -- lo demas no cuenta", false},
        {"Activo = 1 /* comentario */", false},
        {"(Activo = 1", false},
        {"Activo = 1) OR (1 = 1", false},
        {"1=1 UNION SELECT Nombre, Hash FROM qx_logins", false},
        {"1=1 ORDER BY 2", false},
        {"x IN (SELECT a INTO #t FROM b)", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.condicion);
        EXPECT_EQ(app::MotivoCondicionInvalida(QString::fromUtf8(c.condicion)).isEmpty(),
                  c.valida);
    }
}

// The file holds SQL: it is created owner-only, and a file that another user
// could change (group or others may write it, it is a link) is refused.
TEST(MascaraConsultas, AFileOthersCouldWriteIsRefused) {
    QTemporaryDir dir;
    const QString ruta = dir.path() + "/consultas.qxd";
    app::CrearMascaraConsultas(ruta);
    EXPECT_EQ(QFile::permissions(ruta),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser);

    // A file of an earlier version (0644) is still read.
    ASSERT_EQ(chmod(ruta.toLocal8Bit().constData(), 0644), 0);
    EXPECT_EQ(app::LeerMascaras(ruta).size(), 11u);

    for (mode_t modo : {0664, 0646}) {
        ASSERT_EQ(chmod(ruta.toLocal8Bit().constData(), modo), 0);
        try {
            app::LeerMascaras(ruta);
            ADD_FAILURE() << "read a file with mode " << std::oct << modo;
        } catch (const platform::RunError& e) {
            EXPECT_TRUE(e.description().contains("puede ser modificado por otros usuarios"))
                << e.description().toStdString();
        }
        EXPECT_THROW(app::CrearMascaraConsultas(ruta), platform::RunError);
    }
    ASSERT_EQ(chmod(ruta.toLocal8Bit().constData(), 0600), 0);
    const QString enlace = dir.path() + "/enlace.qxd";
    ASSERT_TRUE(QFile::link(ruta, enlace));
    EXPECT_THROW(app::LeerMascaras(enlace), platform::RunError);
    EXPECT_THROW(app::CrearMascaraConsultas(enlace), platform::RunError);
    EXPECT_EQ(QFileInfo(ruta).size(), 13222);  // nothing written through the link
}
