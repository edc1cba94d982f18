// SUM and AVG with SQL Server's results: integers sum and average as integers
// (the average truncated), other numbers are added exactly as the decimals they
// were written as, so that money totals come out to the cent.
#include "ado/embedded/FuncionesAritmetica.h"
#include "ado/embedded/FuncionesSql.h"
#include "ado/embedded/valores/DecimalSql.h"

#include <QtGlobal>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace ado::embedded::sql {

namespace {

using valores::Decimal;

struct Acumulado {
    qint64 filas = 0;
    bool conDecimales = false;  // zeroed memory: every field starts false or 0
    __int128 entero = 0;
    bool hayDecimal = false;
    Decimal exacto;
    bool fallado = false;
    bool flotante = false;  // a float column's values: summed in binary
    double binario = 0;
};

Acumulado* acumulado(sqlite3_context* ctx, bool crear) {
    // SQLite's memory is aligned to 8 bytes and the 128-bit sums need 16. It comes
    // zeroed: a first call finds no rows and no state.
    constexpr std::size_t kAlineado = alignof(Acumulado);
    void* p =
        sqlite3_aggregate_context(ctx, crear ? static_cast<int>(sizeof(Acumulado) + kAlineado) : 0);
    if (!p) {
        return nullptr;
    }
    const auto dir = reinterpret_cast<std::uintptr_t>(p);
    return reinterpret_cast<Acumulado*>((dir + kAlineado - 1) & ~(kAlineado - 1));
}

void sumarExacto(Acumulado& a, const Decimal& d) {
    if (!a.hayDecimal) {
        a.exacto = d;
        a.hayDecimal = true;
        return;
    }
    const int escala = qMax(a.exacto.escala(), d.escala());
    const auto x = a.exacto.conEscala(escala);
    const auto y = d.conEscala(escala);
    if (!x || !y) {
        valores::fallar(8115, QStringLiteral("Arithmetic overflow error converting expression "
                                             "to data type numeric."));
    }
    a.exacto = Decimal(x->unidades() + y->unidades(), escala);
}

// Adds the row's value, or takes it away again (`signo` -1) when a window's
// frame leaves the row behind.
void acumular(sqlite3_context* ctx, sqlite3_value* v, int signo) {
    if (nulo(v)) {
        return;
    }
    Acumulado* a = acumulado(ctx, true);
    if (!a) {
        return sqlite3_result_error_nomem(ctx);
    }
    if (a->fallado) {
        return;
    }
    try {
        a->filas += signo;
        if (sqlite3_value_subtype(v) == kSubtipoFlotante || a->flotante) {
            a->flotante = true;
            a->binario += signo * sqlite3_value_double(v);
            return;
        }
        switch (sqlite3_value_type(v)) {
            case SQLITE_INTEGER:
                a->entero += signo * static_cast<__int128>(sqlite3_value_int64(v));
                return;
            case SQLITE_FLOAT: {
                a->conDecimales = true;
                const auto d = Decimal::deDouble(sqlite3_value_double(v));
                if (!d) {
                    valores::fallar(8115, QStringLiteral("Arithmetic overflow error converting "
                                                         "expression to data type float."));
                }
                return sumarExacto(*a, Decimal(signo * d->unidades(), d->escala()));
            }
            default: {
                const auto d = Decimal::leer(arg(v));
                if (!d) {
                    valores::fallar(8117, QStringLiteral("Operand data type nvarchar is invalid "
                                                         "for sum operator."));
                }
                a->conDecimales = true;
                return sumarExacto(*a, Decimal(signo * d->unidades(), d->escala()));
            }
        }
    } catch (const valores::FalloValor& f) {
        a->fallado = true;
        errorValor(ctx, f);
    }
}

QX_FN(pasoSuma) {
    Q_UNUSED(argc);
    acumular(ctx, argv[0], 1);
}

QX_FN(inversoSuma) {
    Q_UNUSED(argc);
    acumular(ctx, argv[0], -1);
}

// The exact total as a double: given to 15 significant digits, which drops the
// binary noise of products computed in floating point (18.6 * 3).
double aDoble(const Decimal& d) {
    const double x = d.aDouble();
    if (x == 0) {
        return 0;
    }
    const int digitos = 15 - static_cast<int>(std::ceil(std::log10(std::fabs(x))));
    return std::strtod(QByteArray::number(x, 'f', qBound(0, digitos, 30)).constData(), nullptr);
}

// The integers and the decimals together, exactly.
std::optional<Decimal> total(const Acumulado& a) {
    const Decimal enteros(a.entero, 0);
    if (!a.hayDecimal) {
        return enteros;
    }
    const auto x = enteros.conEscala(a.exacto.escala());
    if (!x) {
        return std::nullopt;
    }
    return Decimal(x->unidades() + a.exacto.unidades(), a.exacto.escala());
}

void resultadoEntero(sqlite3_context* ctx, __int128 v) {
    if (v > std::numeric_limits<qint64>::max() || v < std::numeric_limits<qint64>::min()) {
        return errorValor(ctx, {8115, QStringLiteral("Arithmetic overflow error converting "
                                                     "expression to data type bigint.")});
    }
    sqlite3_result_int64(ctx, static_cast<qint64>(v));
}

void finSuma(sqlite3_context* ctx) {
    const Acumulado* a = acumulado(ctx, false);
    if (!a || a->filas == 0 || a->fallado) {
        return sqlite3_result_null(ctx);
    }
    if (a->flotante) {
        return sqlite3_result_double(ctx, a->binario);
    }
    if (!a->conDecimales) {
        return resultadoEntero(ctx, a->entero);
    }
    const auto t = total(*a);
    if (!t) {
        return errorValor(ctx, {8115, QStringLiteral("Arithmetic overflow error converting "
                                                     "expression to data type numeric.")});
    }
    sqlite3_result_double(ctx, aDoble(*t));
}

void finPromedio(sqlite3_context* ctx) {
    const Acumulado* a = acumulado(ctx, false);
    if (!a || a->filas == 0 || a->fallado) {
        return sqlite3_result_null(ctx);
    }
    if (a->flotante) {
        return sqlite3_result_double(ctx, a->binario / static_cast<double>(a->filas));
    }
    if (!a->conDecimales) {
        return resultadoEntero(ctx, a->entero / a->filas);  // truncated, as SQL Server's AVG(int)
    }
    const auto t = total(*a);
    if (!t) {
        return errorValor(ctx, {8115, QStringLiteral("Arithmetic overflow error converting "
                                                     "expression to data type numeric.")});
    }
    try {
        const valores::TipoDecimal tipo{valores::kPrecisionMaxima, t->escala()};
        const Decimal media = valores::dividir(*t, tipo, Decimal::deEntero(a->filas), {19, 0});
        sqlite3_result_double(ctx, aDoble(media));
    } catch (const valores::FalloValor& f) {
        errorValor(ctx, f);
    }
}

}  // namespace

void registrarAgregados(sqlite3* db) {
    const int flags = SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_SUBTYPE;
    // Window functions too (SUM(x) OVER (...)): the running value is the final one
    // computed without ending the accumulation.
    sqlite3_create_window_function(db, "qx_sum", 1, flags, nullptr, pasoSuma, finSuma, finSuma,
                                   inversoSuma, nullptr);
    sqlite3_create_window_function(db, "qx_avg", 1, flags, nullptr, pasoSuma, finPromedio,
                                   finPromedio, inversoSuma, nullptr);
}

}  // namespace ado::embedded::sql
