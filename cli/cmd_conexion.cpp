#include "cli/Comandos.h"

namespace cli {

void registrarConexion(CLI::App& app) {
    (void)app;
}

}  // namespace cli
