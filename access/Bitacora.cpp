#include "access/Bitacora.h"

#include "ui/ReporteErrores.h"

namespace acceso {

void anotarEnBitacora(const QString& nota) {
    // A note has no answer: the line carries an empty caption.
    ui::AnotarEnLog(
        ui::RutaLogAvisoError(),
        ui::LineaLogErrores(QDateTime::currentDateTime(), QStringLiteral("llenarlist"), nota, 0));
}

}  // namespace acceso
