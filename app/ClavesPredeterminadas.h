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

// The statistics login itself: [QX_ESTADISTICAS] Usuario (scrambled) when
// present, else the family's usual login.
inline const QString kClaveIniUsuarioEstadisticas = QStringLiteral("Usuario");
inline QString usuarioEstadisticas() {
    const QString guardado =
        platform::LeerIni(kArchivoIni, kSeccionEstadisticas, kClaveIniUsuarioEstadisticas);
    return guardado.isEmpty() ? kUsuarioEstadisticas : platform::Decodificar(guardado);
}

// The login and password that the workstation's connection keys fall back to
// when the settings file has none: [CredencialesPredeterminadas] Usuario and
// UserPassWord (scrambled), else the family's usual values.
inline const QString kSeccionCredencialesPredeterminadas =
    QStringLiteral("CredencialesPredeterminadas");
inline const QString kUsuarioPredeterminado = QStringLiteral("Brenlow");
inline const QString kClaveUsuarioPredeterminada = QStringLiteral("trevano");
inline QString usuarioPredeterminado() {
    const QString guardado = platform::LeerIni(kArchivoIni, kSeccionCredencialesPredeterminadas,
                                               QStringLiteral("Usuario"));
    return guardado.isEmpty() ? kUsuarioPredeterminado : platform::Decodificar(guardado);
}
inline QString clavePredeterminada() {
    const QString guardada = platform::LeerIni(kArchivoIni, kSeccionCredencialesPredeterminadas,
                                               QStringLiteral("UserPassWord"));
    return guardada.isEmpty() ? kClaveUsuarioPredeterminada : platform::Decodificar(guardada);
}

}  // namespace app
