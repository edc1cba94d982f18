#pragma once

// The statistics database's login and where its password is configured. The
// password used to be built into the program; it now comes from the settings
// file, with the family's usual value when the key is absent, so that a site can
// change it without a new build. Written (scrambled, as the file's other
// credentials) under [QX_ESTADISTICAS] UserPassWord of "DE000da.INI".
#include "platform/Ini.h"
#include "platform/Utilidades.h"

#include <QString>

namespace app {

inline const QString kBaseEstadisticas = QStringLiteral("QX_ESTADISTICAS");
inline const QString kUsuarioEstadisticas = QStringLiteral("QX_ESTADISTICAS");

inline const QString kArchivoIni = QStringLiteral("DE000da.INI");
inline const QString kSeccionEstadisticas = QStringLiteral("QX_ESTADISTICAS");
inline const QString kClaveIniEstadisticas = QStringLiteral("UserPassWord");
inline const QString kClaveEstadisticasPredeterminada = QStringLiteral("RV_MONTECRISTAL");

// The statistics login's password: the setting when present, else the default.
inline QString claveEstadisticas() {
    const QString guardada =
        platform::LeerIni(kArchivoIni, kSeccionEstadisticas, kClaveIniEstadisticas);
    return guardada.isEmpty() ? kClaveEstadisticasPredeterminada : platform::Decodificar(guardada);
}

// Stores a new password for the statistics login (scrambled).
inline void guardarClaveEstadisticas(const QString& clave) {
    platform::EscribirIni(kArchivoIni, kSeccionEstadisticas, kClaveIniEstadisticas,
                          platform::Codificar(clave));
}

}  // namespace app
