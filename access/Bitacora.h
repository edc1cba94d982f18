#pragma once

#include <QString>

namespace acceso {

// Writes a note in the error log "QXERR.LOG" without asking anyone (a line of
// the registry that had to be skipped, for instance). Never throws.
void anotarEnBitacora(const QString& nota);

}  // namespace acceso
