#include "ado/ErroresConocidos.h"

#include "ado/Constantes.h"

#include <algorithm>
#include <iterator>

namespace ado {

namespace {

using enum Alcance;
using namespace errores;

// Sorted by number. A statement error leaves the rest of the batch running,
// as constraint violations, truncation, arithmetic overflow and division by
// zero (SET ARITHABORT's documented outcome with ANSI_WARNINGS ON), RAISERROR
// and COMMIT or ROLLBACK without a transaction do; name resolution and syntax
// fail the whole batch and leave the transaction open; a failed conversion
// aborts the batch and rolls the transaction back; a trigger's rollback or a
// deadlock reports a transaction already gone. An engine error this table does
// not hold ends the batch, as it always has.
constexpr ErrorConocido kErrores[] = {
    {17, 16, 1, "08001", kProviderFailure, Lote,
     "SQL Server does not exist or access denied."},
    {kSintaxis, 15, 1, "42000", kErrorsInCommand, Lote, "Incorrect syntax near '%.*ls'.",
     kDeCompilacion},
    {105, 15, 1, "42000", kErrorsInCommand, Lote,
     "Unclosed quotation mark after the character string '%.*ls'.", kDeCompilacion},
    {111, 15, 1, "42000", kErrorsInCommand, Lote,
     "'%.*ls' must be the first statement in a query batch.", kDeCompilacion},
    {113, 15, 1, "42000", kErrorsInCommand, Lote, "Missing end comment mark '*/'.",
     kDeCompilacion},
    {132, 15, 1, "42000", kErrorsInCommand, Lote,
     "The label '%.*ls' has already been declared. Label names must be unique within a query "
     "batch or stored procedure.",
     kDeCompilacion},
    {133, 15, 1, "42000", kErrorsInCommand, Lote,
     "A GOTO statement references the label '%.*ls' but the label has not been declared.",
     kDeCompilacion},
    {135, 15, 1, "42000", kErrorsInCommand, Lote,
     "Cannot use a BREAK statement outside the scope of a WHILE statement.", kDeCompilacion},
    {136, 15, 1, "42000", kErrorsInCommand, Lote,
     "Cannot use a CONTINUE statement outside the scope of a WHILE statement.", kDeCompilacion},
    {kVariableSinDeclarar, 15, 2, "42000", kErrorsInCommand, Lote,
     "Must declare the scalar variable \"%.*ls\".", kDeCompilacion},
    {148, 15, 1, "42000", kErrorsInCommand, Lote,
     "Incorrect time syntax in time string '%.*ls' used with WAITFOR."},
    {156, 15, 1, "42000", kErrorsInCommand, Lote, "Incorrect syntax near the keyword '%.*ls'.",
     kDeCompilacion},
    {170, 15, 1, "42000", kErrorsInCommand, Lote, "Line %d: Incorrect syntax near '%.*ls'.",
     kDeCompilacion},
    {174, 15, 1, "42000", kErrorsInCommand, Lote,
     "The %.*ls function requires %d argument(s)."},
    {195, 15, 1, "42000", kErrorsInCommand, Lote, "'%.*ls' is not a recognized %S_MSG.",
     kDeCompilacion},
    {kColumnaInexistente, 16, 1, "42S22", kErrorsInCommand, Lote, "Invalid column name '%.*ls'.",
     kDeCompilacion},
    // Deferred name resolution: raised as the statement is about to run.
    {kObjetoInexistente, 16, 1, "42S02", kNoSuchTable, Lote, "Invalid object name '%.*ls'.",
     kDeCompilacion},
    {220, 16, 2, "22003", kErrorsInCommand, Sentencia,
     "Arithmetic overflow error for data type %ls, value = %ld."},
    {kPermisoDenegado, 14, 5, "42000", kErrorsInCommand, Lote,
     "The %ls permission was denied on the object '%.*ls', database '%.*ls', schema '%.*ls'."},
    {241, 16, 1, "22007", kErrorsInCommand, Transaccion,
     "Conversion failed when converting date and/or time from character string."},
    {kConversionFallida, 16, 1, "22018", kErrorsInCommand, Transaccion,
     "Conversion failed when converting the %ls value '%.*ls' to data type %ls."},
    {kNulo, 16, 2, "23000", kIntegrityViolation, Sentencia,
     "Cannot insert the value NULL into column '%.*ls', table '%.*ls'; column does not allow "
     "nulls. %ls fails.",
     kAvisaTerminacion},
    {517, 16, 1, "22008", kErrorsInCommand, Sentencia,
     "Adding a value to a '%ls' column caused an overflow."},
    {535, 16, 0, "22008", kErrorsInCommand, Sentencia,
     "The %.*ls function resulted in an overflow. The number of dateparts separating two "
     "date/time instances is too large. Try to use %.*ls with a less precise datepart."},
    {kConflictoReferencia, 16, 0, "23000", kIntegrityViolation, Sentencia,
     "The %ls statement conflicted with the %ls constraint \"%.*ls\". The conflict occurred in "
     "database \"%.*ls\", table \"%.*ls\"%ls%.*ls%ls.",
     kAvisaTerminacion},
    {701, 17, 123, "42000", kErrorsInCommand, Lote,
     "There is insufficient system memory in resource pool '%ls' to run this query."},
    {823, 24, 2, "42000", kErrorsInCommand, Lote,
     "The operating system returned error %ls to SQL Server during a %S_MSG at offset %#016I64x "
     "in file '%ls'."},
    {824, 24, 2, "42000", kErrorsInCommand, Lote,
     "SQL Server detected a logical consistency-based I/O error: %ls. It occurred during a "
     "%S_MSG of page %S_PGID in database ID %d at offset %#016I64x in file '%ls'."},
    {1026, 16, 1, "42000", kErrorsInCommand, Lote,
     "GOTO cannot be used to jump into a TRY or CATCH scope.", kDeCompilacion},
    {1105, 17, 2, "42000", kErrorsInCommand, Lote,
     "Could not allocate space for object '%.*ls'%.*ls in database '%.*ls' because the '%.*ls' "
     "filegroup is full."},
    {1205, 13, 51, "40001", kErrorsInCommand, FinTransaccion,
     "Transaction (Process ID %d) was deadlocked on %.*ls resources with another process and has "
     "been chosen as the deadlock victim. Rerun the transaction."},
    {1222, 16, 1, "42000", kErrorsInCommand, Lote, "Lock request time out period exceeded."},
    {kTablaConClavePrimaria, 16, 0, "42000", kErrorsInCommand, Lote,
     "Table '%.*ls' already has a primary key defined on it."},
    {kColumnaConPredeterminado, 16, 0, "42000", kErrorsInCommand, Lote,
     "Column already has a DEFAULT bound to it."},
    {kIndiceExistente, 16, 1, "42S11", kErrorsInCommand, Lote,
     "The operation failed because an index or statistics with name '%.*ls' already exists on "
     "table '%.*ls'."},
    {kIndiceUnicoDuplicado, 14, 1, "23000", kIntegrityViolation, Sentencia,
     "Cannot insert duplicate key row in object '%.*ls' with unique index '%.*ls'.",
     kAvisaTerminacion},
    {kClaveDuplicada, 14, 1, "23000", kIntegrityViolation, Sentencia,
     "Violation of %ls constraint '%.*ls'. Cannot insert duplicate key in object '%.*ls'.",
     kAvisaTerminacion},
    {2705, 16, 1, "42S21", kErrorsInCommand, Lote,
     "Column names in each table must be unique. Column name '%.*ls' in table '%.*ls' is "
     "specified more than once."},
    {kObjetoExistente, 16, 6, "42S01", kErrorsInCommand, Lote,
     "There is already an object named '%.*ls' in the database."},
    {kProcedimientoExistente, 16, 1, "42000", kErrorsInCommand, Lote,
     "Procedure '%.*ls' group number %d already exists in the database. Choose another "
     "procedure name."},
    {kProcedimientoInexistente, 16, 62, "42000", kErrorsInCommand, Lote,
     "Could not find stored procedure '%.*ls'."},
    {kTransaccionTerminadaEnDisparador, 16, 1, "42000", kErrorsInCommand, FinTransaccion,
     "The transaction ended in the trigger. The batch has been aborted."},
    {3701, 11, 5, "42000", kErrorsInCommand, Lote,
     "Cannot %S_MSG the %S_MSG '%.*ls', because it does not exist or you do not have "
     "permission."},
    {kCommitSinTransaccion, 16, 1, "42000", kErrorsInCommand, Sentencia,
     "The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION."},
    {kRollbackSinTransaccion, 16, 1, "42000", kErrorsInCommand, Sentencia,
     "The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION."},
    {kTransaccionCondenada, 16, 1, "42000", kErrorsInCommand, Lote,
     "The current transaction cannot be committed and cannot support operations that write to "
     "the log file. Roll back the transaction."},
    {kCondenadaAlFinDelLote, 16, 1, "42000", kErrorsInCommand, Lote,
     "Uncommittable transaction is detected at the end of the batch. The transaction is rolled "
     "back."},
    {4060, 11, 1, "42000", kProviderFailure, Lote,
     "Cannot open database \"%.*ls\" requested by the login. The login failed."},
    {4104, 16, 1, "42000", kErrorsInCommand, Lote,
     "The multi-part identifier \"%.*ls\" could not be bound.", kDeCompilacion},
    {kErrorDeConversion, 16, 5, "22018", kErrorsInCommand, Transaccion,
     "Error converting data type %ls to %ls."},
    {kDesbordamientoAritmetico, 16, 2, "22003", kErrorsInCommand, Sentencia,
     "Arithmetic overflow error converting %ls to data type %ls."},
    {kDivisionPorCero, 16, 1, "22012", kErrorsInCommand, Sentencia,
     "Divide by zero error encountered."},
    {kTruncado, 16, 14, "22001", kDataOverflow, Sentencia,
     "String or binary data would be truncated.", kAvisaTerminacion},
    {8169, 16, 2, "22018", kErrorsInCommand, Transaccion,
     "Conversion failed when converting from a character string to uniqueidentifier."},
    {8672, 16, 1, "42000", kErrorsInCommand, Sentencia,
     "The MERGE statement attempted to UPDATE or DELETE the same row more than once."},
    {9002, 17, 2, "42000", kErrorsInCommand, Lote,
     "The transaction log for database '%.*ls' is full due to '%ls'."},
    {10054, 20, 0, "08S01", kProviderFailure, Lote, "General network error."},
    {10704, 15, 1, "42000", kErrorsInCommand, Lote,
     "To rethrow an error, a THROW statement must be used inside a CATCH block.",
     kDeCompilacion},
    {10713, 15, 1, "42000", kErrorsInCommand, Lote,
     "A MERGE statement must be terminated by a semi-colon (;)."},
    {15248, 11, 1, "42000", kErrorsInCommand, Lote,
     "Either the parameter @objname is ambiguous or the claimed @objtype (%ls) is wrong."},
    {15335, 11, 1, "42000", kErrorsInCommand, Lote,
     "Error: The new name '%.*ls' is already in use as a %.*ls name and would cause a duplicate "
     "that is not permitted."},
    {kLoginFallido, 14, 1, "28000", kProviderFailure, Lote, "Login failed for user '%.*ls'."},
    {kErrorDeUsuario, 16, 1, "42000", kErrorsInCommand, Sentencia, "%.*ls"},
};

// The look-up below halves the table: it must stay sorted.
constexpr bool ordenada() {
    for (std::size_t i = 1; i < std::size(kErrores); ++i) {
        if (kErrores[i - 1].numero >= kErrores[i].numero) {
            return false;
        }
    }
    return true;
}
static_assert(ordenada(), "kErrores must be sorted by number, each number once");

}  // namespace

const ErrorConocido* errorConocido(long numero) {
    const auto* e = std::lower_bound(
        std::begin(kErrores), std::end(kErrores), numero,
        [](const ErrorConocido& a, long n) { return a.numero < n; });
    return e != std::end(kErrores) && e->numero == numero ? e : nullptr;
}

int severidadDe(long numero) {
    const ErrorConocido* e = errorConocido(numero);
    return e ? e->severidad : 16;
}

int estadoDe(long numero) {
    const ErrorConocido* e = errorConocido(numero);
    return e ? e->estado : 1;
}

QString sqlStateDe(long numero) {
    const ErrorConocido* e = errorConocido(numero);
    return QString::fromLatin1(e ? e->sqlState : "42000");
}

long numeroAdoDe(long numero) {
    const ErrorConocido* e = errorConocido(numero);
    return e ? e->numeroAdo : kErrorsInCommand;
}

Alcance alcanceDe(long numero) {
    const ErrorConocido* e = errorConocido(numero);
    return e ? e->alcance : Alcance::Lote;
}

bool esDeCompilacion(long numero) {
    const ErrorConocido* e = errorConocido(numero);
    return e && (e->rasgos & kDeCompilacion) != 0;
}

bool avisaTerminacion(long numero) {
    const ErrorConocido* e = errorConocido(numero);
    return e && (e->rasgos & kAvisaTerminacion) != 0;
}

}  // namespace ado
