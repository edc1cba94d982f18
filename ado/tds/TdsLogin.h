#pragma once

// The two messages that open a TDS session: PRELOGIN (versions and the
// encryption choice) and LOGIN7 (the login record).
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace ado::tds {

// ENCRYPTION values of PRELOGIN.
enum Cifrado : std::uint8_t {
    kCifradoApagado = 0x00,  // only the login packet would be encrypted
    kCifradoEncendido = 0x01,
    kCifradoNoSoportado = 0x02,
    kCifradoRequerido = 0x03,
};

struct Prelogin {
    std::uint8_t cifrado = kCifradoNoSoportado;
    bool tieneCifrado = false;
};

// Reads a client's PRELOGIN; throws ProtocoloRoto on a malformed one.
Prelogin leerPrelogin(const QByteArray& datos);

// The server's answer: its version, `cifrado`, no instance, no MARS.
QByteArray respuestaPrelogin(std::uint8_t cifrado, std::uint32_t hilo);

// True when the client insists on encryption (it cannot go on without it).
inline bool exigeCifrado(const Prelogin& p) {
    return p.tieneCifrado && (p.cifrado == kCifradoEncendido || p.cifrado == kCifradoRequerido);
}

// What follows the PRELOGIN answer.
enum class ModoCifrado {
    Ninguno,             // plain TDS
    SoloLogin,           // TLS for the login record only, as the client offered
    Completo,            // TLS for the whole session
    SinCertificado,      // the client requires TLS and there is no certificate: refused
    ExigidoPorServidor,  // the server requires TLS and the client cannot: refused
};

struct AcuerdoCifrado {
    std::uint8_t respuesta = kCifradoNoSoportado;  // the ENCRYPTION the server answers
    ModoCifrado modo = ModoCifrado::Ninguno;
};

// The encryption agreed with a client, as SQL Server agrees it: a client that
// offers it (OFF) gets the login encrypted, one that requires it (ON) all of
// it; a server that requires it turns every offer into ON and refuses a
// client that cannot.
AcuerdoCifrado acordarCifrado(const Prelogin& p, bool hayCertificado, bool exigido);

struct Login7 {
    std::uint32_t versionTds = 0;
    std::uint32_t tamanoPaquete = 0;
    QString equipo;
    QString usuario;
    QString clave;  // decoded; never logged
    QString aplicacion;
    QString servidor;
    QString idioma;
    QString base;
    bool integrada = false;  // the client asked for Windows authentication (SSPI)
};

// Reads a LOGIN7 record; throws ProtocoloRoto on a malformed one.
Login7 leerLogin7(const QByteArray& datos);

// The password as it travels in LOGIN7 (nibbles swapped, then XOR 0xA5), for
// tests that play a client.
QByteArray ofuscarClave(const QString& clave);

}  // namespace ado::tds
