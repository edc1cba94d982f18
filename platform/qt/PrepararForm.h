#pragma once

#include <QVariant>

class QWidget;

namespace platform {

// Readies a window before it is shown, the same way for every window of the
// family: its style applied, a size no smaller than its layout asks for, and a
// place on screen: centred over its visible parent window, or on the screen. `opcion` false leaves
// the position as the window set it; absent or true centres it.
void PrepararForm(QWidget* ventana, const QVariant& opcion = {});

}  // namespace platform
