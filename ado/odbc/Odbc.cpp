#include "ado/odbc/Odbc.h"

#include "ado/Constantes.h"

namespace ado::odbc {

std::unique_ptr<ConexionProveedor> abrir(const QString&, const QString&, const QString&) {
    throw FalloProveedor{{Error{
        kProviderFailure,
        QStringLiteral("El acceso a servidores remotos por ODBC todavia no esta disponible."), 0,
        QStringLiteral("08001"), QStringLiteral("Quillon ODBC")}}};
}

}  // namespace ado::odbc
