#pragma once

#include "platform/ArchivoTexto.h"

#include <QByteArrayView>
#include <QString>

namespace platform {

// Decodes bytes stored as `como` that carry no byte-order mark (a line of a file).
QString decodificarCuerpo(QByteArrayView bytes, Codificacion como);

// True when `texto` holds control characters that no script or text file holds
// (tab, line ends, form feed, vertical tab and the old end-of-file mark aside):
// the sign of a binary file read as text.
bool tieneControlesBinarios(QStringView texto);

// `texto` made safe to print on a terminal: control characters (escape
// sequences included) become "?", so no file's content can drive the terminal.
QString textoImprimible(QString texto);

}  // namespace platform
