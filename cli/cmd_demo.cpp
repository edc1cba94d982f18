#include "cli/Comandos.h"

namespace cli {

void registrarDemo(CLI::App& app) {
    (void)app;
}

}  // namespace cli
