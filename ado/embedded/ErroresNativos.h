#pragma once

// SQL Server's native errors as the OLE DB provider reports them: the ADO
// number that goes with each native number, the SQLSTATE and the message text.
#include "ado/Errores.h"
#include "ado/Proveedor.h"
#include "ado/embedded/Sqlite.h"

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace ado::embedded {

inline const QString kFuente = QStringLiteral("Microsoft OLE DB Provider for SQL Server");

// One error record for native error `nativo` with SQL Server's message `texto`.
Error errorNativo(long nativo, const QString& texto);

// An informational message (severity 0-10): it lands in Errors without failing.
Error mensajeInformativo(long nativo, const QString& texto, int severidad, int estado = 1);

// RAISERROR's message with `argumentos` put in for its %d, %s... specifications
// (flags, width, precision; "(null)" for a missing or null argument).
QString formatoRaiserror(const QString& formato, const std::vector<QVariant>& argumentos);

// A database file that is not one (empty, another kind of file): SQL Server's
// 5172, naming the file and what is wrong with it.
Error errorCabeceraInvalida(const QString& archivo, const QString& propiedad);

// A damaged page met while reading or writing a database file: SQL Server's
// 824, naming the file.
Error errorArchivoDanado(const QString& archivo);

// Converts whatever a provider call threw into a FalloProveedor (SQLite's
// failures, a lexical fault, memory, anything else) and throws it, so no other
// exception ever leaves the engine. Call it from a catch block only.
[[noreturn]] void relanzarComoFallo(sqlite3* db, const QString& base);

// Throws a FalloProveedor holding that one record.
[[noreturn]] void lanzarNativo(long nativo, const QString& texto);

// "Incorrect syntax near 'X'."
[[noreturn]] void lanzarSintaxis(const QString& cerca);

// A system object, function or procedure of SQL Server's that the embedded
// engine does not provide ("sys.indexes", "fn_listextendedproperty").
Error errorNoSoportado(const QString& nombre);
[[noreturn]] void lanzarNoSoportado(const QString& nombre);

// The lost-link failure (the server dropped the connection).
[[noreturn]] void lanzarEnlacePerdido();

// What the statement was doing when SQLite failed, to word the message.
struct ContextoError {
    QString base;   // database name
    QString verbo;  // "INSERT", "UPDATE", "DELETE" or empty
    QString tabla;  // the table the statement writes, when known
    sqlite3* db = nullptr;
};

// Turns SQLite's failure into SQL Server's error record.
Error traducirFallo(const FalloSqlite& f, const ContextoError& ctx);

// SQL Server's error for one of SQLite's messages about the statement itself
// (MensajesSqlite.cpp); nothing for a message it does not know.
std::optional<Error> errorDeMensajeSqlite(const QString& mensaje, const ContextoError& ctx);

// The marker that a validation trigger puts in front of its message when the
// rule also rolls back the transaction.
inline const QString kMarcaRollback = QStringLiteral("\x01R");

}  // namespace ado::embedded
