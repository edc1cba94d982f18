#pragma once

// timestamp / rowversion columns: the engine gives every row a new value of the
// database's counter (@@DBTS) when it is inserted and each time it is updated.
// The counter is the one row of qx_dbts, made with the first such column; two
// SQLite triggers per table ("qx_rv$T", "qx_rv$T$upd") write the values, so
// that every way of writing a row (statements, a recordset) bumps it.
#include "ado/embedded/Definiciones.h"

#include <sqlite3.h>

namespace ado::embedded {

inline constexpr const char* kValorVersionCero = "x'0000000000000000'";

// Refuses a second timestamp column (2738) and installs the counter and the
// triggers for the table's one; nothing for a table without one. A column added
// to a table with rows gives each row its own value.
void prepararVersionFila(sqlite3* db, const QString& tabla, const std::vector<DefColumna>& columnas,
                         bool temporal = false);

// The column's definition as SQLite must hold it: never null while the trigger
// has not yet written it.
void ajustarColumnaVersion(DefColumna& c);

// After a table's rename: its triggers' bodies name it, so they are made again.
void renombrarVersionFila(sqlite3* db, const QString& viejo, const QString& nuevo,
                          const std::vector<DefColumna>& columnas);

// @@DBTS: the last value the counter gave (2000 before any).
QByteArray ultimaVersion(sqlite3* db);

// The 8 bytes of a counter value, big-endian.
QByteArray bytesVersion(qint64 valor);

// Registers qx_version(n) (the bytes of a counter value) and qx_dbts().
void registrarFuncionesVersion(sqlite3* db);

}  // namespace ado::embedded
