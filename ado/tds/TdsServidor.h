#pragma once

// The TDS endpoint: listens on a TCP address and serves each client on a thread
// of its own, until stopped.
#include "ado/tds/TdsConfiguracion.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace ado::tds {

class ContextoTls;
class SesionTds;

class ServidorTds {
  public:
    explicit ServidorTds(ConfiguracionTds config);
    ~ServidorTds();  // stops
    ServidorTds(const ServidorTds&) = delete;
    ServidorTds& operator=(const ServidorTds&) = delete;

    // Binds and starts accepting on a thread of its own. Throws
    // platform::RunError when the address is refused (in use, off loopback
    // without a certificate...) or the certificate cannot be used.
    void iniciar();
    // The port listened on (the one chosen when the configuration said 0).
    int puerto() const { return puerto_; }
    // Whether every client must use TLS (decided by iniciar()).
    bool exigeCifrado() const { return config_.exigirCifrado; }
    // Stops listening, cuts every session and waits for their threads.
    void parar();

  private:
    struct Cliente {
        std::shared_ptr<SesionTds> sesion;
        std::thread hilo;
        std::shared_ptr<std::atomic<bool>> terminado;
    };
    // Loads the certificate and decides whether TLS is required here.
    void prepararCifrado(bool bucleLocal);
    void aceptar();
    void recoger(bool todos);

    ConfiguracionTds config_;
    std::shared_ptr<const ContextoTls> contextoTls_;
    int escucha_ = -1;
    int puerto_ = 0;
    std::atomic<bool> parando_{false};
    std::thread aceptador_;
    std::mutex mutex_;
    std::list<Cliente> clientes_;
    std::uint16_t siguienteSpid_ = 51;
};

// Whether `direccion` names this machine only (127.0.0.0/8, ::1, "localhost").
bool esBucleLocal(const QString& direccion);

}  // namespace ado::tds
