#include "designer/Tema.h"

#include "controls/UtilKor.h"
#include "platform/Utilidades.h"

namespace designer {

int leerEstilo() {
    // The toolbar's picture strip reads the same entry: one reader for both.
    return static_cast<int>(platform::ValorNumerico(controls::UtilKor::temaEstacion()));
}

Tema temaPorEstilo(int estilo) {
    switch (estilo) {
        case 1:
            return {1, QStringLiteral("Styles/Vista.qss")};
        case 2:
            return {2, QStringLiteral("Styles/WinXP.Luna.qss")};
        case 3:
            return {3, QStringLiteral("Styles/WinXP.Royale.qss")};
        case 4:
            return {4, QStringLiteral("Styles/iTunes/Normalitunes.qss")};
        default:
            return {estilo, QStringLiteral("Styles/Office2007.qss")};
    }
}

}  // namespace designer
