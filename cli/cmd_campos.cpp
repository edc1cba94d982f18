#include "cli/Comandos.h"

namespace cli {

void registrarCampos(CLI::App& app) {
    (void)app;
}

}  // namespace cli
