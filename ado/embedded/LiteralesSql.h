#pragma once

// T-SQL's constants that SQLite writes otherwise: binary 0x1F (a blob, or an
// integer where a bitwise operator takes it) and money $20.00.
#include "ado/embedded/Lexico.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace ado::embedded {

// The bytes of "0x..." (an odd count of digits gets a leading zero, as SQL
// Server reads it); empty for "0x".
QByteArray bytesBinarios(QStringView texto);

bool esMoneda(const Token& t);

// The SQLite text of the number token at `i`: "x'0ABC'" for 0xABC, its value
// as an integer next to & | ^ ~ (the server converts the binary operand to
// int), "qx_convert('money', '20.00')" for $20.00; the token as written otherwise.
QString constanteSqlite(const std::vector<Token>& t, int i);

// ODBC's date and time escapes at `i` ("{d '2024-01-02'}", "{t '10:11:12'}",
// "{ts '...'}"): datetime values, a time alone on today's date, as SQL Server
// reads them. Returns the index of the closing brace and sets `sql`; -1 when
// the tokens at `i` are not one.
int escapeOdbc(const std::vector<Token>& t, int i, int b, QString& sql);

}  // namespace ado::embedded
