#pragma once

// INSERT ... VALUES and UPDATE ... SET write every value through qx_a with the
// declared type of its column, so that a column holds only values of its type
// (SQL Server's implicit conversion, or its error), whatever SQLite's affinity
// would have let in.
#include "ado/embedded/Motor.h"

#include <optional>

namespace ado::embedded {

// The SQL that runs statement `n` (an INSERT or UPDATE) with typed values, or
// nothing when the statement keeps its plain translation (INSERT ... SELECT,
// DEFAULT VALUES, a target that is not a table).
std::optional<QString> escrituraTipada(sqlite3* db, const Lote& lote, const Nodo& n);

// A column's declared type as SQLite keeps it ("int", "decimal(10,2)"), or
// empty for a column that needs no conversion (text, binary, identity).
struct ColumnaTipada {
    QString nombre;
    QString tipo;
    bool identidad = false;
};
std::vector<ColumnaTipada> columnasTipadas(sqlite3* db, const QString& tabla);
// The parameter marker for column `columna` of `tabla`: "?", or "qx_a('int', ?)"
// for a column whose values are converted.
QString marcaTipada(const std::vector<ColumnaTipada>& tabla, const QString& columna);

}  // namespace ado::embedded
