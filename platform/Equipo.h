#pragma once

#include <QString>

namespace platform {

// The workstation, from the operating system.
QString NombreEquipo();          // the computer's host name
QString NombreUsuarioWindows();  // the logged-on user's name
QString CarpetaTrabajo();        // a writable per-user folder for logs and scripts (created)

// Opens a file in its associated program, without a shell. Mode 6 shows it
// (normal window), 0 starts it hidden where the platform allows.
// Throws RunError when nothing can open it.
void AbrirConAplicacion(const QString& ruta, int modo = 6);

// The program's own folder and executable name (without extension).
QString carpetaPrograma();
QString nombreEjecutable();

}  // namespace platform
