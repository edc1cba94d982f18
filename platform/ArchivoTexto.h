#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Text files as the family writes them: Windows-1252, lines ended by CR LF.
QByteArray aWindows1252(const QString& texto);  // characters outside it become "?"
QString deWindows1252(const QByteArray& bytes);

// How a text file was stored: by its byte-order mark, else Windows-1252.
enum class Codificacion { Windows1252, Utf8, Utf16LE, Utf16BE };

// Decodes file contents by their byte-order mark (UTF-8, UTF-16 LE/BE), else as
// Windows-1252; `usada` (when given) receives what was found.
QString decodificarTexto(const QByteArray& bytes, Codificacion* usada = nullptr);

// Encodes text for a file in the given form, with its byte-order mark when it has one.
QByteArray codificarTexto(const QString& texto, Codificacion como = Codificacion::Windows1252);

// Reads a whole text file: by its byte-order mark (UTF-8, UTF-16 LE/BE), else Windows-1252.
// Throws RunError 53 when it cannot be read.
QString leerTexto(const QString& ruta);

// Appends text to a file in the file's own encoding (its byte-order mark, else
// Windows-1252), creating it; throws RunError on failure.
void agregarTexto(const QString& ruta, const QString& texto);

// Replaces a file's contents at once (written aside, then renamed over it), so a
// failure half-way leaves the old file whole. Throws RunError on failure.
void escribirArchivo(const QString& ruta, const QByteArray& contenido);

}  // namespace platform
