#pragma once

#include <QString>

class QWidget;

namespace designer {

// Loads the workstation's theme and applies it to a window: sets gEstilo, reads
// the style sheet from the "Styles" folder of `carpetaPrograma` (the program's
// own folder when empty) and gives it to the window. A missing sheet leaves the
// window in the platform's plain look. Returns the sheet's path ("" when none).
QString AplicarTema(QWidget& ventana, const QString& carpetaPrograma = {});

}  // namespace designer
