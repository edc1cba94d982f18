#pragma once

#include "platform/Ini.h"

#include <QString>
#include <QStringList>

// Per-workstation settings of the database access class, read from the
// family's settings file.
namespace db::ajustes {

inline const QString kArchivo = QString::fromLatin1(platform::kArchivoAjustes);
inline const QString kSeccion = QStringLiteral("Quillon");

// Executable names (comma-separated, without extension) of the sibling programs
// that see the deposit view and the family view unrestricted. Empty by default.
inline const QString kSinRestriccionDeposito = QStringLiteral("SinRestriccionDeposito");
inline const QString kSinRestriccionFamilias = QStringLiteral("SinRestriccionFamilias");

// The names of one of those settings.
QStringList programas(const QString& clave);

}  // namespace db::ajustes
