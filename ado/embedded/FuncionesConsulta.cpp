// The checks that the query forms written onto SQLite's LIMIT and recursive
// common table expressions need at run time, with SQL Server's errors.
#include "ado/embedded/FuncionesSql.h"

#include <cmath>

namespace ado::embedded {

using namespace sql;

namespace {

void fallo(sqlite3_context* ctx, long numero, const QString& mensaje) {
    errorValor(ctx, {numero, mensaje});
}

// qx_recursion(level of the row read, limit): the level of the row made from
// it; past the limit the statement ends, as on the server.
QX_FN(fnRecursion) {
    Q_UNUSED(argc);
    const qint64 nivel = sqlite3_value_int64(argv[0]) + 1;
    const qint64 maximo = sqlite3_value_int64(argv[1]);
    if (maximo > 0 && nivel > maximo) {
        return fallo(ctx, 530,
                     QStringLiteral("The statement terminated. The maximum recursion %1 has been "
                                    "exhausted before statement completion.")
                         .arg(maximo));
    }
    sqlite3_result_int64(ctx, nivel);
}

// TOP (n): a count of rows, never negative or NULL.
QX_FN(fnTope) {
    Q_UNUSED(argc);
    const int tipo = sqlite3_value_numeric_type(argv[0]);
    const double n = sqlite3_value_double(argv[0]);
    if (tipo == SQLITE_NULL || n < 0 || (tipo != SQLITE_INTEGER && tipo != SQLITE_FLOAT)) {
        return fallo(ctx, 1014, QStringLiteral("A TOP or FETCH clause contains an invalid value."));
    }
    if (tipo == SQLITE_FLOAT && n != std::floor(n)) {
        return fallo(ctx, 1060,
                     QStringLiteral("The number of rows provided for a TOP or FETCH clauses row "
                                    "count parameter must be an integer."));
    }
    sqlite3_result_int64(ctx, static_cast<qint64>(n));
}

// TOP (p) PERCENT of `filas` rows: rounded up.
QX_FN(fnTopePorcentaje) {
    Q_UNUSED(argc);
    const double p = sqlite3_value_double(argv[1]);
    if (nulo(argv[1]) || p < 0 || p > 100) {
        return fallo(ctx, 1031, QStringLiteral("Percent values must be between 0 and 100."));
    }
    const double filas = static_cast<double>(sqlite3_value_int64(argv[0]));
    sqlite3_result_int64(ctx, static_cast<qint64>(std::ceil(filas * p / 100.0 - 1e-9)));
}

QX_FN(fnDesplazamiento) {
    Q_UNUSED(argc);
    if (nulo(argv[0]) || sqlite3_value_int64(argv[0]) < 0) {
        return fallo(ctx, 10742,
                     QStringLiteral("The offset specified in a OFFSET clause may not be negative."));
    }
    sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
}

QX_FN(fnFilasFetch) {
    Q_UNUSED(argc);
    if (nulo(argv[0]) || sqlite3_value_int64(argv[0]) <= 0) {
        return fallo(ctx, 10744,
                     QStringLiteral("The number of rows provided for a FETCH clause must be "
                                    "greater then zero."));
    }
    sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
}

// STRING_SPLIT's separator: one character.
QX_FN(fnSeparador) {
    Q_UNUSED(argc);
    if (nulo(argv[0]) || arg(argv[0]).size() != 1) {
        return fallo(ctx, 214,
                     QStringLiteral("Procedure expects parameter 'separator' of type "
                                    "'nchar(1)/nvarchar(1)'."));
    }
    sqlite3_result_value(ctx, argv[0]);
}

}  // namespace

void sql::registrarFuncionesConsulta(sqlite3* db) {
    const int flags = SQLITE_UTF16 | SQLITE_DETERMINISTIC;
    const struct {
        const char* nombre;
        int argumentos;
        void (*f)(sqlite3_context*, int, sqlite3_value**);
    } funciones[] = {{"qx_recursion", 2, fnRecursion},
                     {"qx_tope", 1, fnTope},
                     {"qx_tope_porcentaje", 2, fnTopePorcentaje},
                     {"qx_desplazamiento", 1, fnDesplazamiento},
                     {"qx_filas_fetch", 1, fnFilasFetch},
                     {"qx_separador", 1, fnSeparador}};
    for (const auto& f : funciones) {
        sqlite3_create_function_v2(db, f.nombre, f.argumentos, flags, nullptr, f.f, nullptr,
                                   nullptr, nullptr);
    }
}

}  // namespace ado::embedded
