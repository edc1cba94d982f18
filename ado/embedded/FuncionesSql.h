#pragma once

// What the files of SQL functions share: reading arguments, giving results, and
// the callbacks that registrarFunciones installs.
#include "ado/embedded/Funciones.h"
#include "ado/embedded/valores/FalloValor.h"

#include <sqlite3.h>
#include <QString>

namespace ado::embedded::sql {

inline QString arg(sqlite3_value* v) {
    const void* p = sqlite3_value_text16(v);
    if (!p) {
        return QString();
    }
    return QString(reinterpret_cast<const QChar*>(p), sqlite3_value_bytes16(v) / 2);
}

inline bool nulo(sqlite3_value* v) {
    return sqlite3_value_type(v) == SQLITE_NULL;
}

inline void resultado(sqlite3_context* ctx, const QString& s) {
    sqlite3_result_text16(ctx, s.utf16(), static_cast<int>(s.size() * 2), SQLITE_TRANSIENT);
}

// Ends the function call with SQL Server's error `f`.
inline void errorValor(sqlite3_context* ctx, const valores::FalloValor& f) {
    const QString m = valores::enMensajeSqlite(f);
    sqlite3_result_error16(ctx, m.utf16(), static_cast<int>(m.size() * 2));
}

// The session that registered the function (its user data).
inline Sesion* sesionDe(sqlite3_context* ctx) {
    return static_cast<Sesion*>(sqlite3_user_data(ctx));
}

// The SQLite value as the value layer holds it (null, qint64, double, QString, QByteArray).
QVariant valorDe(sqlite3_value* v);
// Gives `v` (as valorDe holds it) as the function's result.
void resultadoValor(sqlite3_context* ctx, const QVariant& v);

// OBJECT_ID, COL_LENGTH, SERVERPROPERTY... (FuncionesCatalogo.cpp).
void registrarFuncionesCatalogo(sqlite3* db, Sesion* sesion);

// NEWID, SQL_VARIANT_PROPERTY and the rowversion counter (FuncionesTipos.cpp).
void registrarFuncionesTipos(sqlite3* db);

// The run-time checks of TOP, OFFSET ... FETCH and recursion (FuncionesConsulta.cpp).
void registrarFuncionesConsulta(sqlite3* db);

// STUFF, CONCAT, QUOTENAME... (FuncionesCadena.cpp).
void registrarFuncionesCadena(sqlite3* db);
// LOG, POWER, SQUARE, RAND... (FuncionesNumeros.cpp).
void registrarFuncionesNumeros(sqlite3* db);
// DATEPART, DATENAME, EOMONTH, DATEFROMPARTS... (FuncionesFechaPartes.cpp).
void registrarFuncionesFechaPartes(sqlite3* db, Sesion* sesion);
// STDEV, VAR and STRING_AGG (FuncionesAgregadas.cpp).
void registrarFuncionesAgregadas(sqlite3* db);
// FORMAT (FuncionesFormato.cpp).
void registrarFuncionesFormato(sqlite3* db, Sesion* sesion);

// SUM and AVG with exact decimals (Agregados.cpp).
void registrarAgregados(sqlite3* db);

int compararCi(void*, int n1, const void* a, int n2, const void* b);
int compararFechas(void*, int n1, const void* a, int n2, const void* b);

#define QX_FN(nombre) void nombre(sqlite3_context* ctx, int argc, sqlite3_value** argv)
QX_FN(fnDateadd);
QX_FN(fnDatediff);
QX_FN(fnDatediffBig);
QX_FN(fnConvert);
QX_FN(fnTryConvert);
QX_FN(fnAColumna);
QX_FN(fnAnio);
QX_FN(fnMes);
QX_FN(fnDia);

}  // namespace ado::embedded::sql
