#pragma once

// The statistics database's login and where its password is configured. The
// password used to be built into the program; it now comes from the settings
// file, with the family's usual value when the key is absent, so that a site can
// change it without a new build. Written (scrambled, as the file's other
// credentials) under [QX_ESTADISTICAS] UserPassWord of "DE000da.INI".
#include "db/Ajustes.h"
#include "platform/Ini.h"
#include "platform/Utilidades.h"

#include <QString>
#include <optional>

namespace app {

inline const QString kBaseEstadisticas = QStringLiteral("QX_ESTADISTICAS");
inline const QString kUsuarioEstadisticas = QStringLiteral("QX_ESTADISTICAS");

inline const QString& kArchivoIni = db::ajustes::kArchivo;
inline const QString kSeccionEstadisticas = QStringLiteral("QX_ESTADISTICAS");
inline const QString kClaveIniEstadisticas = QStringLiteral("UserPassWord");
inline const QString kClaveEstadisticasPredeterminada = QStringLiteral("RV_MONTECRISTAL");

// A scrambled login or password of the settings file, unscrambled;
// `predeterminado` when the key is missing, and when it is empty unless
// `vacioEsValor` (an empty value then reads as the empty login).
inline QString credencialIni(const QString& seccion, const QString& clave,
                             const QString& predeterminado, bool vacioEsValor = false) {
    const std::optional<QString> guardado = platform::LeerIniSiEsta(kArchivoIni, seccion, clave);
    if (!guardado || (guardado->isEmpty() && !vacioEsValor)) {
        return predeterminado;
    }
    return platform::Decodificar(*guardado);
}

// The statistics login's password: the setting when present, else the default.
inline QString claveEstadisticas() {
    return credencialIni(kSeccionEstadisticas, kClaveIniEstadisticas,
                         kClaveEstadisticasPredeterminada);
}

// The statistics login itself: [QX_ESTADISTICAS] Usuario (scrambled) when
// present, else the family's usual login.
inline const QString kClaveIniUsuarioEstadisticas = QStringLiteral("Usuario");
inline QString usuarioEstadisticas() {
    return credencialIni(kSeccionEstadisticas, kClaveIniUsuarioEstadisticas, kUsuarioEstadisticas);
}

// The login and password that the workstation's connection keys fall back to
// when the settings file has none: [CredencialesPredeterminadas] Usuario and
// UserPassWord (scrambled), else the family's usual values.
inline const QString kSeccionCredencialesPredeterminadas =
    QStringLiteral("CredencialesPredeterminadas");
inline const QString kUsuarioPredeterminado = QStringLiteral("Brenlow");
inline const QString kClaveUsuarioPredeterminada = QStringLiteral("trevano");
inline QString usuarioPredeterminado() {
    return credencialIni(kSeccionCredencialesPredeterminadas, QStringLiteral("Usuario"),
                         kUsuarioPredeterminado);
}
inline QString clavePredeterminada() {
    return credencialIni(kSeccionCredencialesPredeterminadas, QStringLiteral("UserPassWord"),
                         kClaveUsuarioPredeterminada);
}

}  // namespace app
