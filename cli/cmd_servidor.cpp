// quillon servidor: the local embedded servers reached over TDS, SQL Server's
// wire protocol, so that SQL Server's own tools and drivers on this machine
// (sqlcmd, tsql, ODBC, JDBC, Node) can use them.
#include "ado/tds/TdsServidor.h"
#include "cli/Comandos.h"

#include <QDateTime>
#include <csignal>
#include <cstdio>
#include <mutex>

namespace cli {

namespace {

void registrarLinea(const QString& linea) {
    static std::mutex m;
    std::lock_guard<std::mutex> lock(m);
    imprimirError(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) +
                  linea);
}

struct Opciones {
    int puerto = -1;
    std::string escuchar;
    std::string servidor;
    bool sinCifrado = false;
};

int servir(const Opciones& op) {
    ado::tds::ConfiguracionTds config = ado::tds::leerConfiguracion();
    if (op.puerto >= 0) {
        config.puerto = op.puerto;
    }
    if (!op.escuchar.empty()) {
        config.direccion = q(op.escuchar);
    }
    if (!op.servidor.empty()) {
        config.servidor = q(op.servidor);
    }
    config.sinCifrado = op.sinCifrado;
    config.registro = registrarLinea;
    // Stop on SIGINT/SIGTERM: blocked here, every thread started afterwards
    // inherits the mask and only this one waits for them.
    sigset_t senales;
    sigemptyset(&senales);
    sigaddset(&senales, SIGINT);
    sigaddset(&senales, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &senales, nullptr);
    ado::tds::ServidorTds endpoint(config);
    endpoint.iniciar();
    const bool bucle = ado::tds::esBucleLocal(config.direccion);
    const QString cifrado = endpoint.exigeCifrado() ? QStringLiteral("TLS obligatorio")
                            : bucle ? QStringLiteral("sin cifrado salvo que el cliente lo pida: "
                                                     "solo esta maquina")
                                    : QStringLiteral("SIN CIFRADO: inicios de sesion y datos "
                                                     "viajan en claro por la red");
    imprimir(QStringLiteral("Escuchando en %1, puerto %2 (TDS 7.4, %3)")
                 .arg(config.direccion)
                 .arg(endpoint.puerto())
                 .arg(cifrado));
    std::fflush(stdout);
    int senal = 0;
    sigwait(&senales, &senal);
    registrarLinea(QStringLiteral("deteniendo el servidor"));
    endpoint.parar();
    return 0;
}

}  // namespace

void registrarServidor(CLI::App& app) {
    static Opciones op;
    CLI::App* sub = app.add_subcommand(
        "servidor",
        "Sirve los servidores locales por TDS (el protocolo de SQL Server) para las "
        "herramientas y los controladores de SQL Server de esta maquina");
    sub->add_option("--puerto", op.puerto, "Puerto TCP (por defecto 1433, o Puerto de [Servidor])")
        ->check(CLI::Range(0, 65535));
    sub->add_option("--escuchar", op.escuchar,
                    "Direccion en la que escuchar (por defecto 127.0.0.1, solo esta maquina; "
                    "otra exige Certificado y ClavePrivada en [Servidor])");
    sub->add_flag("--sin-cifrado", op.sinCifrado,
                  "Escuchar fuera de esta maquina sin certificado (inicios de sesion y datos "
                  "sin cifrar por la red)");
    sub->add_option("--servidor", op.servidor,
                    "Servidor local servido (por defecto el que nombre el cliente, o el unico "
                    "que haya)");
    sub->callback([] { estadoSalida() = servir(op); });
}

}  // namespace cli
