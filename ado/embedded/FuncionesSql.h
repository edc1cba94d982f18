#pragma once

// What the files of SQL functions share: reading arguments, giving results, and
// the callbacks that registrarFunciones installs.
#include "ado/embedded/Funciones.h"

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

int compararCi(void*, int n1, const void* a, int n2, const void* b);
int compararFechas(void*, int n1, const void* a, int n2, const void* b);

#define QX_FN(nombre) void nombre(sqlite3_context* ctx, int argc, sqlite3_value** argv)
QX_FN(fnParteFecha);
QX_FN(fnDateadd);
QX_FN(fnDatediff);
QX_FN(fnConvert);

}  // namespace ado::embedded::sql
