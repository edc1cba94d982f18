#pragma once

#include "platform/ErrorTrap.h"

#include <QString>

// What the script runner and the upgrade take from the shared module, in one place.
namespace scripts::servicios {

// AvisoError / AvisoErrorLib under the given routine name.
platform::Reporter avisoError(const QString& rutina);
platform::Reporter avisoErrorLib(const QString& rutina);

// The shared configuration value (Cfg), "" when absent.
QString configuracion(const QString& clave);

// Shows a file to the operator in its associated program (AbrirDocumento).
void abrirDocumento(const QString& ruta);

// True when the launch parameter asks for an unattended run ("Automatica").
bool esAutomatica();

// Gives the window system a turn, at most every few milliseconds so that a
// script of thousands of lines does not spend its time polling.
void darTurno();

}  // namespace scripts::servicios
