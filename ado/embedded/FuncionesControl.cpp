// The functions that a CATCH block reads (ERROR_NUMBER() and its kin), the
// transaction's state (XACT_STATE()), the nesting level (@@NESTLEVEL) and
// @@ROWCOUNT.
// They answer from the session, so none is deterministic.
#include "ado/embedded/FuncionesSql.h"

namespace ado::embedded {

namespace {

using namespace sql;

// The error the innermost running CATCH block handles; null outside CATCH.
const Error* capturado(sqlite3_context* ctx) {
    const Sesion* s = sesionDe(ctx);
    return s->capturados.empty() ? nullptr : &s->capturados.back();
}

QX_FN(fnErrorNumber) {
    const Error* e = capturado(ctx);
    e ? sqlite3_result_int64(ctx, e->NativeError) : sqlite3_result_null(ctx);
}

QX_FN(fnErrorMessage) {
    const Error* e = capturado(ctx);
    e ? resultado(ctx, e->Description) : sqlite3_result_null(ctx);
}

QX_FN(fnErrorSeverity) {
    const Error* e = capturado(ctx);
    e ? sqlite3_result_int(ctx, e->Severidad) : sqlite3_result_null(ctx);
}

QX_FN(fnErrorState) {
    const Error* e = capturado(ctx);
    e ? sqlite3_result_int(ctx, e->Estado) : sqlite3_result_null(ctx);
}

QX_FN(fnErrorLine) {
    const Error* e = capturado(ctx);
    e ? sqlite3_result_int(ctx, e->Linea) : sqlite3_result_null(ctx);
}

QX_FN(fnErrorProcedure) {
    const Error* e = capturado(ctx);
    (e && !e->Procedimiento.isEmpty()) ? resultado(ctx, e->Procedimiento)
                                       : sqlite3_result_null(ctx);
}

QX_FN(fnXactState) {
    const Sesion* s = sesionDe(ctx);
    sqlite3_result_int(ctx, s->trancount == 0 ? 0 : (s->condenada ? -1 : 1));
}

QX_FN(fnNestlevel) {
    sqlite3_result_int(ctx, sesionDe(ctx)->nivel);
}

QX_FN(fnFetchStatus) {
    sqlite3_result_int(ctx, sesionDe(ctx)->fetchStatus);
}

QX_FN(fnRowcount) {
    sqlite3_result_int64(ctx, sesionDe(ctx)->rowcount);
}

QX_FN(fnCursorRows) {
    sqlite3_result_int64(ctx, sesionDe(ctx)->cursorRows);
}

}  // namespace

void registrarFuncionesControl(sqlite3* db, Sesion* sesion) {
    struct Funcion {
        const char* nombre;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    static const Funcion funciones[] = {
        {"error_number", fnErrorNumber}, {"error_message", fnErrorMessage},
        {"error_severity", fnErrorSeverity}, {"error_state", fnErrorState},
        {"error_line", fnErrorLine},       {"error_procedure", fnErrorProcedure},
        {"xact_state", fnXactState},       {"qx_nestlevel", fnNestlevel},
        {"qx_fetch_status", fnFetchStatus}, {"qx_cursor_rows", fnCursorRows},
        {"qx_rowcount", fnRowcount},       {"rowcount_big", fnRowcount}};
    for (const Funcion& f : funciones) {
        sqlite3_create_function_v2(db, f.nombre, 0, SQLITE_UTF8, sesion, f.fn, nullptr, nullptr,
                                   nullptr);
    }
}

}  // namespace ado::embedded
