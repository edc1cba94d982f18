#pragma once

class QWidget;

namespace designer {

// Ends the event loop as soon as `ventana` has been painted once, printing
// "primer-pintado <ns>" (CLOCK_MONOTONIC) on standard output: how the start-up
// benchmark times a cold start to the first painted window.
void salirAlPrimerPintado(QWidget* ventana);

}  // namespace designer
