#pragma once

#include "platform/RunError.h"

#include <QString>

namespace acceso {

// The error report of the shared module (Abort/Retry/Ignore with the stop icon
// unless `botones` says otherwise); returns the button chosen.
int avisarError(const platform::RunError& error, const QString& rutina, int botones = 18);

// The utility library's error dialog; returns the button chosen.
int avisarErrorLib(const platform::RunError& error);

// Writes a note in the error log "QXERR.LOG" without asking anyone (a line of
// the registry that had to be skipped, for instance). Never throws.
void anotarEnBitacora(const QString& nota);

}  // namespace acceso
