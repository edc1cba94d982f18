#include "cli/Comandos.h"

namespace cli {

void registrarConsulta(CLI::App& app) {
    (void)app;
}

}  // namespace cli
