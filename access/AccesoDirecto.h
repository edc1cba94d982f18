#pragma once

#include <QString>

namespace acceso {

// The name of the desktop shortcut to the program.
inline QString nombreAccesoDirecto() {
    return QStringLiteral("Dediv Adivuv");
}

// The program's icon, installed with it: "Styles/quillon.svg" in its folder.
QString iconoPrograma(const QString& programa);

// The desktop entry that starts `programa` (a freedesktop.org ".desktop" file),
// with the program's icon.
QString textoEntradaEscritorio(const QString& programa);

// Quotes one argument of an Exec line: reserved characters put it between double
// quotes, with '"', '`', '$' and '\' escaped inside, and '%' doubled; the result
// is then escaped once more as a desktop-file string value.
QString citarExec(const QString& argumento);

// Writes "Dediv Adivuv.desktop" into `carpeta` (empty: the user's desktop
// folder, created when missing), replacing an existing one, so that it starts
// `programa` (empty: this program). Returns the path written; throws
// platform::RunError with the reason when it cannot.
QString crearAccesoDirecto(const QString& carpeta = {}, const QString& programa = {});

}  // namespace acceso
