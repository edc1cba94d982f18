#include "ado/tds/TdsTls.h"

#include "platform/RunError.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ado::tds {

namespace {

[[noreturn]] void fallar(const QString& texto) {
    throw platform::RunError(-2147467259, texto, QStringLiteral("quillon servidor"));
}

// The private key, read without following a link and only when no one but its
// owner can read it: a key others can read is no longer this server's alone.
QByteArray leerClave(const QString& ruta) {
    const QByteArray r = ruta.toLocal8Bit();
    const int fd = ::open(r.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        fallar(QStringLiteral("No se puede leer la clave privada '%1': %2")
                   .arg(ruta, QString::fromLocal8Bit(std::strerror(errno))));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 077) != 0) {
        ::close(fd);
        fallar(QStringLiteral("La clave privada '%1' puede leerla alguien mas que su dueno: "
                              "restrinja sus permisos (chmod 600)")
                   .arg(ruta));
    }
    QByteArray datos;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        datos.append(buf, n);
    }
    ::close(fd);
    return datos;
}

}  // namespace

ContextoTls::ContextoTls(const QString& certificado, const QString& clavePrivada) {
    ctx_ = SSL_CTX_new(TLS_server_method());
    if (!ctx_) {
        fallar(QStringLiteral("No se pudo preparar TLS: %1").arg(CapaTls::ultimoError()));
    }
    // TDS 7.x wraps the handshake in PRELOGIN packets and then switches to raw
    // records: TLS 1.3's messages after the handshake (session tickets) would
    // reach a client that reads them as TDS, so 1.2 is the ceiling, as on SQL
    // Server for these versions of the protocol.
    SSL_CTX_set_min_proto_version(ctx_, TLS1_2_VERSION);
    SSL_CTX_set_max_proto_version(ctx_, TLS1_2_VERSION);
    SSL_CTX_set_options(ctx_, SSL_OP_NO_TICKET | SSL_OP_NO_RENEGOTIATION);
    SSL_CTX_set_session_cache_mode(ctx_, SSL_SESS_CACHE_OFF);
    const QByteArray cert = certificado.toLocal8Bit();
    if (SSL_CTX_use_certificate_chain_file(ctx_, cert.constData()) != 1) {
        const QString causa = CapaTls::ultimoError();
        SSL_CTX_free(ctx_);
        fallar(QStringLiteral("No se puede usar el certificado '%1': %2").arg(certificado, causa));
    }
    QByteArray pem;
    try {
        pem = leerClave(clavePrivada);
    } catch (...) {
        SSL_CTX_free(ctx_);
        throw;
    }
    BIO* bio = BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size()));
    EVP_PKEY* clave = bio ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(bio);
    pem.fill('\0');
    const bool usada = clave && SSL_CTX_use_PrivateKey(ctx_, clave) == 1 &&
                       SSL_CTX_check_private_key(ctx_) == 1;
    EVP_PKEY_free(clave);
    if (!usada) {
        const QString causa = CapaTls::ultimoError();
        SSL_CTX_free(ctx_);
        fallar(QStringLiteral("La clave privada '%1' no es valida o no corresponde al certificado "
                              "'%2': %3")
                   .arg(clavePrivada, certificado, causa));
    }
}

ContextoTls::~ContextoTls() {
    SSL_CTX_free(ctx_);
}

CapaTls::CapaTls(const ContextoTls& contexto) {
    ssl_ = SSL_new(contexto.ctx());
    entrada_ = BIO_new(BIO_s_mem());
    salida_ = BIO_new(BIO_s_mem());
    // An empty memory buffer means "wait for more", not end of file.
    BIO_set_mem_eof_return(entrada_, -1);
    SSL_set_bio(ssl_, entrada_, salida_);
    SSL_set_accept_state(ssl_);
}

CapaTls::~CapaTls() {
    SSL_free(ssl_);
}

void CapaTls::entrar(const QByteArray& crudo) {
    if (!crudo.isEmpty()) {
        BIO_write(entrada_, crudo.constData(), static_cast<int>(crudo.size()));
    }
}

int CapaTls::negociar() {
    const int r = SSL_do_handshake(ssl_);
    if (r == 1) {
        return 1;
    }
    return SSL_get_error(ssl_, r) == SSL_ERROR_WANT_READ ? 0 : -1;
}

QByteArray CapaTls::salida() {
    QByteArray r;
    char buf[16384];
    for (int n; (n = BIO_read(salida_, buf, sizeof buf)) > 0;) {
        r.append(buf, n);
    }
    return r;
}

int CapaTls::leer(QByteArray& claro) {
    char buf[16384];
    bool alguno = false;
    for (;;) {
        const int n = SSL_read(ssl_, buf, sizeof buf);
        if (n > 0) {
            claro.append(buf, n);
            alguno = true;
            continue;
        }
        if (SSL_get_error(ssl_, n) == SSL_ERROR_WANT_READ) {
            return alguno ? 1 : 0;
        }
        return alguno ? 1 : -1;
    }
}

bool CapaTls::escribir(const QByteArray& claro) {
    return claro.isEmpty() ||
           SSL_write(ssl_, claro.constData(), static_cast<int>(claro.size())) == claro.size();
}

QString CapaTls::descripcion() const {
    return QStringLiteral("%1, %2").arg(QString::fromLatin1(SSL_get_version(ssl_)),
                                        QString::fromLatin1(SSL_get_cipher_name(ssl_)));
}

QString CapaTls::ultimoError() {
    const unsigned long e = ERR_get_error();
    ERR_clear_error();
    if (e == 0) {
        return QStringLiteral("sin detalle");
    }
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    return QString::fromLatin1(buf);
}

}  // namespace ado::tds
