#pragma once

#include <QVariant>
#include <optional>

namespace ado {

// Converts a value assigned to a field into the field's ADO type, as a COM
// variant would be coerced ("True" and -1 into a bit, "12.5" into a float, a
// number into text). Null stays null. Gives nothing when the value cannot be
// represented in that type (ADO's 3421).
std::optional<QVariant> convertirAlTipo(const QVariant& valor, int tipoAdo);

}  // namespace ado
