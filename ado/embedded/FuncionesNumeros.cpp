// SQL Server's mathematical functions where SQLite's differ: LOG is the natural
// logarithm (SQLite's is base 10) and takes its base second, POWER keeps its
// first argument's type, an invalid operation is error 3623 rather than NULL;
// SQUARE, ATN2 and RAND, which SQLite lacks.
#include "ado/embedded/FuncionesAritmetica.h"
#include "ado/embedded/FuncionesSql.h"

#include <QRandomGenerator>
#include <cmath>

namespace ado::embedded {

using namespace sql;

namespace {

void flotante(sqlite3_context* ctx, double x) {
    if (!std::isfinite(x)) {
        return errorValor(ctx, {3623, QStringLiteral("An invalid floating point operation "
                                                     "occurred.")});
    }
    sqlite3_result_double(ctx, x);
    sqlite3_result_subtype(ctx, kSubtipoFlotante);  // a float: arithmetic on it stays binary
}

QX_FN(fnLog) {
    if (nulo(argv[0]) || (argc > 1 && nulo(argv[1]))) {
        return sqlite3_result_null(ctx);
    }
    const double x = sqlite3_value_double(argv[0]);
    const double base = argc > 1 ? sqlite3_value_double(argv[1]) : M_E;
    if (x <= 0 || base <= 0 || base == 1) {
        return flotante(ctx, NAN);
    }
    flotante(ctx, argc > 1 ? std::log(x) / std::log(base) : std::log(x));
}

QX_FN(fnLog10) {
    Q_UNUSED(argc);
    if (nulo(argv[0])) {
        return sqlite3_result_null(ctx);
    }
    const double x = sqlite3_value_double(argv[0]);
    flotante(ctx, x <= 0 ? NAN : std::log10(x));
}

QX_FN(fnSqrt) {
    Q_UNUSED(argc);
    if (nulo(argv[0])) {
        return sqlite3_result_null(ctx);
    }
    const double x = sqlite3_value_double(argv[0]);
    flotante(ctx, x < 0 ? NAN : std::sqrt(x));
}

QX_FN(fnSquare) {
    Q_UNUSED(argc);
    if (nulo(argv[0])) {
        return sqlite3_result_null(ctx);
    }
    const double x = sqlite3_value_double(argv[0]);
    flotante(ctx, x * x);
}

QX_FN(fnAtn2) {
    Q_UNUSED(argc);
    if (nulo(argv[0]) || nulo(argv[1])) {
        return sqlite3_result_null(ctx);
    }
    flotante(ctx, std::atan2(sqlite3_value_double(argv[0]), sqlite3_value_double(argv[1])));
}

// POWER(x, y) has x's type: an integer stays an integer (POWER(2, -1) is 0).
QX_FN(fnPower) {
    Q_UNUSED(argc);
    if (nulo(argv[0]) || nulo(argv[1])) {
        return sqlite3_result_null(ctx);
    }
    const double r = std::pow(sqlite3_value_double(argv[0]), sqlite3_value_double(argv[1]));
    if (sqlite3_value_type(argv[0]) != SQLITE_INTEGER ||
        sqlite3_value_subtype(argv[0]) == kSubtipoFlotante) {
        return flotante(ctx, r);
    }
    if (!std::isfinite(r) || std::fabs(r) >= 9.2233720368547758e18) {
        return errorValor(ctx, {232, QStringLiteral("Arithmetic overflow error for type int, "
                                                    "value = %1.")
                                         .arg(r, 0, 'f', 6)});
    }
    sqlite3_result_int64(ctx, static_cast<qint64>(std::trunc(r)));
}

// RAND() and RAND(seed): a seed starts the connection's sequence again, so the
// calls after it repeat, as on the server.
QX_FN(fnRand) {
    auto* generador = static_cast<QRandomGenerator*>(sqlite3_user_data(ctx));
    if (argc > 0 && !nulo(argv[0])) {
        generador->seed(static_cast<quint32>(sqlite3_value_int64(argv[0])));
    }
    flotante(ctx, generador->generateDouble());
}

void liberarGenerador(void* p) {
    delete static_cast<QRandomGenerator*>(p);
}

}  // namespace

void sql::registrarFuncionesNumeros(sqlite3* db) {
    const int flags = SQLITE_UTF16 | SQLITE_DETERMINISTIC;
    const struct {
        const char* nombre;
        int argumentos;
        void (*f)(sqlite3_context*, int, sqlite3_value**);
    } funciones[] = {{"log", 1, fnLog},       {"log", 2, fnLog},       {"log10", 1, fnLog10},
                     {"sqrt", 1, fnSqrt},     {"square", 1, fnSquare}, {"atn2", 2, fnAtn2},
                     {"power", 2, fnPower}};
    for (const auto& f : funciones) {
        sqlite3_create_function_v2(db, f.nombre, f.argumentos, flags, nullptr, f.f, nullptr,
                                   nullptr, nullptr);
    }
    auto* generador = new QRandomGenerator(QRandomGenerator::global()->generate());
    for (int n : {0, 1}) {
        sqlite3_create_function_v2(db, "rand", n, SQLITE_UTF16, generador, fnRand, nullptr,
                                   nullptr, n == 0 ? nullptr : &liberarGenerador);
    }
}

}  // namespace ado::embedded
