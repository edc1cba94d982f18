// SQL Server's - * / % as SQL functions: qx_resta, qx_producto, qx_cociente and
// qx_resto take the two operands and, when the translation knows them, each
// operand's type as a code (valores::TipoNumero::codigo). A float result is
// marked with a subtype so that the calls above it (and qx_suma) keep it binary.
#include "ado/embedded/FuncionesAritmetica.h"

#include "ado/embedded/FuncionesSql.h"
#include "ado/embedded/valores/Aritmetica.h"

namespace ado::embedded {

using namespace sql;
using valores::Operacion;
using valores::TipoNumero;

namespace {

TipoNumero tipoArgumento(sqlite3_context* ctx, int argc, sqlite3_value** argv, int k) {
    Q_UNUSED(ctx);
    if (argc > 2 + k) {
        const TipoNumero t = TipoNumero::deCodigo(sqlite3_value_int64(argv[2 + k]));
        if (t.conocido()) {
            return t;
        }
    }
    if (sqlite3_value_subtype(argv[k]) == kSubtipoFlotante) {
        return {TipoNumero::Clase::Flotante, {}};
    }
    return {};
}

void operarSql(sqlite3_context* ctx, int argc, sqlite3_value** argv, Operacion op) {
    if (nulo(argv[0]) || nulo(argv[1])) {
        return sqlite3_result_null(ctx);
    }
    try {
        TipoNumero tr;
        const QVariant r =
            valores::operar(op, valorDe(argv[0]), tipoArgumento(ctx, argc, argv, 0),
                            valorDe(argv[1]), tipoArgumento(ctx, argc, argv, 1), &tr);
        resultadoValor(ctx, r);
        if (tr.clase == TipoNumero::Clase::Flotante) {
            sqlite3_result_subtype(ctx, kSubtipoFlotante);
        }
    } catch (const valores::FalloValor& f) {
        errorValor(ctx, f);
    }
}

// One typed "+" where a date takes part (a chain of plain "+" is qx_suma).
QX_FN(fnMas) {
    operarSql(ctx, argc, argv, Operacion::Suma);
}

QX_FN(fnResta) {
    operarSql(ctx, argc, argv, Operacion::Resta);
}

QX_FN(fnProducto) {
    operarSql(ctx, argc, argv, Operacion::Producto);
}

QX_FN(fnCociente) {
    operarSql(ctx, argc, argv, Operacion::Cociente);
}

QX_FN(fnResto) {
    operarSql(ctx, argc, argv, Operacion::Resto);
}

// The name SQL Server's 402 gives an operand of & | ^ that is not an integer.
QString nombreOperandoBits(sqlite3_value* v, TipoNumero t) {
    if (t.conocido()) {
        return valores::nombreTipo(t);
    }
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return QStringLiteral("int");
        case SQLITE_FLOAT:
            return sqlite3_value_subtype(v) == kSubtipoFlotante ? QStringLiteral("float")
                                                                : QStringLiteral("numeric");
        case SQLITE_BLOB:
            return QStringLiteral("varbinary");
        default:
            return QStringLiteral("varchar");
    }
}

bool operandoEntero(sqlite3_value* v, TipoNumero t) {
    if (t.conocido()) {
        return t.clase == TipoNumero::Clase::Entero || t.clase == TipoNumero::Clase::EnteroGrande;
    }
    return sqlite3_value_type(v) == SQLITE_INTEGER;
}

// qx_bits(a, b, op, ta, tb): SQL Server's & | ^ on integers; any other type
// fails with 402, as the server refuses it.
QX_FN(fnBits) {
    Q_UNUSED(argc);
    const TipoNumero ta = TipoNumero::deCodigo(sqlite3_value_int64(argv[3]));
    const TipoNumero tb = TipoNumero::deCodigo(sqlite3_value_int64(argv[4]));
    const auto* op = reinterpret_cast<const char*>(sqlite3_value_text(argv[2]));
    const char c = op ? op[0] : '&';
    // A null of no known type goes with anything; a typed one is still its type.
    const auto rechazado = [](sqlite3_value* v, TipoNumero t) {
        return nulo(v) ? t.conocido() && !operandoEntero(v, t) : !operandoEntero(v, t);
    };
    if (rechazado(argv[0], ta) || rechazado(argv[1], tb)) {
        return errorValor(
            ctx, {402, QStringLiteral("The data types %1 and %2 are incompatible in "
                                      "the '%3' operator.")
                           .arg(nombreOperandoBits(argv[0], ta), nombreOperandoBits(argv[1], tb),
                                QString(QLatin1Char(c)))});
    }
    if (nulo(argv[0]) || nulo(argv[1])) {
        return sqlite3_result_null(ctx);
    }
    const qint64 x = sqlite3_value_int64(argv[0]);
    const qint64 y = sqlite3_value_int64(argv[1]);
    sqlite3_result_int64(ctx, c == '&' ? (x & y) : c == '|' ? (x | y) : (x ^ y));
}

// ROUND(x, n[, f]) on the exact decimal of x: halves away from zero, f <> 0
// cuts instead; integers and floats as SQL Server rounds them.
QX_FN(fnRound) {
    if (nulo(argv[0]) || nulo(argv[1])) {
        return sqlite3_result_null(ctx);
    }
    const int n = sqlite3_value_int(argv[1]);
    const bool truncar = argc > 2 && !nulo(argv[2]) && sqlite3_value_int(argv[2]) != 0;
    try {
        const int tipo = sqlite3_value_numeric_type(argv[0]);
        if (tipo == SQLITE_INTEGER) {
            const auto d = valores::Decimal::deEntero(sqlite3_value_int64(argv[0]));
            const auto r = valores::redondear(d, n, truncar);
            return sqlite3_result_int64(ctx, static_cast<qint64>(r.unidades()));
        }
        const double x = sqlite3_value_double(argv[0]);
        const auto d = valores::Decimal::deDouble(x);
        if (!d) {
            return sqlite3_result_double(ctx, x);
        }
        sqlite3_result_double(ctx, valores::redondear(*d, n, truncar).aDouble());
        if (sqlite3_value_subtype(argv[0]) == kSubtipoFlotante) {
            sqlite3_result_subtype(ctx, kSubtipoFlotante);
        }
    } catch (const valores::FalloValor& f) {
        errorValor(ctx, f);
    }
}

// A sum of ints: an int, or 8115 past its range.
QX_FN(fnInt) {
    Q_UNUSED(argc);
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        const qint64 x = sqlite3_value_int64(argv[0]);
        if (x > 2147483647 || x < -2147483648LL) {
            return errorValor(ctx, {8115, QStringLiteral("Arithmetic overflow error converting "
                                                         "expression to data type int.")});
        }
    }
    sqlite3_result_value(ctx, argv[0]);
}

// A float column's value, marked as float for the arithmetic above it.
QX_FN(fnFlotante) {
    Q_UNUSED(argc);
    sqlite3_result_value(ctx, argv[0]);
    if (sqlite3_value_type(argv[0]) == SQLITE_FLOAT) {
        sqlite3_result_subtype(ctx, kSubtipoFlotante);
    }
}

}  // namespace

void registrarAritmetica(sqlite3* db) {
#ifdef SQLITE_RESULT_SUBTYPE
    const int flags = SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_SUBTYPE | SQLITE_RESULT_SUBTYPE;
#else
    const int flags = SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_SUBTYPE;
#endif
    struct {
        const char* nombre;
        void (*f)(sqlite3_context*, int, sqlite3_value**);
    } funciones[] = {{"qx_mas", fnMas},
                     {"qx_resta", fnResta},
                     {"qx_producto", fnProducto},
                     {"qx_cociente", fnCociente},
                     {"qx_resto", fnResto}};
    for (const auto& f : funciones) {
        for (const int n : {2, 4}) {
            sqlite3_create_function_v2(db, f.nombre, n, flags, nullptr, f.f, nullptr, nullptr,
                                       nullptr);
        }
    }
    sqlite3_create_function_v2(db, "qx_int", 1, flags, nullptr, fnInt, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "qx_bits", 5, flags, nullptr, fnBits, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "qx_flotante", 1, flags, nullptr, fnFlotante, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db, "round", 2, flags, nullptr, fnRound, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "round", 3, flags, nullptr, fnRound, nullptr, nullptr, nullptr);
}

}  // namespace ado::embedded
