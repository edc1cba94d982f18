// Chooses the provider that serves a connection string.
#include "ado/CadenaConexion.h"
#include "ado/Constantes.h"
#include "ado/ErroresAdo.h"
#include "ado/Proveedor.h"
#include "ado/embedded/Embebido.h"
#include "ado/odbc/Odbc.h"
#include "ado/tds/TdsPuente.h"

#include <QRegularExpression>

namespace ado {

namespace {

// A bare name such as "DEMOO" is most often a mistyped local server: say so
// before the driver's own words, which speak only of the network.
bool pareceNombreLocal(const QString& servidor) {
    static const QRegularExpression red(QStringLiteral("[.,:\\\\/()]"));
    return !servidor.isEmpty() && !servidor.contains(red) &&
           servidor.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0;
}

void explicarSinServidorLocal(FalloProveedor& f, const QString& servidor) {
    if (!pareceNombreLocal(servidor) || f.records.empty()) {
        return;
    }
    const QStringList locales = embedded::servidoresLocales();
    const QString cuales = locales.isEmpty()
                               ? QStringLiteral("no hay ninguno en %1").arg(embedded::raizDatos())
                               : QStringLiteral("hay: %1").arg(locales.join(QStringLiteral(", ")));
    Error& primero = f.records.front();
    primero.Description =
        QStringLiteral("No hay ningún servidor local llamado '%1' (%2) y no se pudo llegar a un "
                       "SQL Server con ese nombre: %3")
            .arg(servidor, cuales, primero.Description);
}

}  // namespace

std::unique_ptr<ConexionProveedor> conectar(const QString& connectionString, const QString& user,
                                            const QString& password) {
    const CadenaConexion cadena(connectionString);
    if (!cadena.bienFormada()) {
        // Guessing where an unquoted value ends would log in with the wrong
        // password, or hand a driver keys the text never meant.
        throw FalloProveedor{{Error{
            kProviderFailure,
            QStringLiteral("La cadena de conexión tiene un fragmento sin \"=\"%1: un valor que "
                           "contiene \";\" se escribe entre comillas o llaves (p. ej. "
                           "Pwd={ab;c}).")
                .arg(cadena.claveAntesDeSuelta().isEmpty()
                         ? QString()
                         : QStringLiteral(" tras la clave %1").arg(cadena.claveAntesDeSuelta())),
            0, QString(), QStringLiteral("ADODB.Connection")}}};
    }
    // The user and password arguments of Open win over the string's own.
    const QString usuario = user.isEmpty() ? cadena.usuario() : user;
    const QString clave = password.isEmpty() ? cadena.clave() : password;

    if (cadena.esSqlServer()) {
        const QString servidor = cadena.servidor().trimmed();
        if (!servidor.isEmpty() && embedded::esServidorLocal(servidor)) {
            if (tds::porTds()) {
                return tds::conectarPorTds(servidor, cadena.base().trimmed(), usuario, clave);
            }
            return embedded::abrir(servidor, cadena.base().trimmed(), usuario, clave);
        }
        if (auto sinMaster = embedded::servidorSinMaster(servidor)) {
            throw FalloProveedor{{*sinMaster}};
        }
        try {
            return odbc::abrir(connectionString, user, password);
        } catch (FalloProveedor& f) {
            explicarSinServidorLocal(f, servidor);
            throw;
        }
    }
    if (cadena.esOracle() || cadena.esJet() || cadena.esOdbc()) {
        return odbc::abrir(connectionString, user, password);
    }
    throw FalloProveedor{{Error{adErrProviderNotFound, mensajeErrorAdo(adErrProviderNotFound), 0,
                                QString(), QStringLiteral("ADODB.Connection")}}};
}

}  // namespace ado
