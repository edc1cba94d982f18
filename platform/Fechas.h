#pragma once

#include <QDateTime>
#include <QString>

namespace platform {

// The family's fixed date formats.
QString FormatoFechaHora(const QDateTime& t);  // "dd/mm/yy hh:mm"
QString FormatoFecha(const QDate& d);          // "dd/mm/yy"
QString FormatoHora(const QTime& t);           // "hh:mm"

}  // namespace platform
