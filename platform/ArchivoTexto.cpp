#include "platform/ArchivoTexto.h"

#include "platform/ArchivoPrivado.h"
#include "platform/TextoPlano.h"

#include "platform/RunError.h"

#include <QFile>
#include <QSaveFile>
#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80-0x9F. The five bytes Windows
// leaves undefined there (81, 8D, 8F, 90, 9D) map to the C1 controls of the
// same value, as Windows' own conversion does, so every byte survives a round trip.
constexpr std::array<char16_t, 32> kAltos = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

char16_t unicodeDe(unsigned char b) {
    return (b >= 0x80 && b <= 0x9F) ? kAltos[b - 0x80] : char16_t(b);
}

char byteDe(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        return char(c);
    }
    for (std::size_t i = 0; i < kAltos.size(); ++i) {
        if (kAltos[i] == c) {
            return char(0x80 + i);
        }
    }
    return '?';
}

QString decodificarUtf16(QByteArrayView cuerpo, bool bigEndian) {
    QString out;
    out.reserve(cuerpo.size() / 2);
    for (qsizetype i = 0; i + 1 < cuerpo.size(); i += 2) {
        const auto a = static_cast<unsigned char>(cuerpo[i]);
        const auto b = static_cast<unsigned char>(cuerpo[i + 1]);
        out.append(QChar(bigEndian ? char16_t((a << 8) | b) : char16_t((b << 8) | a)));
    }
    return out;
}

QByteArray codificarUtf16(const QString& texto, bool bigEndian) {
    QByteArray out;
    out.reserve(2 + texto.size() * 2);
    out.append(bigEndian ? "\xFE\xFF" : "\xFF\xFE", 2);
    for (QChar c : texto) {
        const char16_t u = c.unicode();
        const char alto = char(u >> 8);
        const char bajo = char(u & 0xFF);
        out.append(bigEndian ? alto : bajo);
        out.append(bigEndian ? bajo : alto);
    }
    return out;
}

}  // namespace

QByteArray aWindows1252(const QString& texto) {
    QByteArray out;
    out.reserve(texto.size());
    for (QChar c : texto) {
        out.append(byteDe(c.unicode()));
    }
    return out;
}

QString deWindows1252(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (char b : bytes) {
        out.append(QChar(unicodeDe(static_cast<unsigned char>(b))));
    }
    return out;
}

QString decodificarTexto(const QByteArray& bytes, Codificacion* usada) {
    Codificacion c = Codificacion::Windows1252;
    QString texto;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        c = Codificacion::Utf8;
        texto = QString::fromUtf8(bytes.mid(3));
    } else if (bytes.startsWith("\xFF\xFE")) {
        c = Codificacion::Utf16LE;
        texto = decodificarUtf16(bytes.mid(2), false);
    } else if (bytes.startsWith("\xFE\xFF")) {
        c = Codificacion::Utf16BE;
        texto = decodificarUtf16(bytes.mid(2), true);
    } else {
        texto = deWindows1252(bytes);
    }
    if (usada) {
        *usada = c;
    }
    return texto;
}

QString decodificarCuerpo(QByteArrayView bytes, Codificacion como) {
    switch (como) {
        case Codificacion::Utf8:
            return QString::fromUtf8(bytes);
        case Codificacion::Utf16LE:
            return decodificarUtf16(bytes, false);
        case Codificacion::Utf16BE:
            return decodificarUtf16(bytes, true);
        case Codificacion::Windows1252:
            break;
    }
    QString out;
    out.reserve(bytes.size());
    for (char b : bytes) {
        out.append(QChar(unicodeDe(static_cast<unsigned char>(b))));
    }
    return out;
}

namespace {
bool esControlBinario(char16_t c) {
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r' && c != 0x0B && c != 0x0C &&
            c != 0x1A) ||
           c == 0x7F;
}
}  // namespace

bool tieneControlesBinarios(QStringView texto) {
    for (QChar c : texto) {
        if (esControlBinario(c.unicode())) {
            return true;
        }
    }
    return false;
}

QString textoImprimible(QString texto) {
    for (QChar& c : texto) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0)) {
            c = QLatin1Char('?');
        }
    }
    return texto;
}

QByteArray codificarTexto(const QString& texto, Codificacion como) {
    switch (como) {
        case Codificacion::Utf8:
            return QByteArray("\xEF\xBB\xBF") + texto.toUtf8();
        case Codificacion::Utf16LE:
            return codificarUtf16(texto, false);
        case Codificacion::Utf16BE:
            return codificarUtf16(texto, true);
        case Codificacion::Windows1252:
            break;
    }
    return aWindows1252(texto);
}

QString leerTexto(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) {
        throw RunError(err::kFileNotFound, QStringLiteral("No se encontró el archivo"), ruta);
    }
    return decodificarTexto(f.readAll());
}

namespace {

// How an existing file is stored, by its byte-order mark; a missing or empty
// file is Windows-1252.
Codificacion codificacionDe(const QString& ruta) {
    Codificacion c = Codificacion::Windows1252;
    if (QFile f(ruta); f.open(QIODevice::ReadOnly)) {
        (void)decodificarTexto(f.read(3), &c);
    }
    return c;
}

// The text in that encoding without its byte-order mark: what goes after one.
QByteArray cuerpoCodificado(const QString& texto, Codificacion como) {
    const QByteArray conMarca = codificarTexto(texto, como);
    switch (como) {
        case Codificacion::Utf8:
            return conMarca.mid(3);
        case Codificacion::Utf16LE:
        case Codificacion::Utf16BE:
            return conMarca.mid(2);
        case Codificacion::Windows1252:
            break;
    }
    return conMarca;
}

}  // namespace

void agregarTexto(const QString& ruta, const QString& texto) {
    // A file an editor saved as UTF-8 or UTF-16 is read by its mark: lines
    // added in Windows-1252 would read back as other letters (or, in UTF-16,
    // as nothing readable at all).
    const QByteArray bytes = cuerpoCodificado(texto, codificacionDe(ruta));
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        throw RunError(err::kPermissionDenied, QStringLiteral("Permiso denegado"), ruta);
    }
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        throw RunError(err::kDeviceIO, QStringLiteral("Error de E/S en el dispositivo"), ruta);
    }
}

void abrirPrivadoParaAgregar(QFile& f, const QString& ruta) {
    auto rechazar = [&ruta](const QString& motivo) {
        return RunError(err::kPermissionDenied,
                        QStringLiteral("No se puede usar el archivo %1: %2").arg(ruta, motivo), ruta);
    };
    const QByteArray nombre = QFile::encodeName(ruta);
    const int fd =
        ::open(nombre.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw rechazar(errno == ELOOP ? QStringLiteral("es un enlace")
                                      : QString::fromLocal8Bit(std::strerror(errno)));
    }
    struct stat info {};
    QString motivo;
    if (::fstat(fd, &info) != 0) {
        motivo = QString::fromLocal8Bit(std::strerror(errno));
    } else if (!S_ISREG(info.st_mode)) {
        motivo = QStringLiteral("no es un archivo comun");
    } else if (info.st_uid != ::geteuid()) {
        motivo = QStringLiteral("pertenece a otro usuario");
    } else if (info.st_nlink > 1) {
        motivo = QStringLiteral("tiene otros nombres (enlaces)");
    } else if ((info.st_mode & 077) != 0 && ::fchmod(fd, 0600) != 0) {
        motivo = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (!motivo.isEmpty()) {
        ::close(fd);
        throw rechazar(motivo);
    }
    if (!f.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw rechazar(f.errorString());
    }
}

void agregarTextoPrivado(const QString& ruta, const QString& texto) {
    QFile f;
    abrirPrivadoParaAgregar(f, ruta);
    const QByteArray bytes = aWindows1252(texto);
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        throw RunError(err::kDeviceIO, QStringLiteral("Error de E/S en el dispositivo"), ruta);
    }
}

void escribirArchivo(const QString& ruta, const QByteArray& contenido) {
    QSaveFile f(ruta);
    if (!f.open(QIODevice::WriteOnly)) {
        throw RunError(err::kPermissionDenied, QStringLiteral("Permiso denegado"), ruta);
    }
    // A full disk can leave bytes in the buffer with commit() still saying yes:
    // the write and the flush are checked before the file replaces the old one.
    if (f.write(contenido) != contenido.size() || !f.flush()) {
        f.cancelWriting();
        throw RunError(err::kDeviceIO, QStringLiteral("Error de E/S en el dispositivo"), ruta);
    }
    if (!f.commit()) {
        throw RunError(err::kDeviceIO, QStringLiteral("Error de E/S en el dispositivo"), ruta);
    }
}

}  // namespace platform
