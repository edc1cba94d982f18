#pragma once

// The SQL Server errors the program knows, in one table: what the server sends
// with each (severity, state, SQLSTATE, message), the ADO number the OLE DB
// provider reports it under, and how much of the work it ends. The engine
// raises them from here, the TDS endpoint and the result printer take their
// severities from here, and the script runner and the transactional batch name
// the numbers they treat apart by the constants below.
#include <QString>

namespace ado {

// How much of the work an error ends when no TRY block catches it (with
// XACT_ABORT OFF):
//  - Sentencia: the failing statement only; the batch goes on and the open
//    transaction stays (constraints, truncation, arithmetic, RAISERROR);
//  - Lote: the batch (the procedure, when one runs); the open transaction
//    stays and may still commit (name resolution, syntax);
//  - Transaccion: the batch, and the open transaction is rolled back; under a
//    CATCH block the transaction survives but can only be rolled back,
//    XACT_STATE() -1 (conversion failures);
//  - FinTransaccion: the error reports that the transaction has already ended
//    (a trigger rolled it back, a deadlock): rolled back at once, caught or not.
// Under XACT_ABORT ON every run-time error but RAISERROR's ends the batch and
// rolls the transaction back.
enum class Alcance { Sentencia, Lote, Transaccion, FinTransaccion };

// What else the engine decides by the error, as SQL Server does.
enum Rasgo : unsigned {
    kSinRasgos = 0,
    // Raised while the statement compiles: a TRY block does not catch it in its
    // own scope, only in a scope it calls (a procedure, EXEC of a string).
    kDeCompilacion = 1,
    // When it ends only the statement, SQL Server adds "The statement has been
    // terminated." (3621) after it.
    kAvisaTerminacion = 2,
};

struct ErrorConocido {
    long numero;
    int severidad;
    int estado;
    const char* sqlState;
    long numeroAdo;
    Alcance alcance;
    // The message as SQL Server's sys.messages words it (%.*ls, %d: its parts).
    const char* plantilla;
    unsigned rasgos = kSinRasgos;
};

namespace errores {
inline constexpr long kSintaxis = 102;
inline constexpr long kVariableSinDeclarar = 137;
inline constexpr long kColumnaInexistente = 207;
inline constexpr long kObjetoInexistente = 208;
inline constexpr long kPermisoDenegado = 229;
inline constexpr long kConversionFallida = 245;
inline constexpr long kNulo = 515;
inline constexpr long kConflictoReferencia = 547;
inline constexpr long kTablaConClavePrimaria = 1779;
inline constexpr long kColumnaConPredeterminado = 1781;
inline constexpr long kIndiceExistente = 1913;
inline constexpr long kIndiceUnicoDuplicado = 2601;
inline constexpr long kClaveDuplicada = 2627;
inline constexpr long kObjetoExistente = 2714;
inline constexpr long kProcedimientoExistente = 2729;
inline constexpr long kProcedimientoInexistente = 2812;
inline constexpr long kCommitSinTransaccion = 3902;
inline constexpr long kRollbackSinTransaccion = 3903;
inline constexpr long kTransaccionTerminadaEnDisparador = 3609;
inline constexpr long kSentenciaTerminada = 3621;
inline constexpr long kTransaccionCondenada = 3930;
inline constexpr long kCondenadaAlFinDelLote = 3998;
inline constexpr long kErrorDeConversion = 8114;
inline constexpr long kDesbordamientoAritmetico = 8115;
inline constexpr long kDivisionPorCero = 8134;
inline constexpr long kTruncado = 8152;
inline constexpr long kLoginFallido = 18456;
inline constexpr long kErrorDeUsuario = 50000;
}  // namespace errores

// The entry for a native number; nullptr for one the table does not hold.
const ErrorConocido* errorConocido(long numero);

// SQL Server's severity and state for a native number; a number not in the
// table is a user error: severity 16, state 1.
int severidadDe(long numero);
int estadoDe(long numero);
// The SQLSTATE ("42000" for a number not in the table) and the ADO number
// (adErrorsInCommand likewise).
QString sqlStateDe(long numero);
long numeroAdoDe(long numero);
// How much of the work the error ends; a number not in the table ends the batch.
Alcance alcanceDe(long numero);
// Whether SQL Server raises it while compiling, and whether it follows it with
// "The statement has been terminated."; false for a number not in the table.
bool esDeCompilacion(long numero);
bool avisaTerminacion(long numero);

}  // namespace ado
