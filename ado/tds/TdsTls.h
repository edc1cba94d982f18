#pragma once

// TLS for the endpoint (OpenSSL). TDS 7.x carries the handshake inside PRELOGIN
// packets and, once it is done, sends TLS records straight on the socket with
// the TDS packets inside them; so the library never touches the socket here:
// it reads from and writes to memory, and the channel moves the bytes.
#include <QByteArray>
#include <QString>
#include <memory>

using SSL_CTX = struct ssl_ctx_st;
using SSL = struct ssl_st;
using BIO = struct bio_st;

namespace ado::tds {

// The server's certificate and private key, loaded once for every session.
class ContextoTls {
  public:
    // Reads the PEM certificate (with its chain) and the PEM private key.
    // Throws platform::RunError when either cannot be read, they do not match,
    // or the key file can be read by others than its owner or is a link.
    ContextoTls(const QString& certificado, const QString& clavePrivada);
    ~ContextoTls();
    ContextoTls(const ContextoTls&) = delete;
    ContextoTls& operator=(const ContextoTls&) = delete;

    SSL_CTX* ctx() const { return ctx_; }

  private:
    SSL_CTX* ctx_ = nullptr;
};

// One connection's TLS state, server side.
class CapaTls {
  public:
    explicit CapaTls(const ContextoTls& contexto);
    ~CapaTls();
    CapaTls(const CapaTls&) = delete;
    CapaTls& operator=(const CapaTls&) = delete;

    // Bytes that came from the client (handshake or records).
    void entrar(const QByteArray& crudo);
    // Advances the handshake: 1 done, 0 it needs more from the client, -1 failed.
    int negociar();
    // What must go to the client (handshake or records), emptied.
    QByteArray salida();
    // Decrypts what has arrived: 1 some plain bytes appended to `claro`, 0 it
    // needs more from the client, -1 the link is over (closed or corrupt).
    int leer(QByteArray& claro);
    // Encrypts `claro`; the records to send are then in salida().
    bool escribir(const QByteArray& claro);
    // The protocol and cipher agreed, for the log.
    QString descripcion() const;
    // Why the last step failed, for the log.
    static QString ultimoError();

  private:
    SSL* ssl_ = nullptr;
    BIO* entrada_ = nullptr;  // owned by ssl_
    BIO* salida_ = nullptr;   // owned by ssl_
};

}  // namespace ado::tds
