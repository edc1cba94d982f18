#pragma once

// Parses a T-SQL batch (the text between two GO lines) into its statement tree.
#include "ado/embedded/tsql/TsqlArbolDdl.h"

namespace ado::embedded::tsql {

// Throws ErrorTsql at the first fault: the tokenizer's errors, 102/156 near the
// offending token (near the last one when the text ends too soon) and 191 when
// the batch nests deeper than kProfundidadMaxima. Time and stack use grow with
// the length of the text only linearly and with its nesting, not its length.
Lote analizarLote(const QString& sql);

// One expression alone (a default's or a check's stored text).
Ptr<Expresion> analizarExpresion(const QString& sql);

}  // namespace ado::embedded::tsql
