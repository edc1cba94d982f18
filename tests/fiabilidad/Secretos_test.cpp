// A known password taken through the program's main paths (start-up, failing
// connections, a script's errors, a failing transactional batch, the registry
// of connections, the TDS endpoint's failed logins) appears afterwards in no
// message, log line, error file, AUX_ERR row, standard output or error,
// temporary or settings file: only the registry holds it, and scrambled.
#include "access/RegistroBases.h"
#include "app/Inicio.h"
#include "app/LoteTransaccional.h"
#include "platform/Utilidades.h"
#include "scripts/Ejecutar.h"
#include "tests/db/ServidorFamilia.h"
#include "tests/support/TestEnv.h"
#include "ado/Recordset.h"
#include "ado/odbc/AjustesOdbc.h"
#include "platform/Ini.h"
#include "ado/tds/TdsServidor.h"
#include "ui/OperadorGuionado.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QMutex>
#include <QTemporaryFile>
#include <unistd.h>

namespace {

const QString kSecreto = QStringLiteral("Secreto.Conocido.9431");
const QString kEspia = QStringLiteral("espia");

// Standard output and error go to a file while it lives, so what the program
// writes there can be searched.
class Captura {
  public:
    Captura() {
        archivo_.open();
        std::fflush(stdout);
        std::fflush(stderr);
        for (int fd : {1, 2}) {
            antes_[fd - 1] = ::dup(fd);
            ::dup2(archivo_.handle(), fd);
        }
    }
    ~Captura() { terminar(); }
    QByteArray terminar() {
        if (antes_[0] >= 0) {
            std::fflush(stdout);
            std::fflush(stderr);
            for (int fd : {1, 2}) {
                ::dup2(antes_[fd - 1], fd);
                ::close(antes_[fd - 1]);
                antes_[fd - 1] = -1;
            }
        }
        QFile f(archivo_.fileName());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

  private:
    QTemporaryFile archivo_;
    int antes_[2] = {-1, -1};
};

// The forms the password could be stored in without being scrambled.
bool contiene(const QByteArray& datos) {
    const QByteArray utf16(reinterpret_cast<const char*>(kSecreto.utf16()), kSecreto.size() * 2);
    return datos.contains(kSecreto.toUtf8()) || datos.contains(utf16);
}

// Every file under the test's private root (home, settings, data, temporary
// folders, the servers) that holds the password in clear.
QStringList archivosConSecreto() {
    QStringList con;
    const QString raiz = QFileInfo(testenv::home()).absolutePath();
    QDirIterator it(raiz, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && contiene(f.readAll())) {
            con << f.fileName();
        }
    }
    return con;
}

// Every AUX_ERR row, every column, as text.
QString filasAuxErr() {
    ado::Connection cn;
    cn.Open(prueba::cadena(prueba::kBase));
    auto rs = cn.Execute(QStringLiteral("SELECT * FROM AUX_ERR"));
    QStringList filas;
    while (rs->State() == ado::adStateOpen && !rs->EOF_()) {
        for (int i = 0; i < rs->fields().Count(); ++i) {
            filas << rs->fields().Item(i).Value().toString();
        }
        rs->MoveNext();
    }
    cn.Close();
    return filas.join('|');
}

class Secretos : public ::testing::Test {
  protected:
    void SetUp() override {
        prueba::prepararServidor();
        ado::embedded::crearLogin(prueba::kServidor, kEspia, kSecreto, true);
        operador.aceptarAvisos(true);
    }

    void TearDown() override { prueba::reiniciarEstado(); }

    QString mostrado() const {
        QStringList t;
        for (const auto& m : operador.mostrados()) {
            t << m.prompt << m.title;
        }
        return t.join('\n') + operador.preguntas().join('\n');
    }

    ui::OperadorGuionado operador;
    ui::OperadorEnUso enUso{operador};
};

}  // namespace

TEST_F(Secretos, TheKnownPasswordIsNowhereButScrambledInTheRegistry) {
    QMutex mutex;
    QStringList registroTds;
    Captura captura;
    {
        // Start-up with a password that fails, the operator declining to retry,
        // then with a server that does not exist, then the right one.
        operador.respuestaPorDefecto(ui::kNo);
        EXPECT_FALSE(app::InicioSistema(false, prueba::lanzamiento(QStringLiteral("nadie"), kSecreto),
                                        QString(), ado::adUseClient));
        EXPECT_FALSE(app::InicioSistema(
            false, ado::textoLanzamiento({"NOEXISTE", prueba::kBase, kEspia, kSecreto}), QString(),
            ado::adUseClient));
        prueba::reiniciarEstado();
        ASSERT_TRUE(app::InicioSistema(false, prueba::lanzamiento(kEspia, kSecreto), QString(),
                                       ado::adUseClient));

        // A script whose statements fail, and one that names the password.
        const QString guion = QDir(testenv::temp()).filePath(QStringLiteral("malo.sql"));
        QFile f(guion);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("SELECT * FROM NoExiste\r\nGO\r\nSELECT 1/0\r\nGO\r\n");
        f.close();
        bool permitir = false;
        scripts::OpcionesEjecutar sinVentana;
        sinVentana.abrirDocumento = [](const QString&) {};
        const auto r = scripts::Ejecutar(guion, nullptr, QString(), permitir, false, sinVentana);
        EXPECT_TRUE(r.erroresRegistrados);

        // A transactional batch that fails: rolled back, recorded in AUX_ERR.
        bool hayError = false;
        long nativo = 0;
        QString script, textoError;
        app::GActualizarDatoScript({QStringLiteral("INSERT INTO NoExiste VALUES (1)")}, hayError,
                                   nativo, false, false, script, textoError, true);
        EXPECT_TRUE(hayError);
        EXPECT_FALSE(textoError.contains(kSecreto));

        // The registry of connections.
        qputenv("QUILLON_BASES",
                QFile::encodeName(QDir(testenv::temp()).filePath(QStringLiteral("BASES.TXT"))));
        acceso::RegistrarBase(QStringLiteral("Mia"), prueba::kBase, kEspia, kSecreto,
                              prueba::kServidor);
        const auto leida = acceso::RegistroBases().buscar(QStringLiteral("Mia"));
        ASSERT_TRUE(leida.has_value());
        EXPECT_EQ(leida->password, kSecreto);

        // The endpoint's failed logins: a wrong password, and the known one for
        // a login that does not exist.
        ado::tds::ConfiguracionTds c;
        c.puerto = 0;
        c.servidor = prueba::kServidor;
        c.registro = [&](const QString& l) {
            QMutexLocker lock(&mutex);
            registroTds << l;
        };
        // Reached as the family reaches SQL Server: ODBC, FreeTDS, no encryption on loopback.
        for (const auto& [clave, valor] :
             {std::pair{ado::odbc::kClaveDriverSqlServer, "FreeTDS"},
              std::pair{ado::odbc::kClaveEncrypt, "no"}}) {
            platform::EscribirIni(QString::fromLatin1(ado::odbc::kArchivoAjustes),
                                  QString::fromLatin1(ado::odbc::kSeccionAjustes),
                                  QString::fromLatin1(clave), QString::fromLatin1(valor));
        }
        ado::tds::ServidorTds endpoint(c);
        endpoint.iniciar();
        for (const auto& [usuario, clave] :
             {std::pair{kEspia, QStringLiteral("otra")}, std::pair{QStringLiteral("nadie"), kSecreto}}) {
            ado::Connection cn;
            EXPECT_ANY_THROW(cn.Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=127.0.0.1,%1;"
                                                    "Database =%2;UId=%3;Pwd=%4;")
                                         .arg(endpoint.puerto())
                                         .arg(prueba::kBase, usuario, clave)));
        }
        endpoint.parar();
    }
    const QByteArray salida = captura.terminar();
    EXPECT_FALSE(contiene(salida)) << "standard output or error";
    EXPECT_FALSE(mostrado().contains(kSecreto)) << mostrado().toStdString();
    {
        QMutexLocker lock(&mutex);
        EXPECT_EQ(registroTds.join('\n').count(QStringLiteral("rechazado")), 2)
            << registroTds.join('\n').toStdString();
        EXPECT_FALSE(registroTds.join('\n').contains(kSecreto)) << registroTds.join('\n').toStdString();
    }
    const QString auxErr = filasAuxErr();
    EXPECT_FALSE(auxErr.isEmpty());
    EXPECT_FALSE(auxErr.contains(kSecreto)) << auxErr.toStdString();
    EXPECT_EQ(archivosConSecreto(), QStringList());
    // The registry holds it, scrambled.
    QFile bases(QDir(testenv::temp()).filePath(QStringLiteral("BASES.TXT")));
    ASSERT_TRUE(bases.open(QIODevice::ReadOnly));
    EXPECT_TRUE(bases.readAll().contains(platform::Codificar(kSecreto).toLatin1()));
}
