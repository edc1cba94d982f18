#include "lookup/DialogosConsulta.h"

namespace lookup {

namespace {
DialogosConsulta* g_dialogos = nullptr;
}

DialogosConsulta* dialogosConsulta() {
    return g_dialogos;
}

void instalarDialogosConsulta(DialogosConsulta* dialogos) {
    g_dialogos = dialogos;
}

}  // namespace lookup
