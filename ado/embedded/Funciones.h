#pragma once

// The collation and the SQL functions that give SQLite SQL Server's meaning:
// text compared without regard to case (accents still count) and with trailing
// blanks ignored, LIKE with [sets], LEN, CHARINDEX, GETDATE, CONVERT...
#include <sqlite3.h>

#include <QDateTime>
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
    long error = 0;          // @@ERROR: the last statement's error number, 0 after a success
};

inline constexpr const char* kColacion = "QXCI";

// Registers the collation and every function on `db`; `sesion` must outlive it.
void registrarFunciones(sqlite3* db, Sesion* sesion);

// SQL Server's LIKE: % _ [abc] [a-z] [^x], without regard to case.
bool coincideLike(const QString& texto, const QString& patron, QChar escape = QChar());

// Reads a date or date-time text as SQL Server would accept it, written as the
// engine stores it ("yyyy-MM-dd HH:mm:ss.zzz"); the text trimmed when refused.
QString fechaIso(const QString& texto, bool* ok = nullptr);
// The same reading as a date and time; invalid when refused.
QDateTime leerFechaSql(const QString& texto);

// The unit that a DATEADD / DATEDIFF part names ("yy", "month", "wk"...): one of
// y (year) q (quarter) m (month) w (week) d (day) h n s (hour, minute, second)
// l (millisecond); 0 for a part SQL Server does not know.
char parteFecha(const QString& nombre);

}  // namespace ado::embedded
