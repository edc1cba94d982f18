#pragma once

// One client's socket, spoken in TDS packets: an 8-byte header (type, status,
// big-endian length, SPID, packet number, window) in front of each piece of a
// message; the last piece carries the end-of-message bit.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace ado::tds {

class CapaTls;
class ContextoTls;

// Packet types (the first header byte).
enum TipoPaquete : std::uint8_t {
    kLoteSql = 0x01,
    kRpc = 0x03,
    kRespuesta = 0x04,
    kAtencion = 0x06,
    kGestorTransacciones = 0x0E,
    kLogin7 = 0x10,
    kPrelogin = 0x12,
};

struct MensajeTds {
    std::uint8_t tipo = 0;
    std::uint8_t estado = 0;  // status of the first packet (reset-connection bits)
    bool ignorar = false;     // the client withdrew it (IGNORE bit)
    QByteArray datos;
};

class CanalTds {
  public:
    // Takes ownership of the connected socket `fd`.
    explicit CanalTds(int fd);
    ~CanalTds();
    CanalTds(const CanalTds&) = delete;
    CanalTds& operator=(const CanalTds&) = delete;

    // The next whole message; nothing when the client has gone (or sent bytes
    // that are not TDS, or a message beyond the size limit).
    std::optional<MensajeTds> leer();
    // True when the client has sent an ATTENTION since the last call (read
    // without waiting); other bytes that arrived are kept for leer().
    bool atencionPendiente();
    // True when an ATTENTION already read waits in the buffer (nothing is read).
    bool atencionEnEspera() const;
    // Sends `datos` as one message of packets no larger than the agreed size.
    // False when the client has gone.
    bool enviar(std::uint8_t tipo, const QByteArray& datos);

    void fijarTamanoPaquete(int tamano) { tamanoPaquete_ = tamano; }
    void fijarSpid(std::uint16_t spid) { spid_ = spid; }
    int fd() const { return fd_; }
    // Cuts the link from another thread: a blocked leer() returns nothing.
    void cerrar();

    // The TLS handshake, carried in PRELOGIN messages both ways; from then on
    // every byte goes through TLS. False (with the reason) when it fails.
    bool iniciarTls(const ContextoTls& contexto, QString& motivo);
    // Back to plain bytes: after the login record when only it was to be encrypted.
    void terminarTls();
    bool cifrado() const { return tls_ != nullptr; }
    QString descripcionTls() const;

  private:
    bool recibir(QByteArray& destino, bool esperar);
    bool mandar(const char* datos, qsizetype n);
    bool escribir(const QByteArray& paquete);
    bool leerExacto(char* destino, int n, bool esperar);
    bool llenar(bool esperar);
    qsizetype buscarAtencion() const;

    int fd_;
    int tamanoPaquete_ = 4096;
    std::uint16_t spid_ = 0;
    QByteArray recibido_;  // bytes read but not yet taken by leer()
    bool cerrado_ = false;
    std::unique_ptr<CapaTls> tls_;
};

}  // namespace ado::tds
