#pragma once

#include "platform/ErrorTrap.h"
#include "platform/RunError.h"

#include <QDateTime>
#include <QString>
#include <functional>

// The error reports that every trapped procedure hands its errors to: a message
// box that lets the operator choose (retry, continue, leave) and one line in the
// plain-text log "QXERR.LOG" per answer.
namespace ui {

// --- What the reports show and write (pure text, for tests and the windows) ---

// "Ha ocurrido el Siguiente Error (<number>) <description, trimmed>".
QString MensajeError(const platform::RunError& e);

// " - " + routine name, or empty when no name is given.
QString TextoRutina(const QString& rutina);

// The dialog title: error source + routine text + " Aviso al operador!!! - <variante> ".
// `variante` is 2 for AvisoError and 5 for TratamientoErrores.
QString TituloError(const platform::RunError& e, const QString& rutina, int variante);

// The log's caption for a message-box result ("Abortar", "Reintentar", "Ignorar",
// "Cancelar", "Sí", "No"); empty for any other result.
QString CaptionRespuesta(int resultado);

// One log line, CR LF included: "MM-dd-yyyy hh:mm:ss Rutina: <- name> Mensaje
// <message> Respondió : <caption>". A missing routine leaves two blanks between
// " Rutina: " and " Mensaje ".
QString LineaLogErrores(const QDateTime& cuando, const QString& rutina, const QString& mensaje,
                        int resultado);

// --- Where the lines go ---

// AvisoError's log: the folder is TMP (trimmed) when TEMP is not empty, else the
// working folder (platform::CarpetaTrabajo); then "QXERR.LOG".
QString RutaLogAvisoError();

// TratamientoErrores' log: `gLogErr` when not empty, else the working folder
// (platform::CarpetaTrabajo, never the program's own) followed by "QXERR.LOG".
QString RutaLogTratamiento(const QString& gLogErr);

// Appends one line (Windows-1252) to the log; false when it could not be written.
// The log is opened without following links and kept owner-only (0600); one
// that belongs to another user is not written. Never throws: a lost line must
// not hide the error being reported.
bool AnotarEnLog(const QString& ruta, const QString& linea);

// --- The reporters ---
// Each returns the button the operator chose (ui::Resultado), or 0 without asking
// or writing anything when the error's number is 0. `botones` is a message-box
// style (18 = Abort/Retry/Ignore with the stop icon).

// The shared module's report. It opens (creating) its log before asking, so with
// error number 0 an empty log is still left behind.
int AvisoError(const platform::RunError& e, int botones = 18, const QString& rutina = {});

// The database class's report, for DB_Dll::TratamientoErrores: writes the log only
// once the answer is known. `gLogErr` is the class's ArchivoErrores.
int TratamientoErroresEn(const platform::RunError& e, int botones, const QString& rutina,
                         const QString& gLogErr);

// The utility library's report (designer and upgrade windows): the same choices
// and log as AvisoError, with its own dialog text and title "Aviso al Operador".
int AvisoErrorLib(const platform::RunError& e, int botones = 18, const QString& rutina = {});
QString MensajeErrorLib(const platform::RunError& e, const QString& rutina);

// --- Adapters for platform::ErrorTrap (each asks with the default buttons) ---
platform::Reporter reporteAvisoError(const QString& rutina);
platform::Reporter reporteAvisoErrorLib(const QString& rutina = {});
// `archivoLog` gives the class's current gLogErr at the moment of the report.
platform::Reporter reporteTratamientoErrores(const QString& rutina,
                                             std::function<QString()> archivoLog);

}  // namespace ui
