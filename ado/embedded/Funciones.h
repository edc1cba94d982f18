#pragma once

// The collation and the SQL functions that give SQLite SQL Server's meaning:
// text compared without regard to case (accents still count) and with trailing
// blanks ignored, LIKE with [sets], LEN, CHARINDEX, GETDATE, CONVERT...
#include "ado/Errores.h"
#include "ado/embedded/valores/FechaSql.h"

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
    int spid = 0;            // @@SPID, given when the first database is opened
    bool nocount = false;    // SET NOCOUNT ON: no counts of affected rows
    bool xactAbort = false;  // SET XACT_ABORT ON: any error rolls back and ends the batch
    // SET TEXTSIZE: the bytes of a text, ntext, image or (max) value a SELECT
    // returns; 0 for all of them (what SQL Server's client drivers ask for).
    int textSize = 0;
    long error = 0;  // @@ERROR: the last statement's error number, 0 after a success
    // SET LANGUAGE and SET DATEFORMAT: how date strings are read and written.
    valores::ReglasFecha fechas;
    // The procedural layer: @@NESTLEVEL; a transaction that an error under
    // XACT_ABORT left only to be rolled back (XACT_STATE() -1); the errors
    // that CATCH blocks are handling, innermost last (ERROR_NUMBER()...).
    int nivel = 0;
    bool condenada = false;
    std::vector<Error> capturados;
    // Cursors: @@FETCH_STATUS of the connection's last FETCH, and @@CURSOR_ROWS
    // of the last cursor opened (-1 for a dynamic one).
    int fetchStatus = -1;
    long cursorRows = 0;
    // @@ROWCOUNT: what the last statement counted (rows read, written or
    // assigned; 1 or 0 for the statements SQL Server counts so).
    long rowcount = 0;
};

inline constexpr const char* kColacion = "QXCI";

// Registers the collation and every function on `db`; `sesion` must outlive it.
void registrarFunciones(sqlite3* db, Sesion* sesion);
// ERROR_NUMBER() and its kin, XACT_STATE() and @@NESTLEVEL (FuncionesControl.cpp).
void registrarFuncionesControl(sqlite3* db, Sesion* sesion);

// SQL Server's LIKE: % _ [abc] [a-z] [^x], without regard to case.
bool coincideLike(const QString& texto, const QString& patron, QChar escape = QChar());

// Reads a date or date-time text as SQL Server converts a string to datetime
// under `reglas`, written as the engine stores it ("yyyy-MM-dd HH:mm:ss.zzz");
// the text trimmed when refused.
QString fechaIso(const QString& texto, bool* ok = nullptr,
                 const valores::ReglasFecha& reglas = valores::ReglasFecha{});
// The same reading as a date and time; invalid when refused.
QDateTime leerFechaSql(const QString& texto,
                       const valores::ReglasFecha& reglas = valores::ReglasFecha{});

// A date text as the engine before this version read it (day first), for
// values stored then in another form than the stored one.
QString fechaGuardadaAntes(const QString& texto, bool* ok = nullptr);

// The unit that a DATEADD / DATEDIFF part names ("yy", "month", "wk"...): one of
// y (year) q (quarter) m (month) w (week) d (day) h n s (hour, minute, second)
// l (millisecond); 0 for a part SQL Server does not know.
char parteFecha(const QString& nombre);

}  // namespace ado::embedded
