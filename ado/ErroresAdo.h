#pragma once

// ADO's own run-time errors (not the provider's): the number, ADO's English
// message and the object that raised it, as callers log and compare them.
#include <QString>

namespace ado {

struct FalloProveedor;
class Errors;

// Throws platform::RunError with ADO's message for `number` (3021, 3219, 3265,
// 3704, 3705, 3706, 3709, 3421...) and `source` ("ADODB.Recordset"...).
[[noreturn]] void lanzarErrorAdo(long number, const QString& source);

// ADO's message for one of its own error numbers (empty when unknown).
QString mensajeErrorAdo(long number);

// Appends every record of `fallo` to `errores` and throws the RunError of the
// first record (a generic provider failure when the provider gave none).
[[noreturn]] void lanzarFalloProveedor(const FalloProveedor& fallo, Errors& errores);

}  // namespace ado
