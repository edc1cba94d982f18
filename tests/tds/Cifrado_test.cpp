// TLS on the endpoint: FreeTDS's tsql, configured by a freetds.conf written
// here, against a self-signed certificate made for the test; the rules about
// where the endpoint may listen without one.
#include "tests/tds/Endpoint.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using prueba::Endpoint;

class Cifrado : public Endpoint {
  public:
    // One certificate for the whole program: making a key takes a while.
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir();
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("openssl"),
                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                 QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                 clave(), QStringLiteral("-out"), certificado(), QStringLiteral("-subj"),
                 QStringLiteral("/CN=localhost"), QStringLiteral("-days"), QStringLiteral("2")});
        p.waitForFinished(60000);
        QFile::setPermissions(clave(), QFile::ReadOwner | QFile::WriteOwner);
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    static QString certificado() { return dir_->filePath(QStringLiteral("cert.pem")); }
    static QString clave() { return dir_->filePath(QStringLiteral("clave.pem")); }

  protected:
    void SetUp() override {
        ASSERT_TRUE(instalado(QStringLiteral("openssl"))) << "openssl is not installed";
        ASSERT_TRUE(QFile::exists(certificado())) << "openssl did not make the certificate";
        Endpoint::SetUp();
    }

    // Restarts the endpoint with the certificate, requiring TLS or not.
    void conCertificado(bool exigir) {
        endpoint.reset();
        configuracion.certificado = certificado();
        configuracion.clavePrivada = clave();
        configuracion.exigirCifrado = exigir;
        arrancar(0);
    }

    // tsql through a freetds.conf entry with `encryption = <modo>`.
    QString tsql(const QString& modo, const QString& lote, int* codigo) {
        const QString conf = dir_->filePath(QStringLiteral("freetds-%1.conf").arg(puerto));
        QFile f(conf);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(QStringLiteral("[quillon]\n\thost = 127.0.0.1\n\tport = %1\n\ttds version = 7.4\n"
                               "\tencryption = %2\n")
                    .arg(puerto)
                    .arg(modo)
                    .toUtf8());
        f.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FREETDSCONF"), conf);
        return correr(QStringLiteral("tsql"),
                      {QStringLiteral("-S"), QStringLiteral("quillon"), QStringLiteral("-U"),
                       QStringLiteral("admin"), QStringLiteral("-P"), QStringLiteral("clave"),
                       QStringLiteral("-D"), QStringLiteral("Gestion"), QStringLiteral("-o"),
                       QStringLiteral("q")},
                      lote + QStringLiteral("\ngo\nexit\n"), codigo, env);
    }

    static QTemporaryDir* dir_;
};

QTemporaryDir* Cifrado::dir_ = nullptr;

TEST_F(Cifrado, TsqlNegociaElCifradoComoSqlServer) {
    if (!instalado(QStringLiteral("tsql"))) {
        GTEST_SKIP() << "tsql (package freetds-bin) is not installed";
    }
    struct Caso {
        const char* modo;  // FreeTDS's encryption setting
        bool exigido;      // the endpoint requires TLS
        bool conecta;
        const char* registro;
    };
    const Caso casos[] = {
        {"require", true, true, "todo cifrado con TLS (TLSv1.2"},
        {"request", true, true, "todo cifrado con TLS (TLSv1.2"},
        {"request", false, true, "solo el inicio de sesion cifrado con TLS"},
        {"off", false, true, "sesion de 'admin'"},
        {"off", true, false, "no admite cifrado y este servidor lo exige"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.modo) + (c.exigido ? ", required" : ", offered"));
        conCertificado(c.exigido);
        int codigo = -1;
        // Big enough to cross many packets and TLS records both ways.
        const QString salida = tsql(QString::fromLatin1(c.modo),
                                    QStringLiteral("SELECT N'Peña' AS n, REPLICATE(CAST('x' AS "
                                                   "varchar(max)), 20000) AS r"),
                                    &codigo);
        EXPECT_EQ(salida.contains(QStringLiteral("Peña")), c.conecta) << salida.toStdString();
        EXPECT_EQ(salida.contains(QString(20000, QLatin1Char('x'))), c.conecta);
        const QString visto = registroCon(QString::fromLatin1(c.registro));
        EXPECT_TRUE(visto.contains(QString::fromLatin1(c.registro))) << visto.toStdString();
        QMutexLocker lock(&mutex);
        registro.clear();
    }
}

TEST_F(Cifrado, DondeEscucharYConQueCertificado) {
    QFile::copy(clave(), dir_->filePath(QStringLiteral("abierta.pem")));
    QFile::setPermissions(dir_->filePath(QStringLiteral("abierta.pem")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    QFile::link(clave(), dir_->filePath(QStringLiteral("enlace.pem")));
    QFile::copy(certificado(), dir_->filePath(QStringLiteral("ajena.pem")));  // no key at all
    QFile::setPermissions(dir_->filePath(QStringLiteral("ajena.pem")),
                          QFile::ReadOwner | QFile::WriteOwner);
    struct Caso {
        const char* direccion;
        const char* certificado;  // "": none
        const char* clave;
        bool exigir;
        bool sinCifrado;
        const char* error;  // "": it listens
        bool exigeCifrado;
    };
    const Caso casos[] = {
        {"0.0.0.0", "", "", false, false, "hace falta un certificado", false},
        {"0.0.0.0", "", "", false, true, "", false},
        {"0.0.0.0", "cert.pem", "clave.pem", false, false, "", true},
        {"127.0.0.1", "cert.pem", "clave.pem", false, false, "", false},
        {"127.0.0.1", "", "", true, false, "no hay certificado", false},
        {"equipo.ejemplo", "", "", false, true, "no es una direccion IP", false},
        {"127.0.0.1", "cert.pem", "abierta.pem", false, false, "chmod 600", false},
        {"127.0.0.1", "cert.pem", "enlace.pem", false, false, "No se puede leer la clave", false},
        {"127.0.0.1", "cert.pem", "ajena.pem", false, false, "no es valida", false},
        {"127.0.0.1", "falta.pem", "clave.pem", false, false, "No se puede usar el certificado",
         false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.direccion) + " " + c.certificado + " " + c.clave);
        ado::tds::ConfiguracionTds config;
        config.direccion = QString::fromLatin1(c.direccion);
        config.puerto = 0;
        config.servidor = servidor;
        if (*c.certificado) {
            config.certificado = dir_->filePath(QString::fromLatin1(c.certificado));
            config.clavePrivada = dir_->filePath(QString::fromLatin1(c.clave));
        }
        config.exigirCifrado = c.exigir;
        config.sinCifrado = c.sinCifrado;
        ado::tds::ServidorTds s(config);
        QString error;
        try {
            s.iniciar();
        } catch (const platform::RunError& e) {
            error = e.description();
        }
        if (*c.error) {
            EXPECT_TRUE(error.contains(QString::fromLatin1(c.error))) << error.toStdString();
        } else {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            EXPECT_GT(s.puerto(), 0);
            EXPECT_EQ(s.exigeCifrado(), c.exigeCifrado);
        }
    }
}

}  // namespace
