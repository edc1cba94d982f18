#include "cli/Comandos.h"

namespace cli {

void registrarBases(CLI::App& app) {
    (void)app;
}

}  // namespace cli
