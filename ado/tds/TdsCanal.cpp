#include "ado/tds/TdsCanal.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ado::tds {

namespace {

constexpr int kCabecera = 8;
constexpr std::uint8_t kFinMensaje = 0x01;
constexpr std::uint8_t kIgnorar = 0x02;
// A request larger than this is refused: the client's length fields are
// outside input and must not make the server allocate without bound.
constexpr qsizetype kMensajeMaximo = 256 * 1024 * 1024;

}  // namespace

CanalTds::CanalTds(int fd) : fd_(fd) {}

CanalTds::~CanalTds() {
    ::close(fd_);
}

void CanalTds::cerrar() {
    ::shutdown(fd_, SHUT_RDWR);
}

bool CanalTds::llenar(bool esperar) {
    char buf[16384];
    for (;;) {
        const ssize_t n = ::recv(fd_, buf, sizeof buf, esperar ? 0 : MSG_DONTWAIT);
        if (n > 0) {
            recibido_.append(buf, n);
            return true;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && !esperar && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return false;
        }
        cerrado_ = true;
        return false;
    }
}

bool CanalTds::leerExacto(char* destino, int n, bool esperar) {
    while (recibido_.size() < n) {
        if (cerrado_ || !llenar(esperar)) {
            return false;
        }
    }
    std::copy(recibido_.constData(), recibido_.constData() + n, destino);
    recibido_.remove(0, n);
    return true;
}

std::optional<MensajeTds> CanalTds::leer() {
    MensajeTds m;
    for (bool primero = true;; primero = false) {
        unsigned char cab[kCabecera];
        if (!leerExacto(reinterpret_cast<char*>(cab), kCabecera, true)) {
            return std::nullopt;
        }
        const int largo = (cab[2] << 8) | cab[3];
        if (largo < kCabecera) {
            return std::nullopt;
        }
        if (primero) {
            m.tipo = cab[0];
            m.estado = cab[1];
        } else if (cab[0] != m.tipo) {
            return std::nullopt;
        }
        const qsizetype antes = m.datos.size();
        if (antes + largo > kMensajeMaximo) {
            return std::nullopt;
        }
        m.datos.resize(antes + largo - kCabecera);
        if (!leerExacto(m.datos.data() + antes, largo - kCabecera, true)) {
            return std::nullopt;
        }
        if (cab[1] & kIgnorar) {
            m.ignorar = true;
        }
        if (cab[1] & kFinMensaje) {
            return m;
        }
    }
}

qsizetype CanalTds::buscarAtencion() const {
    // An ATTENTION is a lone packet; a client sends nothing else while it waits.
    for (qsizetype i = 0; i + kCabecera <= recibido_.size();) {
        const auto tipo = static_cast<std::uint8_t>(recibido_[i]);
        const int largo = (static_cast<unsigned char>(recibido_[i + 2]) << 8) |
                          static_cast<unsigned char>(recibido_[i + 3]);
        if (largo < kCabecera) {
            return -1;
        }
        if (tipo == kAtencion) {
            return i;
        }
        i += largo;
    }
    return -1;
}

bool CanalTds::atencionEnEspera() const {
    return buscarAtencion() >= 0;
}

bool CanalTds::atencionPendiente() {
    while (!cerrado_ && llenar(false)) {
    }
    const qsizetype i = buscarAtencion();
    if (i < 0) {
        return false;
    }
    const int largo = (static_cast<unsigned char>(recibido_[i + 2]) << 8) |
                      static_cast<unsigned char>(recibido_[i + 3]);
    recibido_.remove(i, qMin<qsizetype>(largo, recibido_.size() - i));
    return true;
}

bool CanalTds::enviar(std::uint8_t tipo, const QByteArray& datos) {
    const int util = tamanoPaquete_ - kCabecera;
    qsizetype hecho = 0;
    std::uint8_t numero = 1;
    QByteArray paquete;
    do {
        const int trozo = static_cast<int>(qMin<qsizetype>(util, datos.size() - hecho));
        const bool ultimo = hecho + trozo >= datos.size();
        const int largo = trozo + kCabecera;
        paquete.resize(0);
        paquete.append(static_cast<char>(tipo));
        paquete.append(static_cast<char>(ultimo ? kFinMensaje : 0));
        paquete.append(static_cast<char>(largo >> 8));
        paquete.append(static_cast<char>(largo & 0xFF));
        paquete.append(static_cast<char>(spid_ >> 8));
        paquete.append(static_cast<char>(spid_ & 0xFF));
        paquete.append(static_cast<char>(numero++));
        paquete.append('\0');
        paquete.append(datos.constData() + hecho, trozo);
        hecho += trozo;
        for (qsizetype enviado = 0; enviado < paquete.size();) {
            const ssize_t n = ::send(fd_, paquete.constData() + enviado,
                                     static_cast<std::size_t>(paquete.size() - enviado), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                cerrado_ = true;
                return false;
            }
            enviado += n;
        }
    } while (hecho < datos.size());
    return true;
}

}  // namespace ado::tds
