#pragma once

// How the endpoint listens and which local server it serves. Read from the
// settings file "DE000da.INI", section [Servidor]:
//
//   Puerto     TCP port (default 1433).
//   Escuchar      address to listen on (default 127.0.0.1). Any other address
//                 needs a certificate: there every client must use TLS.
//   Certificado   PEM certificate (with its chain) for TLS.
//   ClavePrivada  its PEM private key, readable by its owner only.
//   Servidor      the local server served; empty: the one the client names, or
//                 the only local server there is.
#include <QString>
#include <functional>

namespace ado::tds {

inline constexpr const char* kSeccionServidor = "Servidor";

struct ConfiguracionTds {
    QString direccion = QStringLiteral("127.0.0.1");
    int puerto = 1433;  // 0: any free port (tests)
    QString servidor;
    QString certificado;
    QString clavePrivada;
    // Every client must use TLS (always so off loopback).
    bool exigirCifrado = false;
    // Listen off loopback without a certificate: only when told so explicitly,
    // since logins and data then cross the network in clear.
    bool sinCifrado = false;
    // Where session events go (connections, logins, refusals); never a password.
    std::function<void(const QString&)> registro;
};

// The settings file's values over the defaults.
ConfiguracionTds leerConfiguracion();

// The local server for a client that named `pedido` (empty when none fits).
QString elegirServidor(const ConfiguracionTds& config, const QString& pedido);

}  // namespace ado::tds
