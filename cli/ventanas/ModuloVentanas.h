#pragma once

// The windows live in a module of their own, loaded only when a window opens,
// so that the headless subcommands never load the graphical libraries.
#include <QString>

// The module's one entry point: opens the designer on the launch text (empty:
// the family's command line or the settings file decide) and returns the
// program's exit status.
extern "C" int quillon_abrir_disenador(int argc, char** argv, const QString& parametros);

// Its file name, beside the program.
inline constexpr char kModuloVentanas[] = "quillon_ventanas.so";
