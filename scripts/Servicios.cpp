#include "scripts/Servicios.h"

#include "app/Globales.h"
#include "app/ReporteErrores.h"
#include "platform/Equipo.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace scripts::servicios {

platform::Reporter avisoError(const QString& rutina) {
    return app::reporteAvisoError(rutina);
}

platform::Reporter avisoErrorLib(const QString& rutina) {
    return app::reporteAvisoErrorLib(rutina);
}

QString configuracion(const QString& clave) {
    (void)clave;
    return {};
}

void abrirDocumento(const QString& ruta) {
    platform::AbrirConAplicacion(ruta, 6);
}

bool esAutomatica() {
    return app::gParametroAdicional.compare(QLatin1String("Automatica"), Qt::CaseInsensitive) == 0;
}

void darTurno() {
    static QElapsedTimer reloj;
    if (QCoreApplication::instance() == nullptr) {
        return;
    }
    if (!reloj.isValid() || reloj.elapsed() >= 15) {
        QCoreApplication::processEvents();
        reloj.start();
    }
}

}  // namespace scripts::servicios
