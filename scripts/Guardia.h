#pragma once

#include "platform/Ini.h"

#include <QString>
#include <optional>

namespace scripts {

// Where the deletion password lives: the workstation's settings file, so each
// installation can set its own. The value is either the password itself (compared
// without regard to case) or "sha256:" followed by the hex SHA-256 of the
// password in upper case, for installations that prefer not to keep it readable.
// Without the key, the family's traditional password applies; a key written
// with no value allows no password at all.
inline constexpr const char* kIniClave = platform::kArchivoAjustes;
inline constexpr const char* kSeccionClave = "Scripts";
inline constexpr const char* kClaveClave = "ClaveBorrado";

// The first statement of `sql` that needs the deletion password, as written in
// the text: a DROP TABLE or TRUNCATE TABLE of a table that is not a temporary
// one (nor, for TRUNCATE, one of the work tables the family empties routinely),
// or an EXEC of text built at run time. The text is read as T-SQL tokens, so
// letter case, blanks, line breaks and comments make no difference; the text of
// an EXEC('...') or sp_executesql N'...' is read the same way.
std::optional<QString> sentenciaDestructiva(const QString& sql);

inline bool esLineaDestructiva(const QString& linea) {
    return sentenciaDestructiva(linea).has_value();
}

// True when `respuesta` is the deletion password (the setting's value). Throws
// platform::RunError when the settings file exists but cannot be read.
bool esClaveBorrado(const QString& respuesta);

// The guard for one batch or statement: a destructive one with PermitirBorrado
// false asks the operator for the password (a hidden input). The right one sets
// PermitirBorrado for the rest of the run; anything else tells the operator the
// run is aborted and returns false.
bool pasaGuardia(const QString& texto, bool& PermitirBorrado);

}  // namespace scripts
