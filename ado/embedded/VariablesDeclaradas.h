#pragma once

// The type a batch declares for a variable ("DECLARE @p money", "DECLARE @a
// AS decimal(10, 2) = 1, @b int"), read from the batch's tokens so that a
// statement translated before the DECLARE runs knows it.
#include "ado/embedded/Lexico.h"

#include <QStringList>
#include <vector>

namespace ado::embedded {

// The declared type's text ("decimal(10,2)"), or empty when the batch does not
// declare `variable`.
QString tipoDeclaradoDeVariable(const std::vector<Token>& t, const QString& variable);

// The tokens, from `desde`, of the variables that DECLAREs name.
std::vector<int> variablesDeclaradas(const std::vector<Token>& t, int desde);

// 137 for the first variable used from `desde` on that no DECLARE before it
// names and that is not one of `conocidas` (a module's parameters, the values
// bound to a batch).
void exigirVariablesDeclaradas(const std::vector<Token>& t, int desde, QStringList conocidas);

}  // namespace ado::embedded
