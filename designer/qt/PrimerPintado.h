#pragma once

class QWidget;

namespace designer {

// Ends the event loop as soon as `ventana` has been painted once: how the
// start-up benchmark times a cold start to the first painted window.
void salirAlPrimerPintado(QWidget* ventana);

}  // namespace designer
