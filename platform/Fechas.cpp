#include "platform/Fechas.h"

namespace platform {

// QDateTime's format strings are locale-independent, so these never follow the
// workstation's regional settings.
QString FormatoFechaHora(const QDateTime& t) {
    return t.toString(QStringLiteral("dd/MM/yy hh:mm"));
}

QString FormatoFecha(const QDate& d) {
    return d.toString(QStringLiteral("dd/MM/yy"));
}

QString FormatoHora(const QTime& t) {
    return t.toString(QStringLiteral("hh:mm"));
}

}  // namespace platform
