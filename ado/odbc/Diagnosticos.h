#pragma once

#include "ado/Errores.h"

#include <QString>
#include <vector>

// Diagnostic records of ODBC calls turned into entries of ADO's Errors.
namespace ado::odbc {

// ADO error numbers the provider raises beyond those callers test for.
constexpr long kQueryTimeout = -2147217871;      // 0x80040E31
constexpr long kAuthFailed = -2147217843;        // 0x80040E4D, login refused
constexpr long kRowNotFound = -2147217864;       // 0x80040E38, row to update is gone
constexpr long kNoTransaction = -2147168242;     // 0x8004D00E
constexpr long kCantConvertValue = -2147217913;  // 0x80040E07

// One record as the driver gave it (SQLGetDiagRec), with SQL Server's own
// fields when the driver reports them (SQL_DIAG_SS_*): severity (-1 when the
// driver does not say), state, line and procedure.
struct RegistroDiag {
    QString sqlState;
    long nativo = 0;
    QString mensaje;
    int severidad = -1;
    int estado = -1;
    int linea = 0;
    QString procedimiento;
};

// The entry for one record in the order the driver gave it: informational
// records (class 01) get the number 0, the others their ADO number.
Error entradaDiag(const RegistroDiag& r, const QString& fuente, const QString& secreto);

// The message without the bracketed origins drivers put in front
// ("[Microsoft][ODBC Driver 18 for SQL Server][SQL Server]Invalid object ...").
QString sinPrefijos(const QString& mensaje);

// Warnings (class 01) are informational: they never make a call fail.
bool esInformativo(const QString& sqlState);

// The ADO number for a failure of this SQLSTATE.
long numeroAdo(const QString& sqlState);

// True for the states that mean the link to the server is gone.
bool esEnlacePerdido(const QString& sqlState);

// The entries for the records of one failed call: the errors first (the first one
// decides what the caller sees), then the call's informational records. When a
// failed call left only warnings, the first becomes the provider failure.
// `secreto`, when not empty, is blanked out of every message.
std::vector<Error> erroresDeFallo(const std::vector<RegistroDiag>& registros, const QString& fuente,
                                  const QString& secreto);

// The entries for the informational records of a call that succeeded.
std::vector<Error> mensajesInformativos(const std::vector<RegistroDiag>& registros,
                                        const QString& fuente, const QString& secreto);

}  // namespace ado::odbc
