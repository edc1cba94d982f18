#include "access/Bitacora.h"

#include "app/ReporteErrores.h"

namespace acceso {

void anotarEnBitacora(const QString& nota) {
    // A note has no answer: the line carries an empty caption.
    app::AnotarEnLog(
        app::RutaLogAvisoError(),
        app::LineaLogErrores(QDateTime::currentDateTime(), QStringLiteral("llenarlist"), nota, 0));
}

}  // namespace acceso
