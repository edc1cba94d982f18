#pragma once

// DELETE and UPDATE whose target is a common table expression of the statement.
#include "ado/embedded/FormasConsulta.h"
#include "ado/embedded/Traductor.h"

#include <optional>

namespace ado::embedded {

// A value written to `columna` of `tabla` with the conversion INSERT and UPDATE give it.
using EnvolverValor =
    std::function<QString(const QString& tabla, const QString& columna, const QString& valor)>;

using TraducirConsulta = std::function<Traduccion(int a, int b)>;

// The statement [a, b), whose verb is at `verbo` after "WITH ...", written onto
// the table its target expression reads; nothing when the target is a table.
std::optional<QString> escrituraPorTablaComun(const std::vector<Token>& t, int a, int verbo,
                                              int b, const TraducirConsulta& traduccion,
                                              const EnvolverValor& envolver);

// "DELETE TOP (n) [PERCENT] FROM T WHERE ..." and "UPDATE TOP (n) T SET ...
// WHERE ..." (verb at `verbo`, after any "WITH ..." from `a`) written as a
// write through the common table expression "qx$tope" that picks the rows.
std::vector<Token> topeComoTablaComun(const std::vector<Token>& t, int a, int verbo, int b);

}  // namespace ado::embedded
