#pragma once

#include <QString>

// A column's default as the operator types it, turned into the one constant
// expression that goes between the parentheses of DEFAULT (...). Whatever is
// typed there reaches the server inside a statement, so only what SQL Server
// itself accepts as a constant default gets through:
//   a number                      0, -1.5, 2e3, 0x1F
//   a text between single quotes  'Norte', N'Peña', 'O''Brien' (quotes doubled)
//   NULL
//   a call of a built-in function that reads no table: getdate(), newid(),
//   suser_sname(), dateadd(day, 30, getdate())..., and the niladic
//   CURRENT_TIMESTAMP, CURRENT_USER, SESSION_USER, SYSTEM_USER and USER
// each optionally between parentheses. A single plain word (letters, digits
// and "_", beginning with a letter) that is none of these is taken as text and
// quoted, as the operator meant it.
namespace designer::textos {

// The expression to send ("" when `tecleado` is blank: no default). When the
// text is none of the forms above, returns "" and puts the operator's message
// (Spanish, saying what is accepted) into `error`; `error` is cleared otherwise.
QString expresionPredeterminada(const QString& tecleado, QString* error);

}  // namespace designer::textos
