#include "ado/ErroresAdo.h"

#include "ado/Constantes.h"
#include "ado/Proveedor.h"
#include "platform/RunError.h"

namespace ado {

QString mensajeErrorAdo(long number) {
    switch (number) {
        case adErrNoCurrentRecord:
            return QStringLiteral(
                "Either BOF or EOF is True, or the current record has been deleted. "
                "Requested operation requires a current record.");
        case adErrIllegalOperation:
            return QStringLiteral("Operation is not allowed in this context.");
        case adErrItemNotFound:
            return QStringLiteral(
                "Item cannot be found in the collection corresponding to the requested name or "
                "ordinal.");
        case adErrObjectClosed:
            return QStringLiteral("Operation is not allowed when the object is closed.");
        case adErrObjectOpen:
            return QStringLiteral("Operation is not allowed when the object is open.");
        case adErrProviderNotFound:
            return QStringLiteral("Provider cannot be found. It may not be properly installed.");
        case adErrInvalidConnection:
            return QStringLiteral(
                "The connection cannot be used to perform this operation. It is either closed or "
                "invalid in this context.");
        case adErrDataConversion:
            return QStringLiteral(
                "Application uses a value of the wrong type for the current operation.");
        default:
            return {};
    }
}

void lanzarErrorAdo(long number, const QString& source) {
    throw platform::RunError(number, mensajeErrorAdo(number), source);
}

void lanzarFalloProveedor(const FalloProveedor& fallo, Errors& errores) {
    for (const Error& e : fallo.records) {
        errores.Append(e);
    }
    if (fallo.records.empty()) {
        throw platform::RunError(kProviderFailure, QStringLiteral("Unspecified error"),
                                 QStringLiteral("Microsoft OLE DB Provider for SQL Server"));
    }
    const Error& first = fallo.records.front();
    throw platform::RunError(first.Number, first.Description, first.Source, first.NativeError);
}

}  // namespace ado
