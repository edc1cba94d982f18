#pragma once

// The collation and the SQL functions that give SQLite SQL Server's meaning:
// text compared without regard to case (accents still count) and with trailing
// blanks ignored, LIKE with [sets], LEN, CHARINDEX, GETDATE, CONVERT...
#include <sqlite3.h>

#include <QString>

namespace ado::embedded {

// What the session functions (SYSTEM_USER, DB_NAME(), @@TRANCOUNT) answer.
struct Sesion {
    QString usuario;
    QString base;
    QString servidor;
    bool administrador = false;  // the login's server role: sysadmin
    int trancount = 0;
    bool nocount = false;    // SET NOCOUNT ON: no counts of affected rows
    bool xactAbort = false;  // SET XACT_ABORT ON: any error rolls back and ends the batch
};

inline constexpr const char* kColacion = "QXCI";

// Registers the collation and every function on `db`; `sesion` must outlive it.
void registrarFunciones(sqlite3* db, Sesion* sesion);

// Folds a text as the server's collation compares it (case folded, trailing
// blanks dropped).
QString plegar(const QString& s);

// SQL Server's LIKE: % _ [abc] [a-z] [^x], without regard to case.
bool coincideLike(const QString& texto, const QString& patron, QChar escape = QChar());

// Reads a date or date-time text as SQL Server would accept it.
QString fechaIso(const QString& texto, bool* ok = nullptr);

}  // namespace ado::embedded
