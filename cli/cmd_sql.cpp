#include "cli/Comandos.h"

namespace cli {

void registrarSql(CLI::App& app) {
    (void)app;
}

}  // namespace cli
