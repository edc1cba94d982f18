// Database files that are empty, missing, not databases or damaged: every such
// fault reaches the caller as an error with SQL Server's number that names the
// file, and nothing is ever created in their place.
#include "Fixture.h"

#include "ado/Proveedor.h"
#include "ado/embedded/Embebido.h"
#include "platform/RunError.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/Suma.h"

#include <QFile>
#include <QFileInfo>

namespace prueba {
namespace {

class ArchivosDanados : public ServidorLocal {
  protected:
    QString archivo(const QString& base) const {
        return ado::embedded::raizDatos() + QLatin1Char('/') + servidor + QLatin1Char('/') + base +
               QStringLiteral(".sqlite");
    }

    // The first record of a connect that must fail.
    ado::Error alConectar(const QString& base, const QString& usuario = QStringLiteral("admin"),
                          const QString& clave = QStringLiteral("clave")) {
        try {
            ado::embedded::abrir(servidor, base, usuario, clave);
        } catch (const ado::FalloProveedor& f) {
            return f.records.empty() ? ado::Error{} : f.records.front();
        }
        ADD_FAILURE() << "connected to " << base.toStdString();
        return {};
    }

    static void escribir(const QString& ruta, const QByteArray& datos, qint64 desde = 0) {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        if (desde == 0) {
            f.resize(0);
        }
        f.seek(desde);
        f.write(datos);
    }
};

TEST_F(ArchivosDanados, UnArchivoVacioOAjenoNoSeConvierteEnBase) {
    ado::embedded::crearBase(servidor, QStringLiteral("Vacia"));
    ado::embedded::crearBase(servidor, QStringLiteral("Texto"));
    const QString vacia = archivo(QStringLiteral("Vacia"));
    const QString texto = archivo(QStringLiteral("Texto"));
    escribir(vacia, QByteArray());
    escribir(texto, QByteArray("esto no es una base de datos\n").repeated(200));

    const ado::Error e1 = alConectar(QStringLiteral("Vacia"));
    EXPECT_EQ(e1.NativeError, 5172);
    EXPECT_TRUE(e1.Description.contains(vacia)) << e1.Description.toStdString();
    EXPECT_EQ(QFileInfo(vacia).size(), 0);  // still empty: nothing was created in it

    const ado::Error e2 = alConectar(QStringLiteral("Texto"));
    EXPECT_EQ(e2.NativeError, 5172);
    EXPECT_TRUE(e2.Description.contains(texto)) << e2.Description.toStdString();

    // A file that went away after the server listed it.
    ado::embedded::crearBase(servidor, QStringLiteral("Ida"));
    auto cn2 = ado::embedded::abrir(servidor, QStringLiteral("Ida"), QStringLiteral("admin"),
                                    QStringLiteral("clave"));
    QFile::remove(archivo(QStringLiteral("Ida")));
    EXPECT_EQ(alConectar(QStringLiteral("Ida")).NativeError, 4060);
    EXPECT_FALSE(QFile::exists(archivo(QStringLiteral("Ida"))));
}

TEST_F(ArchivosDanados, UnaPaginaDanadaEsUnErrorQueNombraElArchivo) {
    ok(QStringLiteral("CREATE TABLE T (c int, d nvarchar(200))"));
    for (int i = 0; i < 40; ++i) {
        ok(QStringLiteral("INSERT INTO T VALUES (%1, REPLICATE('x', 200))").arg(i));
    }
    cn.reset();
    const QString ruta = archivo(QStringLiteral("Gestion"));
    QFile::remove(ruta + QStringLiteral("-wal"));
    QFile::remove(ruta + QStringLiteral("-shm"));
    // Scribble over every page after the first.
    escribir(ruta, QByteArray(QFileInfo(ruta).size() - 4096, '\xA5'), 4096);

    try {
        cn = ado::embedded::abrir(servidor, QStringLiteral("Gestion"), QStringLiteral("admin"),
                                  QStringLiteral("clave"));
        cn->ejecutar(QStringLiteral("SELECT COUNT(*) FROM T"), 30);
        ADD_FAILURE() << "a damaged file answered";
    } catch (const ado::FalloProveedor& f) {
        ASSERT_FALSE(f.records.empty());
        const long n = f.records.front().NativeError;
        EXPECT_TRUE(n == 824 || n == 5172) << n;
        EXPECT_TRUE(f.records.front().Description.contains(ruta))
            << f.records.front().Description.toStdString();
    }
}

// The server's master file holds the logins: when it is gone, empty or not a
// database, the operator is told which file, never "Login failed" (which sends
// them after a password) nor a driver to install.
TEST_F(ArchivosDanados, UnMasterIlegibleSeNombraAlConectar) {
    const QString master = archivo(QStringLiteral("master"));
    const QString cadena = QStringLiteral("Provider=SQLOLEDB;Data Source=%1;Initial Catalog=Gestion")
                               .arg(servidor);
    struct Caso {
        const char* nombre;
        QByteArray contenido;  // empty with borrar: the file is removed
        bool borrar;
        long nativo;
    } casos[] = {
        {"vacio", QByteArray(), false, 5172},
        {"texto", QByteArray("no es una base\n").repeated(400), false, 5172},
        {"ausente", QByteArray(), true, 5120},
    };
    cn.reset();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        if (c.borrar) {
            QFile::remove(master);
        } else {
            escribir(master, c.contenido);
        }
        try {
            ado::conectar(cadena, QStringLiteral("admin"), QStringLiteral("clave"));
            ADD_FAILURE() << "connected";
        } catch (const ado::FalloProveedor& f) {
            ASSERT_FALSE(f.records.empty());
            EXPECT_EQ(f.records.front().NativeError, c.nativo);
            EXPECT_TRUE(f.records.front().Description.contains(master))
                << f.records.front().Description.toStdString();
        }
    }
}

// A name that is no local server is said to be none before the driver's words.
TEST_F(ArchivosDanados, UnServidorMalEscritoDiceQueNoEsLocal) {
    const QString errado = servidor + QStringLiteral("X");
    try {
        ado::conectar(QStringLiteral("Provider=SQLOLEDB;Data Source=%1;Initial Catalog=Gestion;"
                                     "Connect Timeout=2")
                          .arg(errado),
                      QStringLiteral("admin"), QStringLiteral("clave"));
        ADD_FAILURE() << "connected";
    } catch (const ado::FalloProveedor& f) {
        ASSERT_FALSE(f.records.empty());
        const QString d = f.records.front().Description;
        EXPECT_TRUE(d.startsWith(QStringLiteral("No hay ningún servidor local llamado '%1'")
                                     .arg(errado)))
            << d.toStdString();
        EXPECT_TRUE(d.contains(servidor)) << "lists the local servers: " << d.toStdString();
    } catch (const platform::RunError& e) {
        ADD_FAILURE() << e.description().toStdString();
    }
}

TEST(FallosDeSqlite, ComoLosDiceSqlServer) {
    struct Caso {
        int codigo;
        const char* mensaje;
        long nativo;
        int severidad;
    } casos[] = {
        {SQLITE_CORRUPT, "database disk image is malformed", 824, 24},
        {SQLITE_NOTADB, "file is not a database", 824, 24},
        {SQLITE_FULL, "database or disk is full", 1105, 17},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensaje);
        const ado::Error e = ado::embedded::traducirFallo(
            ado::embedded::FalloSqlite{c.codigo, QString::fromLatin1(c.mensaje)},
            ado::embedded::ContextoError{QStringLiteral("Gestion"), {}, {}, nullptr});
        EXPECT_EQ(e.NativeError, c.nativo);
        EXPECT_EQ(e.Severidad, c.severidad);
        EXPECT_FALSE(e.Description.contains(QString::fromLatin1(c.mensaje)));
    }
}

// A chain of "+" of any length is one flat call, folded from the left as SQL
// Server's "+" is.
TEST_F(ArchivosDanados, CadenasLargasDeMas) {
    for (int n : {31, 101, 20001}) {
        SCOPED_TRACE(n);
        QStringList terminos;
        for (int i = 0; i < n; ++i) {
            terminos << QStringLiteral("'x'");
        }
        // varchar literals join into a varchar(8000) at most, as on the server.
        EXPECT_EQ(valor(QStringLiteral("SELECT ") + terminos.join(QStringLiteral(" + ")))
                      .toString()
                      .size(),
                  qMin(n, 8000));
        QStringList numeros(n, QStringLiteral("1"));
        EXPECT_EQ(valor(QStringLiteral("SELECT ") + numeros.join(QStringLiteral(" + "))).toInt(),
                  n);
    }
    // Left to right: '1' + '2' joins before 3 adds.
    EXPECT_EQ(valor(QStringLiteral("SELECT '1' + '2' + 3")).toInt(), 15);
    EXPECT_EQ(valor(QStringLiteral("SELECT 1 + (2 + 3) * 2 + LEN('ab' + 'c')")).toInt(), 14);
    EXPECT_TRUE(valor(QStringLiteral("SELECT 'a' + NULL + 'b'")).isNull());
    EXPECT_TRUE(falla(QStringLiteral("SELECT 1 + 2 + 'a'"))
                    .Description.startsWith(QStringLiteral("Conversion failed")));
}

}  // namespace
}  // namespace prueba
