#pragma once

class QTranslator;

namespace cli {

// Qt's own texts (the standard buttons Sí/No, Aceptar/Cancelar, Cerrar, the
// file dialog, the context menus) in Spanish, as every window of the program
// speaks. Loaded when the windows' module starts; the headless subcommands
// never need it. Returns the installed translator (owned by the application),
// or nullptr when Qt's Spanish translations are not installed: the windows
// then show Qt's texts in English and still work.
QTranslator* instalarTraduccionesQt();

}  // namespace cli
