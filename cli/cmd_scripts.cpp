#include "cli/Comandos.h"

namespace cli {

void registrarScripts(CLI::App& app) {
    (void)app;
}

}  // namespace cli
