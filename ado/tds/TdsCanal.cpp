#include "ado/tds/TdsCanal.h"

#include "ado/tds/TdsTls.h"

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

bool CanalTds::recibir(QByteArray& destino, bool esperar) {
    char buf[16384];
    for (;;) {
        const ssize_t n = ::recv(fd_, buf, sizeof buf, esperar ? 0 : MSG_DONTWAIT);
        if (n > 0) {
            destino.append(buf, n);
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

bool CanalTds::llenar(bool esperar) {
    if (!tls_) {
        return recibir(recibido_, esperar);
    }
    for (;;) {
        const int r = tls_->leer(recibido_);
        if (r > 0) {
            return true;
        }
        if (r < 0) {
            cerrado_ = true;
            return false;
        }
        QByteArray crudo;
        if (!recibir(crudo, esperar)) {
            return false;
        }
        tls_->entrar(crudo);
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
        if (!escribir(paquete)) {
            return false;
        }
    } while (hecho < datos.size());
    return true;
}

bool CanalTds::escribir(const QByteArray& paquete) {
    if (!tls_) {
        return mandar(paquete.constData(), paquete.size());
    }
    if (!tls_->escribir(paquete)) {
        cerrado_ = true;
        return false;
    }
    const QByteArray registros = tls_->salida();
    return mandar(registros.constData(), registros.size());
}

bool CanalTds::mandar(const char* datos, qsizetype n) {
    for (qsizetype enviado = 0; enviado < n;) {
        const ssize_t r =
            ::send(fd_, datos + enviado, static_cast<std::size_t>(n - enviado), MSG_NOSIGNAL);
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r <= 0) {
            cerrado_ = true;
            return false;
        }
        enviado += r;
    }
    return true;
}

bool CanalTds::iniciarTls(const ContextoTls& contexto, QString& motivo) {
    auto capa = std::make_unique<CapaTls>(contexto);
    // A handshake takes two or three flights each way; more is not a client.
    for (int vuelta = 0; vuelta < 8; ++vuelta) {
        const auto m = leer();
        if (!m) {
            motivo = QStringLiteral("el cliente se fue durante la negociacion TLS");
            return false;
        }
        if (m->tipo != kPrelogin) {
            motivo = QStringLiteral("el cliente no negocio TLS (mensaje de tipo %1)").arg(m->tipo);
            return false;
        }
        capa->entrar(m->datos);
        const int r = capa->negociar();
        const QByteArray respuesta = capa->salida();
        if (!respuesta.isEmpty() && !enviar(kPrelogin, respuesta)) {
            motivo = QStringLiteral("el cliente se fue durante la negociacion TLS");
            return false;
        }
        if (r < 0) {
            motivo = QStringLiteral("negociacion TLS fallida: %1").arg(CapaTls::ultimoError());
            return false;
        }
        if (r == 1) {
            // Whatever came after the handshake is already a record.
            capa->entrar(recibido_);
            recibido_.clear();
            tls_ = std::move(capa);
            return true;
        }
    }
    motivo = QStringLiteral("negociacion TLS sin fin");
    return false;
}

void CanalTds::terminarTls() {
    tls_.reset();
}

QString CanalTds::descripcionTls() const {
    return tls_ ? tls_->descripcion() : QString();
}

}  // namespace ado::tds
