#include "designer/Tema.h"

#include "platform/Equipo.h"
#include "platform/Ini.h"
#include "platform/Utilidades.h"

namespace designer {

int leerEstilo() {
    const QString valor =
        platform::LeerIni(QStringLiteral("de000da.ini"),
                          platform::NombreUsuarioWindows().toUpper() + QStringLiteral("Styles"),
                          QStringLiteral("Styles"), QStringLiteral("1"));
    return static_cast<int>(platform::ValorNumerico(valor));
}

Tema temaPorEstilo(int estilo) {
    switch (estilo) {
        case 1:
            return {1, QStringLiteral("Styles/Vista.qss"), {}};
        case 2:
            return {2, QStringLiteral("Styles/WinXP.Luna.qss"), {}};
        case 3:
            return {3, QStringLiteral("Styles/WinXP.Royale.qss"), {}};
        case 4:
            return {4, QStringLiteral("Styles/iTunes/Normalitunes.qss"),
                    QStringLiteral("Normalitunes.ini")};
        default:
            return {estilo, QStringLiteral("Styles/Office2007.qss"), {}};
    }
}

}  // namespace designer
