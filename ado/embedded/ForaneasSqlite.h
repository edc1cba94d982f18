#pragma once

// The SQLite triggers that enforce a foreign key, and the check of the rows
// already in a table when a key is added or turned on WITH CHECK.
#include "ado/embedded/ClavesForaneas.h"
#include "ado/embedded/Motor.h"

namespace ado::embedded::fk {

// Triggers "qx_fk_<id>_i" and "_u" on the referencing table refuse each row
// written without its referenced row (mark it, when the key refers to its own
// table); "_d" and "_a" on the referenced table
// apply the key's action when a referenced row is deleted or its key updated,
// or under NO ACTION mark the old key values still referenced. The marks are
// checked when the statement ends (ForaneasDiferidas.h).
void crearDisparadores(sqlite3* db, const ClaveForanea& k);
void quitarDisparadores(sqlite3* db, qint64 id);

// The failure a key's check raises: "\x01K<id>:<F|R>:<verb>", which errorDeMarca
// turns into SQL Server's 547.
QString textoMarca(qint64 id, char lado, const QString& verbo);
// The query that finds, once the statement has run, a row of the referencing
// table still without its referenced row: for side 'F' the row whose rowid is
// ?1, for 'R' one holding the key values ?1, ?2... that a referenced row had.
QString consultaPendiente(const ClaveForanea& k, char lado);

// Throws 547 for the ALTER TABLE when a row of the referencing table has no
// referenced row.
void comprobarFilas(Motor& m, const ClaveForanea& k);

}  // namespace ado::embedded::fk
