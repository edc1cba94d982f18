#pragma once

#include "ado/Proveedor.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <QVariant>
#include <memory>
#include <utility>
#include <vector>

// The embedded engine: a local "server" is a folder under the data root
// (QUILLON_DATOS, else the platform's per-user data folder), holding one SQLite
// file per database and a master file with the server's logins.
namespace ado::embedded {

// The data root that holds the local servers.
QString raizDatos();

// True when `servidor` names a local server (a folder under the data root,
// matched without regard to case).
bool esServidorLocal(const QString& servidor);

// A folder of that name under the data root that has lost its master file:
// the error that says so. Nothing when there is no such folder, or it is whole.
std::optional<Error> servidorSinMaster(const QString& servidor);

// The names of the local servers, for telling an operator which ones exist.
QStringList servidoresLocales();

// Connects to database `database` of local server `servidor` as `usuario`.
// Throws FalloProveedor with SQL Server's native errors (18456, 4060...).
std::unique_ptr<ConexionProveedor> abrir(const QString& servidor, const QString& database,
                                         const QString& usuario, const QString& clave);

// Administration of local servers (used by `quillon demo` and by tests). Each is
// idempotent; names are matched without regard to case. Throw RunError on failure.
void crearServidor(const QString& servidor);
void crearBase(const QString& servidor, const QString& base);
// Creates the login, or sets a new password, flag and default language when it
// exists. The language ("us_english", "Español") is the session's at connection.
void crearLogin(const QString& servidor, const QString& login, const QString& clave,
                bool administrador, const QString& idioma = QStringLiteral("us_english"));
// Sets a login's default language; false when there is no such login.
bool idiomaLogin(const QString& servidor, const QString& login, const QString& idioma);
bool existeLogin(const QString& servidor, const QString& login);
bool existeBase(const QString& servidor, const QString& base);

// From another thread: stops the statement running on `conexion` (a connection
// of this engine; any other is left alone), which then fails as a timed-out one.
void interrumpir(ConexionProveedor& conexion);

// Values bound by name ("@id"), as a procedure call's parameters arrive: the
// batch starts with them as its variables, so no value is ever part of its text.
using ValoresLote = std::vector<std::pair<QString, QVariant>>;

// Runs `sql` on `conexion` (a connection of this engine) with `valores` set as
// variables before its first statement; otherwise as ConexionProveedor::ejecutar.
// Throws FalloProveedor as that does.
ResultadoLote ejecutarConValores(ConexionProveedor& conexion, const QString& sql,
                                 const ValoresLote& valores, int timeoutSeconds);

// The columns of a table's primary key in key order, and the key's name; empty
// when it has none or `conexion` is not of this engine. Throws FalloProveedor.
struct ClavePrimaria {
    QString nombre;
    QStringList columnas;
};
ClavePrimaria clavePrimaria(ConexionProveedor& conexion, const QString& tabla);

// The name SQL Server gives an index that the engine's storage keeps as
// `guardado` (index names are unique per table; the storage's are not).
QString nombreIndice(const QString& guardado);

// For tests: drops every live connection to that server, as a network failure
// would; the next use of such a connection fails as a lost link does.
void cortarConexiones(const QString& servidor);

}  // namespace ado::embedded
