#pragma once

// The demonstration server: a local server "DEMO" with the family's main database
// and its statistics database, filled with the tables that Quillon reads and a
// few hundred rows of sample business data.
#include "ado/Lanzamiento.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace ado::demo {

inline const QString kServidor = QStringLiteral("DEMO");
inline const QString kBase = QStringLiteral("DEMO");
inline const QString kAdministrador = QStringLiteral("admin");
// A login of the family's programs that is no administrator: it reads the
// confidential accounts' view and never their table.
inline const QString kOperador = QStringLiteral("operador");
// The family's statistics database, as every program names it.
inline const QString kBaseEstadisticas = QStringLiteral("QX_ESTADISTICAS");

// True when the demo server exists (its folder under the data root).
bool existe();

// Creates the server, its two databases, the logins (the administrator with
// `claveAdmin`, sysadmin; the statistics login `usuarioEstadisticas` with
// `claveEstadisticas`, both as the site's settings give them, a user of the
// statistics database only, reading and writing its configuration table; the
// operator with `claveOperador`, a generated one when empty) and runs the
// creation scripts. On any failure the half-made server is removed again and the
// error (platform::RunError) is passed on. Returns the launch text's values.
// REQUIRES: !existe().
Lanzamiento crear(const QString& claveAdmin, const QString& usuarioEstadisticas,
                  const QString& claveEstadisticas, const QString& claveOperador = QString());

// The operator's launch values, given its password.
Lanzamiento lanzamientoOperador(const QString& claveOperador);
// Where the operator's launch text is kept: beside the administrator's, 0600.
QString archivoLanzamientoOperador();

// Sets a new password for the administrator of an existing demo server.
Lanzamiento restablecerAdministrador(const QString& claveAdmin);

// A random password for the administrator (letters and digits, 16 characters).
QString generarClave();

// Where the launch text of the demo is kept for later runs: a file in the data
// root readable by its owner only.
QString archivoLanzamiento();
// Writes `texto` to `ruta` with mode 0600 (created so, never readable by others
// in between). Throws platform::RunError when it cannot be written.
void guardarTexto(const QString& ruta, const QString& texto);
// The saved launch text, when the file exists and holds one.
std::optional<QString> lanzamientoGuardado();

// The creation scripts, batch by batch, as they are sent to the server.
QStringList lotesBasePrincipal();
QStringList lotesEstadisticas();
// The users, roles and permissions of each database (run after its script).
QString lotePermisosBase(const QString& operador);
QString lotePermisosEstadisticas(const QString& usuarioEstadisticas);

}  // namespace ado::demo
