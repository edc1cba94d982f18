#pragma once

// Conversions to and from binary values and uniqueidentifier with SQL Server's
// byte orders: integers big-endian, a GUID's first three groups little-endian.
#include "ado/embedded/Tipos.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace ado::embedded::valores {

// The integer of the last `bytes` bytes of `b` (fewer: zeros in front), signed
// as a value of that many bytes.
qint64 enteroDeBinario(const QByteArray& b, int bytes);

// `v` as binary(n) / varbinary(n) / timestamp: integers big-endian in their
// own size, texts as their bytes; binary(n) is padded with zeros and both cut
// to n.
QByteArray binarioDe(const QVariant& v, const TipoSql& t);

// A uniqueidentifier as the engine keeps it and SQL Server writes it: upper
// case, 8-4-4-4-12, no braces. Throws FalloValor 8169 for a text that is none.
QString guidDe(const QVariant& v);

// A new random uniqueidentifier in that form.
QString guidNuevo();

}  // namespace ado::embedded::valores
