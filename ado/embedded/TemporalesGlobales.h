#pragma once

// Global temporary tables ("##name"): SQL Server shares them among every
// session of the server. Here they live in one SQLite in-memory database per
// server folder and process (the memdb VFS, shared by name within a process),
// attached to every connection of that server as schema "qx_global": the
// engine's own connections and the TDS endpoint's clients see the same tables.
// Another process on the same folder has a set of its own; a table never
// outlives the process that holds it, so nothing is left over by a crash.
// A table goes when the session that made it ends (or drops it).
#include "ado/embedded/Sqlite.h"

#include <QString>

namespace ado::embedded {

// The schema a temporary table's name lives in: "qx_global" for "##t",
// "temp" for "#t".
QString esquemaTemporal(const QString& tabla);

bool esTemporalGlobal(const QString& tabla);

// Attaches the server's shared database of global temporary tables to `db`.
void adjuntarTemporalesGlobales(sqlite3* db, const QString& carpetaServidor);

// `sesion` (any id unique in the process) made `tabla` in the server's folder.
void registrarTemporalGlobal(const QString& carpetaServidor, const QString& tabla,
                             const void* sesion);
void olvidarTemporalGlobal(const QString& carpetaServidor, const QString& tabla);

// Drops, through `db`, every global temporary table `sesion` made; never throws
// (a table another session is still writing stays until the next session of
// the server ends).
void soltarTemporalesGlobales(sqlite3* db, const QString& carpetaServidor, const void* sesion);

}  // namespace ado::embedded
