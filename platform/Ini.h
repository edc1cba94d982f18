#pragma once

#include <QString>
#include <optional>

namespace platform {

// The workstation's settings file, shared with the family's other programs: the
// one place its name is written.
inline constexpr char kArchivoAjustes[] = "DE000da.INI";

// Windows private-profile files ("DE000da.INI"), read and written as the family's
// library does: section and key names and the file name itself are matched
// without regard to case, text is Windows-1252, and a missing file, section or
// key gives the default.
//
// A bare file name is looked up in the settings folder (carpetaConfiguracion());
// a path with a folder is used as it stands.
QString LeerIni(const QString& archivo, const QString& seccion, const QString& clave,
                const QString& porDefecto = {});
// The same, telling a missing key (nullopt) from one written with an empty value.
std::optional<QString> LeerIniSiEsta(const QString& archivo, const QString& seccion,
                                     const QString& clave);
// The same for a setting that guards something: a file that is there but cannot
// be read throws RunError 70 instead of reading as "no key", so a damaged or
// unreadable settings file never quietly brings back a default.
std::optional<QString> LeerIniExigente(const QString& archivo, const QString& seccion,
                                       const QString& clave);

// Writes (or replaces) one key, creating the file and section when missing.
// Throws RunError when the file cannot be written.
void EscribirIni(const QString& archivo, const QString& seccion, const QString& clave,
                 const QString& valor);

// The user's settings folder for Quillon (XDG on Linux); QUILLON_CONFIG overrides it.
QString carpetaConfiguracion();

}  // namespace platform
