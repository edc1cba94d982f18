#include "ado/tds/TdsServidor.h"

#include "ado/tds/TdsSesion.h"
#include "ado/tds/TdsTls.h"
#include "platform/RunError.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ado::tds {

namespace {

[[noreturn]] void fallar(const QString& texto) {
    throw platform::RunError(-2147467259, texto, QStringLiteral("quillon servidor"));
}

QString textoDireccion(const sockaddr_storage& a) {
    char buf[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&a);
        inet_ntop(AF_INET, &v4->sin_addr, buf, sizeof buf);
        return QStringLiteral("%1:%2").arg(QString::fromLatin1(buf)).arg(ntohs(v4->sin_port));
    }
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&a);
    inet_ntop(AF_INET6, &v6->sin6_addr, buf, sizeof buf);
    return QStringLiteral("[%1]:%2").arg(QString::fromLatin1(buf)).arg(ntohs(v6->sin6_port));
}

}  // namespace

bool esBucleLocal(const QString& direccion) {
    const QString d = direccion.trimmed();
    if (d.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QByteArray texto = d.toLatin1();
    in_addr v4{};
    if (inet_pton(AF_INET, texto.constData(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    in6_addr v6{};
    return inet_pton(AF_INET6, texto.constData(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

ServidorTds::ServidorTds(ConfiguracionTds config) : config_(std::move(config)) {}

ServidorTds::~ServidorTds() {
    parar();
}

void ServidorTds::iniciar() {
    QString direccion = config_.direccion.trimmed();
    if (direccion.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        direccion = QStringLiteral("127.0.0.1");
    }
    prepararCifrado(esBucleLocal(direccion));
    const QByteArray texto = direccion.toLatin1();
    in_addr ip4{};
    in6_addr ip6{};
    const bool v4 = inet_pton(AF_INET, texto.constData(), &ip4) == 1;
    const bool v6 = !v4 && inet_pton(AF_INET6, texto.constData(), &ip6) == 1;
    if (!v4 && !v6) {
        fallar(QStringLiteral("'%1' no es una direccion IP en la que escuchar (p. ej. 127.0.0.1, "
                              "0.0.0.0 o ::)")
                   .arg(config_.direccion));
    }
    escucha_ = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (escucha_ < 0) {
        fallar(QStringLiteral("No se pudo crear el socket: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    const int si = 1;
    ::setsockopt(escucha_, SOL_SOCKET, SO_REUSEADDR, &si, sizeof si);
    sockaddr_storage a{};
    socklen_t largo = 0;
    if (v6) {
        auto* s6 = reinterpret_cast<sockaddr_in6*>(&a);
        s6->sin6_family = AF_INET6;
        s6->sin6_port = htons(static_cast<std::uint16_t>(config_.puerto));
        s6->sin6_addr = ip6;
        largo = sizeof(sockaddr_in6);
    } else {
        auto* s4 = reinterpret_cast<sockaddr_in*>(&a);
        s4->sin_family = AF_INET;
        s4->sin_port = htons(static_cast<std::uint16_t>(config_.puerto));
        s4->sin_addr = ip4;
        largo = sizeof(sockaddr_in);
    }
    if (::bind(escucha_, reinterpret_cast<sockaddr*>(&a), largo) != 0 || ::listen(escucha_, 64) != 0) {
        const QString causa = QString::fromLocal8Bit(std::strerror(errno));
        ::close(escucha_);
        escucha_ = -1;
        fallar(QStringLiteral("No se puede escuchar en %1, puerto %2: %3")
                   .arg(direccion)
                   .arg(config_.puerto)
                   .arg(causa));
    }
    sockaddr_storage real{};
    socklen_t l = sizeof real;
    ::getsockname(escucha_, reinterpret_cast<sockaddr*>(&real), &l);
    puerto_ = ntohs(real.ss_family == AF_INET ? reinterpret_cast<sockaddr_in*>(&real)->sin_port
                                              : reinterpret_cast<sockaddr_in6*>(&real)->sin6_port);
    parando_ = false;
    aceptador_ = std::thread([this] { aceptar(); });
}

void ServidorTds::prepararCifrado(bool bucleLocal) {
    if (!config_.certificado.trimmed().isEmpty() || !config_.clavePrivada.trimmed().isEmpty()) {
        contextoTls_ = std::make_shared<ContextoTls>(config_.certificado.trimmed(),
                                                     config_.clavePrivada.trimmed());
    }
    if (!bucleLocal && contextoTls_) {
        config_.exigirCifrado = true;  // off this machine, never a login in clear
    }
    if (!bucleLocal && !contextoTls_ && !config_.sinCifrado) {
        fallar(QStringLiteral("Para escuchar en '%1' (fuera de esta maquina) hace falta un "
                              "certificado: configure Certificado y ClavePrivada en [%2], o "
                              "indique --sin-cifrado para aceptar que inicios de sesion y datos "
                              "viajen sin cifrar por la red.")
                   .arg(config_.direccion, QString::fromLatin1(kSeccionServidor)));
    }
    if (config_.exigirCifrado && !contextoTls_) {
        fallar(QStringLiteral("Se exige cifrado pero no hay certificado: configure Certificado y "
                              "ClavePrivada en [%1].")
                   .arg(QString::fromLatin1(kSeccionServidor)));
    }
}

void ServidorTds::aceptar() {
    while (!parando_) {
        pollfd p{escucha_, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) {
            recoger(false);
            continue;
        }
        sockaddr_storage origen{};
        socklen_t l = sizeof origen;
        const int fd = ::accept4(escucha_, reinterpret_cast<sockaddr*>(&origen), &l, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        const int si = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &si, sizeof si);
        std::lock_guard<std::mutex> lock(mutex_);
        const std::uint16_t spid = siguienteSpid_++;
        if (siguienteSpid_ == 0) {
            siguienteSpid_ = 51;
        }
        auto sesion =
            std::make_shared<SesionTds>(fd, config_, contextoTls_, spid, textoDireccion(origen));
        auto terminado = std::make_shared<std::atomic<bool>>(false);
        std::thread hilo([sesion, terminado] {
            sesion->atender();
            *terminado = true;
        });
        clientes_.push_back(Cliente{std::move(sesion), std::move(hilo), std::move(terminado)});
    }
}

void ServidorTds::recoger(bool todos) {
    std::list<Cliente> terminados;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = clientes_.begin(); it != clientes_.end();) {
            if (todos || *it->terminado) {
                if (todos) {
                    it->sesion->cortar();
                }
                terminados.splice(terminados.end(), clientes_, it++);
            } else {
                ++it;
            }
        }
    }
    for (Cliente& c : terminados) {
        if (c.hilo.joinable()) {
            c.hilo.join();
        }
    }
}

void ServidorTds::parar() {
    if (parando_.exchange(true)) {
        return;
    }
    // No new client from here on, then every session cut at once: a client
    // waiting on a statement sees the link drop now, not when its work ends.
    if (escucha_ >= 0) {
        ::shutdown(escucha_, SHUT_RDWR);
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (Cliente& c : clientes_) {
            c.sesion->cortar();
        }
    }
    if (aceptador_.joinable()) {
        aceptador_.join();
    }
    if (escucha_ >= 0) {
        ::close(escucha_);
        escucha_ = -1;
    }
    recoger(true);
}

}  // namespace ado::tds
