#pragma once

// The type a batch declares for a variable ("DECLARE @p money", "DECLARE @a
// AS decimal(10, 2) = 1, @b int"), read from the batch's tokens so that a
// statement translated before the DECLARE runs knows it.
#include "ado/embedded/Lexico.h"

#include <vector>

namespace ado::embedded {

// The declared type's text ("decimal(10,2)"), or empty when the batch does not
// declare `variable`.
QString tipoDeclaradoDeVariable(const std::vector<Token>& t, const QString& variable);

}  // namespace ado::embedded
