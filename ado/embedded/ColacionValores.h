#pragma once

// Where a literal text or a variable needs the database's collation written
// after it. SQLite compares two values that are not columns as bytes, where SQL
// Server compares them under the database collation (case ignored, accents
// kept, trailing blanks ignored): "@a = 'ABC'", "'a' IN (@x)", "CASE @a WHEN
// 'A'", "SELECT DISTINCT @a", "SELECT 'a' UNION SELECT 'A'". Next to a column the
// value is left as it is: the column's own collation (QXCI, or QXFECHA for
// dates, BINARY for a case-sensitive one) then decides, as on the server, and an
// index on the column stays usable.
#include "ado/embedded/Lexico.h"

#include <vector>

namespace ado::embedded {

// Token `i` is a string literal or a variable (a batch's literal "?N" too).
bool necesitaColacion(const std::vector<Token>& t, int i);

}  // namespace ado::embedded
