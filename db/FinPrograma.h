#pragma once

#include <functional>

namespace db {

// Where the database layer ends the program at once (a lost connection that
// the operator declines to re-open). By default the process exits with
// `codigo`; the windows may install a tidier end, tests one that throws.
using Terminador = std::function<void(int codigo)>;
[[noreturn]] void terminarPrograma(int codigo);
void instalarTerminador(Terminador terminador);  // empty restores the default

}  // namespace db
