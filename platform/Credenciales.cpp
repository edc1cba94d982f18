// Codificar / Decodificar: the scrambling of stored logins and passwords.
//
// Scheme (version 1): the text's UTF-8 bytes are XORed with a keystream and
// written as upper-case hexadecimal, two digits per byte. The keystream is a
// 32-bit xorshift generator started from a fixed seed; each byte uses the top
// eight bits of the next state. Decoding reverses the same steps.
//
// This only keeps a login or password from being read at a glance in an INI
// file or the connection registry. It is NOT encryption: the seed is in this
// file, so anyone with the code (or enough samples) can recover the text.
#include "platform/Utilidades.h"

#include <QByteArray>
#include <cstdint>

namespace platform {

namespace {

constexpr std::uint32_t kSemilla = 0x5A31D7C3u;

class Flujo {
  public:
    unsigned char siguiente() {
        estado_ ^= estado_ << 13;
        estado_ ^= estado_ >> 17;
        estado_ ^= estado_ << 5;
        return static_cast<unsigned char>(estado_ >> 24);
    }

  private:
    std::uint32_t estado_ = kSemilla;
};

QByteArray mezclar(QByteArray bytes) {
    Flujo flujo;
    for (char& b : bytes) {
        b = char(static_cast<unsigned char>(b) ^ flujo.siguiente());
    }
    return bytes;
}

bool esHexadecimal(const QString& t) {
    if (t.size() % 2 != 0) {
        return false;
    }
    for (QChar c : t) {
        const bool digito = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool letra = c >= QLatin1Char('A') && c <= QLatin1Char('F');
        if (!digito && !letra) {
            return false;
        }
    }
    return true;
}

}  // namespace

QString Codificar(const QString& texto) {
    return QString::fromLatin1(mezclar(texto.toUtf8()).toHex().toUpper());
}

QString Decodificar(const QString& texto) {
    if (!esHexadecimal(texto)) {
        return texto;
    }
    const QByteArray plano = mezclar(QByteArray::fromHex(texto.toLatin1()));
    const QString resultado = QString::fromUtf8(plano);
    // A value stored before scrambling that happens to look hexadecimal rarely
    // decodes to valid UTF-8; when it does not, it is kept as it stands.
    return resultado.toUtf8() == plano ? resultado : texto;
}

}  // namespace platform
