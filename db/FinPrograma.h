#pragma once

#include <QString>
#include <functional>

namespace db {

// Where the database layer ends the program at once (a lost connection that
// the operator declines to re-open). By default the process exits with
// `codigo` after writing `motivo` on standard error; the windows may install a
// tidier end, tests one that throws.
using Terminador = std::function<void(int codigo)>;
[[noreturn]] void terminarPrograma(int codigo, const QString& motivo = {});
void instalarTerminador(Terminador terminador);  // empty restores the default

}  // namespace db
