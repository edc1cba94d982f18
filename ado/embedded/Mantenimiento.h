#pragma once

// The housekeeping statements of upgrade scripts, with SQL Server's meaning
// where SQLite has one (CHECKPOINT, UPDATE STATISTICS, DBCC CHECKDB) and
// recorded where it only describes the database (LOCK_ESCALATION, change
// tracking, ALTER DATABASE ... SET); CREATE OR ALTER VIEW, ALTER VIEW and
// DROP INDEX IF EXISTS. See README.md.
#include "ado/embedded/Motor.h"

namespace ado::embedded {

// Runs the statement `n` when it is one of these; false when it is not.
bool correrMantenimiento(Motor& m, const Lote& l, const Nodo& n);
// DBCC CHECKIDENT (ComprobarIdentidad.cpp).
void dbccCheckident(Motor& m, const Lote& l, const Nodo& n);

}  // namespace ado::embedded
