#pragma once

// Helpers for writing the demo's creation script.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace ado::demo {

// Splits a script at its "GO" lines into the batches that are sent one by one.
QStringList partirEnLotes(const QString& guion);

// A SQL literal: N'text' with quotes doubled, numbers with a point, NULL for null,
// 1/0 for booleans, 'yyyy-MM-ddTHH:mm:ss' for dates.
QString literal(const QVariant& valor);

// One INSERT per row, on separate lines of one batch.
QString inserciones(const QString& tabla, const QStringList& columnas,
                    const std::vector<std::vector<QVariant>>& filas);

}  // namespace ado::demo
