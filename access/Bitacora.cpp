#include "access/Bitacora.h"

#include "app/ReporteErrores.h"

namespace acceso {

int avisarError(const platform::RunError& error, const QString& rutina, int botones) {
    return app::AvisoError(error, botones, rutina);
}

int avisarErrorLib(const platform::RunError& error) {
    return app::AvisoErrorLib(error);
}

void anotarEnBitacora(const QString& nota) {
    // A note has no answer: the line carries an empty caption.
    app::AnotarEnLog(
        app::RutaLogAvisoError(),
        app::LineaLogErrores(QDateTime::currentDateTime(), QStringLiteral("llenarlist"), nota, 0));
}

}  // namespace acceso
