#pragma once

// A LIKE whose pattern begins with fixed text can only match values that sort
// between two bounds under the text collation (QXCI): "col LIKE 'abc%'" is run
// as "col >= desde AND col < hasta AND col LIKE 'abc%'", so SQLite seeks the
// column's index instead of reading the whole table. The LIKE itself stays and
// decides; the bounds only narrow what it is asked about.
#include <sqlite3.h>

#include <QString>
#include <optional>

namespace ado::embedded {

// The fixed text at the head of a LIKE pattern, up to its first wildcard, "["
// set (a set of one plain character counts as that character) or escape
// character; folded as the collation folds it, trailing blanks dropped.
QString prefijoLike(const QString& patron, QChar escape = QChar());

// The smallest text that sorts after every value beginning with `prefijo`
// under QXCI; nullopt when there is none (empty prefix).
std::optional<QString> cotaSuperiorLike(const QString& prefijo);

// Registers qx_like_desde(patron[, escape]) and qx_like_hasta(patron[, escape]):
// the lower bound (a text) and the upper bound (a text, or a blob, which sorts
// after every text, when nothing bounds it).
void registrarRangoLike(sqlite3* db);

// Whether column `columna` of `tabla` (a table or a view, in `db`) is stored as
// text under QXCI, so that the bounds above hold for it.
bool columnaDeTextoCi(sqlite3* db, const QString& tabla, const QString& columna);

}  // namespace ado::embedded
