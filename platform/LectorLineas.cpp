#include "platform/LectorLineas.h"

#include "platform/RunError.h"

namespace platform {

namespace {

constexpr qint64 kBloque = 64 * 1024;

bool empiezaCon(const QByteArray& b, const char* marca, qsizetype n) {
    return b.size() >= n && QByteArrayView(b).first(n) == QByteArrayView(marca, n);
}

}  // namespace

void ValidadorUtf8::agregar(QByteArrayView bytes) {
    for (const char c : bytes) {
        if (!valido_) {
            return;
        }
        const auto b = static_cast<unsigned char>(c);
        if (faltan_ == 0) {
            if (b < 0x80) {
                continue;
            }
            noAscii_ = true;
            if (b >= 0xC2 && b <= 0xDF) {
                faltan_ = 1, valor_ = b & 0x1F, minimo_ = 0x80;
            } else if ((b & 0xF0) == 0xE0) {
                faltan_ = 2, valor_ = b & 0x0F, minimo_ = 0x800;
            } else if (b >= 0xF0 && b <= 0xF4) {
                faltan_ = 3, valor_ = b & 0x07, minimo_ = 0x10000;
            } else {
                valido_ = false;
            }
            continue;
        }
        if ((b & 0xC0) != 0x80) {
            valido_ = false;
            return;
        }
        valor_ = (valor_ << 6) | (b & 0x3F);
        if (--faltan_ == 0 &&
            (valor_ < minimo_ || valor_ > 0x10FFFF || (valor_ >= 0xD800 && valor_ <= 0xDFFF))) {
            valido_ = false;
        }
    }
}

Codificacion detectarCodificacion(QIODevice& f) {
    f.seek(0);
    const QByteArray muestra = f.read(kBloque);
    if (empiezaCon(muestra, "\xEF\xBB\xBF", 3)) {
        return Codificacion::Utf8;
    }
    if (empiezaCon(muestra, "\xFF\xFE", 2)) {
        return Codificacion::Utf16LE;
    }
    if (empiezaCon(muestra, "\xFE\xFF", 2)) {
        return Codificacion::Utf16BE;
    }
    qsizetype cerosPares = 0;
    qsizetype cerosImpares = 0;
    for (qsizetype i = 0; i < muestra.size(); ++i) {
        if (muestra[i] == '\0') {
            ++((i % 2 == 0) ? cerosPares : cerosImpares);
        }
    }
    if (cerosPares + cerosImpares > 0) {
        // ASCII text in UTF-16 LE has its zero bytes at odd offsets.
        return cerosImpares >= cerosPares ? Codificacion::Utf16LE : Codificacion::Utf16BE;
    }
    ValidadorUtf8 utf8;
    utf8.agregar(muestra);
    while (utf8.sinErrores()) {
        const QByteArray bloque = f.read(kBloque);
        if (bloque.isEmpty()) {
            break;
        }
        utf8.agregar(bloque);
    }
    return utf8.valido() && utf8.noAscii() ? Codificacion::Utf8 : Codificacion::Windows1252;
}

LectorLineas::LectorLineas(const QString& ruta) : ruta_(ruta), archivo_(ruta) {
    if (!archivo_.open(QIODevice::ReadOnly)) {
        throw RunError(err::kFileNotFound, QStringLiteral("No se encontró el archivo"), ruta);
    }
    codificacion_ = detectarCodificacion(archivo_);
    ancho_ = (codificacion_ == Codificacion::Utf16LE || codificacion_ == Codificacion::Utf16BE)
                 ? 2
                 : 1;
    archivo_.seek(0);
    const QByteArray inicio = archivo_.read(3);
    if (codificacion_ == Codificacion::Utf8 && empiezaCon(inicio, "\xEF\xBB\xBF", 3)) {
        inicioTexto_ = 3;
    } else if (ancho_ == 2 &&
               (empiezaCon(inicio, "\xFF\xFE", 2) || empiezaCon(inicio, "\xFE\xFF", 2))) {
        inicioTexto_ = 2;
    }
    alPrincipio();
}

void LectorLineas::irA(qint64 posicion) {
    buffer_.clear();
    pos_ = 0;
    inicioBuffer_ = posicion;
    alFinal_ = false;
}

// Appends the next block of the file to the buffer; false at the end of the file.
bool LectorLineas::leerMas() {
    if (alFinal_) {
        return false;
    }
    // What was already handed out is dropped first, so the buffer holds at most
    // the line being read and one block.
    if (pos_ > 0) {
        buffer_.remove(0, pos_);
        inicioBuffer_ += pos_;
        pos_ = 0;
    }
    const qint64 desde = inicioBuffer_ + buffer_.size();
    if (archivo_.pos() != desde && !archivo_.seek(desde)) {
        throw RunError(err::kDeviceIO, QStringLiteral("Error de E/S en el dispositivo"), ruta_);
    }
    const qsizetype antes = buffer_.size();
    buffer_.resize(antes + kBloque);
    const qint64 leidos = archivo_.read(buffer_.data() + antes, kBloque);
    if (leidos < 0) {
        buffer_.resize(antes);
        throw RunError(err::kDeviceIO, QStringLiteral("Error de E/S en el dispositivo"), ruta_);
    }
    buffer_.resize(antes + leidos);
    alFinal_ = leidos == 0;
    return leidos > 0;
}

char16_t LectorLineas::unidad(qsizetype i) const {
    const auto a = static_cast<unsigned char>(buffer_[i]);
    if (ancho_ == 1) {
        return a;
    }
    const auto b = static_cast<unsigned char>(buffer_[i + 1]);
    return codificacion_ == Codificacion::Utf16BE ? char16_t((a << 8) | b) : char16_t((b << 8) | a);
}

// Where the line whose rest starts at `desde` ends in the buffer, or -1 when the
// buffer does not hold its end yet (`desde` then receives where to look on);
// `siguiente` receives where the next line starts.
qsizetype LectorLineas::finDeLinea(qsizetype& desde, qsizetype& siguiente) const {
    const qsizetype n = buffer_.size() - (buffer_.size() - desde) % ancho_;
    for (qsizetype i = desde; i < n; i += ancho_) {
        const char16_t u = unidad(i);
        if (u == u'\n') {
            siguiente = i + ancho_;
            return i;
        }
        if (u == u'\r') {
            if (i + ancho_ < n) {
                siguiente = unidad(i + ancho_) == u'\n' ? i + 2 * ancho_ : i + ancho_;
                return i;
            }
            if (alFinal_) {
                siguiente = i + ancho_;
                return i;
            }
            desde = i;  // a CR at the end of the buffer: LF may follow
            return -1;
        }
    }
    desde = n;
    return -1;
}

std::optional<LectorLineas::Linea> LectorLineas::siguiente() {
    qsizetype siguiente = 0;
    qsizetype desde = pos_;
    qsizetype fin = -1;
    for (;;) {
        fin = finDeLinea(desde, siguiente);
        if (fin >= 0) {
            break;
        }
        const qsizetype revisado = desde - pos_;  // kept across the buffer's compaction
        if (!leerMas()) {
            if (pos_ >= buffer_.size()) {
                return std::nullopt;
            }
            desde = pos_;
            fin = finDeLinea(desde, siguiente);
            if (fin < 0) {
                fin = siguiente = buffer_.size();
            }
            break;
        }
        desde = pos_ + revisado;
    }
    Linea l;
    l.inicio = inicioBuffer_ + pos_;
    l.fin = inicioBuffer_ + siguiente;
    l.texto = decodificarCuerpo(QByteArrayView(buffer_).sliced(pos_, fin - pos_), codificacion_);
    pos_ = siguiente;
    return l;
}

}  // namespace platform
