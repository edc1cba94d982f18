#pragma once

#include <QDateTime>
#include <QString>

namespace scripts {

// Dates as the scripts receive them: day, month and year in that order, which is
// what the family's servers are set to read.
QString fechaCorta(const QDate& d);     // "13/12/2026"
QString fechaHora(const QDateTime& t);  // "13/12/2026 09:05:07"

// Replaces the script macros, at every occurrence and in any letter case, in this
// order: <DATE>, <NOW>, <DATE+YEAR> (first day of this month, a year on),
// <DATE-YEAR> (a year back), <DATABASE> (the database name in upper case).
QString SustituirMacros(const QString& lote, const QDateTime& ahora, const QString& baseDatos);

}  // namespace scripts
