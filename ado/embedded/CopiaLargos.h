#pragma once

// Copies between tables (INSERT ... SELECT) whose length checks cannot fail.
#include "ado/embedded/Sqlite.h"

namespace ado::embedded {

// True when `insercion`, a prepared "INSERT INTO t (columns) SELECT ...", fills
// every column of t that has a length limit with a plain column of a declared
// type of the same kind and no longer (itself kept within its limit by the same
// checks), the columns it leaves out have no default, and t has no other
// CHECK constraint and no trigger. Such a copy runs without the per-row length
// checks; anything else, or anything not understood, answers false.
bool copiaDentroDeLargos(sqlite3* db, sqlite3_stmt* insercion);

// Prepares `sql` with the CHECK constraints left out, runs it to the end with
// `enlazar` binding its parameters first, and puts the checks back; returns the
// rows it changed. Throws FalloSqlite.
template <class Enlazar>
int correrSinChecks(sqlite3* db, const QString& sql, Enlazar enlazar);

namespace detalle {
struct ChecksApagados {
    explicit ChecksApagados(sqlite3* db);
    ~ChecksApagados();
    sqlite3* db;
};
}  // namespace detalle

template <class Enlazar>
int correrSinChecks(sqlite3* db, const QString& sql, Enlazar enlazar) {
    // The pragma acts when a statement is compiled: it stays on while this one
    // is prepared and run (nothing else runs meanwhile: the target has no
    // trigger), and statements compiled before are re-prepared by SQLite.
    detalle::ChecksApagados apagados(db);
    Sentencia s(db, sql);
    enlazar(s);
    while (s.step()) {
    }
    return sqlite3_changes(db);
}

}  // namespace ado::embedded
