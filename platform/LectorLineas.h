#pragma once

#include "platform/TextoPlano.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>

namespace platform {

// How a script file is stored, found without reading it into memory: by its
// byte-order mark; else UTF-16 when its first bytes hold zero bytes (which no
// Windows-1252 or UTF-8 text holds), little-endian when they fall on odd
// offsets; else UTF-8 when the whole file is valid UTF-8 and holds something
// beyond ASCII (what modern editors write); else Windows-1252, the family's own.
// `f` is read from its start; its position afterwards is unspecified.
Codificacion detectarCodificacion(QIODevice& f);

// Checks UTF-8 as it arrives in pieces: valid sequences only (no overlong forms,
// surrogates or values past U+10FFFF), and whether any byte was beyond ASCII.
class ValidadorUtf8 {
  public:
    void agregar(QByteArrayView bytes);
    bool valido() const { return valido_ && faltan_ == 0; }
    bool sinErrores() const { return valido_; }  // so far (a sequence may be open)
    bool noAscii() const { return noAscii_; }

  private:
    bool valido_ = true;
    bool noAscii_ = false;
    int faltan_ = 0;
    char32_t valor_ = 0;
    char32_t minimo_ = 0;
};

// Reads a text file line by line with memory that does not grow with the file:
// only the current line and a read buffer are held. Every line carries the byte
// offsets where it starts and where the next one starts, so a caller can come
// back to a line later (irA) instead of keeping its text. CR LF, LF and CR all
// end a line; a final line end adds no empty line.
class LectorLineas {
  public:
    struct Linea {
        QString texto;      // without its line end
        qint64 inicio = 0;  // byte offset of its first byte
        qint64 fin = 0;     // byte offset of the next line
    };

    // Opens the file and finds its encoding (detectarCodificacion). Throws
    // RunError 53 when it cannot be opened.
    explicit LectorLineas(const QString& ruta);

    Codificacion codificacion() const { return codificacion_; }

    // The next line, or nullopt at the end of the file. Throws RunError 57 when
    // the file cannot be read; the position is kept, so a later call reads on.
    std::optional<Linea> siguiente();

    // Goes back (or on) to a line start given by an earlier Linea.
    void irA(qint64 posicion);
    // Back to the first line (after the byte-order mark).
    void alPrincipio() { irA(inicioTexto_); }

  private:
    bool leerMas();
    qsizetype finDeLinea(qsizetype& desde, qsizetype& siguiente) const;
    char16_t unidad(qsizetype i) const;

    QString ruta_;
    QFile archivo_;
    Codificacion codificacion_ = Codificacion::Windows1252;
    int ancho_ = 1;  // bytes per code unit: 2 for UTF-16
    qint64 inicioTexto_ = 0;
    QByteArray buffer_;
    qint64 inicioBuffer_ = 0;  // file offset of buffer_[0]
    qsizetype pos_ = 0;        // next unread byte of buffer_
    bool alFinal_ = false;
};

}  // namespace platform
