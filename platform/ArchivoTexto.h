#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Text files as the family writes them: Windows-1252, lines ended by CR LF.
QByteArray aWindows1252(const QString& texto);  // characters outside it become "?"
QString deWindows1252(const QByteArray& bytes);

// Reads a whole text file: by its byte-order mark (UTF-8, UTF-16 LE/BE), else Windows-1252.
// Throws RunError 53 when it cannot be read.
QString leerTexto(const QString& ruta);

// Appends text (Windows-1252) to a file, creating it; throws RunError on failure.
void agregarTexto(const QString& ruta, const QString& texto);

}  // namespace platform
