#pragma once

#include "scripts/Progreso.h"

#include <QString>
#include <functional>

namespace scripts {

// Choices the family's callers never make; the defaults keep the runner's usual
// behaviour, so existing callers pass nothing.
struct OpcionesEjecutar {
    // Stop at the first server error of any kind (tolerated ones included, as
    // "sqlcmd -b" does), roll back any transaction the script left open, and run
    // nothing more: the error is written to the error file. The designer's
    // column removal runs its rebuild script this way.
    bool detenerEnError = false;
    // At the end, when errors were logged, tell the operator and open the error
    // file (unless gParametroAdicional is "Automatica"). Headless callers that
    // report the outcome themselves turn it off.
    bool mensajeFinal = true;
    // Shows the error file to the operator after the closing message; empty means
    // the program's usual way (its associated application).
    std::function<void(const QString&)> abrirDocumento;
};

// What a run left behind, for callers that want more than the file.
struct ResultadoEjecutar {
    QString archivoErrores;           // the error file ("" when RutaScript was empty)
    bool erroresRegistrados = false;  // at least one group was written to it
    bool rechazado = false;           // a destructive statement was refused
    bool detenido = false;            // detenerEnError stopped the run
    bool abandonado = false;          // the operator left after a run-time error
    // Errors that should have gone to the error file but could not be written
    // there (a full disk, a file that could not be opened), and why.
    int erroresSinRegistrar = 0;
    QString falloArchivoErrores;
    int erroresSentencia = 0;         // server errors of the statement mode (shown, not logged)
    long errorNativo = 0;             // the stopping server error (detenido)
    QString descripcionError;
};

// Runs a SQL Server script file on the main connection (db::principal()).
//   RutaScript      the file; "" does nothing.
//   FormAvance      the window whose status box shows progress, or nullptr.
//   Filtro          when not empty, only batches containing it (any case) run.
//   PermitirBorrado lets DROP TABLE / TRUNCATE TABLE through; set to true when the
//                   operator gives the deletion password, so the caller sees it.
//   PorSentencia    statement mode (INSERT lines at once, IF NOT EXISTS blocks)
//                   instead of batches separated by GO or "/".
// Server errors never throw; they are tolerated, logged to the error file in the
// temporary folder, or shown, as the mode says. Run-time errors before the first
// batch are reported through AvisoError under "Ejecutar".
ResultadoEjecutar Ejecutar(const QString& RutaScript, FormAvance* FormAvance, const QString& Filtro,
                           bool& PermitirBorrado, bool PorSentencia,
                           const OpcionesEjecutar& opciones = {});

}  // namespace scripts
