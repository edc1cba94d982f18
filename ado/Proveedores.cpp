// Chooses the provider that serves a connection string.
#include "ado/CadenaConexion.h"
#include "ado/Constantes.h"
#include "ado/ErroresAdo.h"
#include "ado/Proveedor.h"
#include "ado/embedded/Embebido.h"
#include "ado/odbc/Odbc.h"

namespace ado {

std::unique_ptr<ConexionProveedor> conectar(const QString& connectionString, const QString& user,
                                            const QString& password) {
    const CadenaConexion cadena(connectionString);
    // The user and password arguments of Open win over the string's own.
    const QString usuario = user.isEmpty() ? cadena.usuario() : user;
    const QString clave = password.isEmpty() ? cadena.clave() : password;

    if (cadena.esSqlServer()) {
        const QString servidor = cadena.servidor().trimmed();
        if (!servidor.isEmpty() && embedded::esServidorLocal(servidor)) {
            return embedded::abrir(servidor, cadena.base().trimmed(), usuario, clave);
        }
        return odbc::abrir(connectionString, user, password);
    }
    if (cadena.esOracle() || cadena.esJet() || cadena.esOdbc()) {
        return odbc::abrir(connectionString, user, password);
    }
    throw FalloProveedor{{Error{adErrProviderNotFound, mensajeErrorAdo(adErrProviderNotFound), 0,
                                QString(), QStringLiteral("ADODB.Connection")}}};
}

}  // namespace ado
