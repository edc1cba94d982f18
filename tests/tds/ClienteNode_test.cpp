// Node's "mssql" package (tedious underneath), a client nobody here wrote,
// against the endpoint: login, a batch with a PRINT, an error and two result
// sets, a parameterised query with a hostile value, transactions and a cancel;
// in clear and through TLS.
// tools/install-deps.sh installs the package (pinned by tests/tds/node/).
#include "tests/tds/Endpoint.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

class ClienteNode : public prueba::Endpoint {
  protected:
    void conversar(bool cifrar);
};

TEST_F(ClienteNode, MssqlHablaConElServidor) {
    conversar(false);
}

TEST_F(ClienteNode, MssqlHablaConElServidorPorTls) {
    const QTemporaryDir dir;
    const QString cert = dir.filePath(QStringLiteral("cert.pem"));
    const QString clave = dir.filePath(QStringLiteral("clave.pem"));
    ASSERT_TRUE(instalado(QStringLiteral("openssl")));
    correr(QStringLiteral("openssl"),
           {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
            QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), clave,
            QStringLiteral("-out"), cert, QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
            QStringLiteral("-days"), QStringLiteral("2")},
           QString());
    QFile::setPermissions(clave, QFile::ReadOwner | QFile::WriteOwner);
    endpoint.reset();
    configuracion.certificado = cert;
    configuracion.clavePrivada = clave;
    configuracion.exigirCifrado = true;
    arrancar(0);
    conversar(true);
    const QString visto = registroCon(QStringLiteral("todo cifrado con TLS"));
    EXPECT_TRUE(visto.contains(QStringLiteral("todo cifrado con TLS"))) << visto.toStdString();
}

void ClienteNode::conversar(bool cifrar) {
    const QString modulos = QStringLiteral(QUILLON_NODE_DIR "/node_modules");
    ASSERT_TRUE(instalado(QStringLiteral("node"))) << "node (package nodejs) is not installed";
    ASSERT_TRUE(QFile::exists(modulos + QStringLiteral("/mssql/package.json")))
        << "Node's mssql package is not in " << modulos.toStdString()
        << ": run tools/install-deps.sh";
    {
        auto cn = ado::embedded::abrir(servidor, QStringLiteral("Gestion"), QStringLiteral("admin"),
                                       QStringLiteral("clave"));
        cn->ejecutar(QStringLiteral("CREATE TABLE Movimientos (id int)"), 30);
        cn->ejecutar(QStringLiteral("CREATE TABLE T (id int)"), 30);
        cn->ejecutar(QStringLiteral("CREATE TABLE Fechas (t time(3), d2 datetime2(2), "
                                    "o datetimeoffset(4))"),
                     30);
        cn->ejecutar(QStringLiteral("INSERT INTO Fechas VALUES ('10:11:12.345', "
                                    "'2024-01-02 03:04:05.12', '2024-01-02 03:04:05.1230 +02:00')"),
                     30);
        QStringList filas;
        for (int i = 1; i <= 300; ++i) {
            filas << QStringLiteral("(%1)").arg(i);
        }
        cn->ejecutar(QStringLiteral("INSERT INTO T VALUES ") + filas.join(QLatin1Char(',')), 30);
    }
    QProcess node;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NODE_PATH"), modulos);
    env.insert(QStringLiteral("PUERTO"), QString::number(puerto));
    env.insert(QStringLiteral("CLAVE"), QStringLiteral("clave"));
    env.insert(QStringLiteral("CIFRAR"), cifrar ? QStringLiteral("1") : QStringLiteral("0"));
    node.setProcessEnvironment(env);
    node.start(QStringLiteral("node"), {QStringLiteral(QUILLON_FUENTES "/tests/tds/node/cliente.js")});
    ASSERT_TRUE(node.waitForFinished(120000));
    const QByteArray salida = node.readAllStandardOutput();
    const std::string texto = salida.toStdString();
    ASSERT_EQ(node.exitCode(), 0) << texto << node.readAllStandardError().toStdString();
    const QJsonObject r = QJsonDocument::fromJson(salida.trimmed().split('\n').last()).object();

    // The batch: its PRINT, both result sets; then a batch that fails after a result.
    const QJsonArray mensajes = r[QStringLiteral("mensajes")].toArray();
    ASSERT_FALSE(mensajes.isEmpty()) << texto;
    EXPECT_EQ(mensajes.last().toObject()[QStringLiteral("texto")].toString(), QStringLiteral("hola"));
    EXPECT_EQ(r[QStringLiteral("conjuntos")].toInt(), 2) << texto;
    EXPECT_EQ(r[QStringLiteral("a")].toInt(), 1) << texto;
    EXPECT_EQ(r[QStringLiteral("b")].toString(), QStringLiteral("Peña")) << texto;
    const QJsonObject error = r[QStringLiteral("error")].toObject();
    EXPECT_EQ(error[QStringLiteral("numero")].toInt(), 208) << texto;
    EXPECT_EQ(error[QStringLiteral("clase")].toInt(), 16);
    // Parameters travel as values: the hostile one is only text.
    const QJsonObject p = r[QStringLiteral("parametros")].toObject();
    EXPECT_EQ(p[QStringLiteral("id")].toInt(), 7) << texto;
    EXPECT_EQ(p[QStringLiteral("nombre")].toString(),
              QStringLiteral("O'Brien'); DROP TABLE Movimientos; --"));
    // The rolled-back insert is gone, the committed one stays.
    EXPECT_EQ(r[QStringLiteral("movimientos")].toArray(), QJsonArray({2})) << texto;
    // The newer date and time types travel as themselves, with their scale.
    struct Fecha {
        const char* columna;
        const char* tipo;
        int escala;
        const char* valor;  // as the client reads it (UTC)
    };
    for (const Fecha& f : {Fecha{"t", "time", 3, "1970-01-01T10:11:12.345Z"},
                           Fecha{"d2", "datetime2", 2, "2024-01-02T03:04:05.120Z"},
                           Fecha{"o", "datetimeoffset", 4, "2024-01-02T01:04:05.123Z"}}) {
        const QJsonObject c =
            r[QStringLiteral("fechas")].toObject()[QString::fromLatin1(f.columna)].toObject();
        EXPECT_EQ(c[QStringLiteral("tipo")].toString(), QString::fromLatin1(f.tipo)) << texto;
        EXPECT_EQ(c[QStringLiteral("escala")].toInt(), f.escala) << f.columna;
        EXPECT_EQ(c[QStringLiteral("valor")].toString(), QString::fromLatin1(f.valor)) << f.columna;
    }
    EXPECT_EQ(r[QStringLiteral("cancelada")].toString(), QStringLiteral("ECANCEL")) << texto;
    EXPECT_EQ(r[QStringLiteral("despues")].toInt(), 5) << texto;
}

}  // namespace
