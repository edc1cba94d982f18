#include "scripts/VistaCuentas.h"

namespace scripts {

QString vistaCuentas(bool confidencial) {
    if (confidencial) {
        return QStringLiteral("CREATE VIEW dbo.SS_MA_CUENTAS ") + QStringLiteral(" AS ") +
               QStringLiteral(" SELECT MA_CUENTAS.* ") +
               QStringLiteral(" FROM MA_CUENTAS_USUARIOS INNER JOIN ") +
               QStringLiteral(" MA_CUENTAS ON  ") +
               QStringLiteral(" MA_CUENTAS_USUARIOS.Cuenta = MA_CUENTAS.CODIGO INNER  ") +
               QStringLiteral(" Join TA_USUARIOS ON ") +
               QStringLiteral(" MA_CUENTAS_USUARIOS.GrupoUser = TA_USUARIOS.Grupo  ") +
               QStringLiteral(" Where (TA_USUARIOS.Nombre = SYSTEM_USER)");
    }
    return QStringLiteral("CREATE VIEW dbo.SS_MA_CUENTAS ") + QStringLiteral(" AS ") +
           QStringLiteral(" SELECT * ") + QStringLiteral(" FROM MA_CUENTAS");
}

}  // namespace scripts
