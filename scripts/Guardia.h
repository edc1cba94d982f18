#pragma once

#include <QString>

namespace scripts {

// Where the deletion password lives: the workstation's settings file, so each
// installation can set its own. The value is either the password itself (compared
// without regard to case) or "sha256:" followed by the hex SHA-256 of the
// password in upper case, for installations that prefer not to keep it readable.
// Without the key, the family's traditional password applies.
inline constexpr const char* kIniClave = "DE000da.INI";
inline constexpr const char* kSeccionClave = "Scripts";
inline constexpr const char* kClaveClave = "ClaveBorrado";

// True when the line drops or truncates a table other than the few work tables
// the family's scripts empty routinely.
bool esLineaDestructiva(const QString& linea);

// True when `respuesta` is the deletion password (the setting's value).
bool esClaveBorrado(const QString& respuesta);

// The guard for one line: a destructive line with PermitirBorrado false asks the
// operator for the password (a hidden input). The right one sets PermitirBorrado
// for the rest of the run; anything else tells the operator the run is aborted
// and returns false.
bool pasaGuardia(const QString& linea, bool& PermitirBorrado);

}  // namespace scripts
