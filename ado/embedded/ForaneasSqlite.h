#pragma once

// The SQLite triggers that enforce a foreign key, and the check of the rows
// already in a table when a key is added or turned on WITH CHECK.
#include "ado/embedded/ClavesForaneas.h"
#include "ado/embedded/Motor.h"

namespace ado::embedded::fk {

// Triggers "qx_fk_<id>_i" and "_u" on the referencing table check each row
// written; "_d" and "_a" on the referenced table apply the key's action (or
// refuse) when a referenced row is deleted or its key updated.
void crearDisparadores(sqlite3* db, const ClaveForanea& k);
void quitarDisparadores(sqlite3* db, qint64 id);

// Throws 547 for the ALTER TABLE when a row of the referencing table has no
// referenced row.
void comprobarFilas(Motor& m, const ClaveForanea& k);

}  // namespace ado::embedded::fk
