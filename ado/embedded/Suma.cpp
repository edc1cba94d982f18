// SQL Server's "+" over a whole chain: a + b + c + ... is one call of
// qx_suma(a, b, c, ...) folded from the left, so a chain of any length is one
// flat call instead of calls nested as deep as the chain is long (which SQLite's
// parser cannot take past a few dozen, and which took time in the square of the
// length to write). A chain longer than one call's arguments is split into
// qx_lista(...) groups that carry their values, in order, to the call above.
#include "ado/embedded/Suma.h"

#include "ado/embedded/FuncionesAritmetica.h"
#include "ado/embedded/FuncionesSql.h"
#include "ado/embedded/valores/Aritmetica.h"

#include <QByteArray>
#include <QtEndian>
#include <cstring>
#include <vector>

namespace ado::embedded {

using namespace sql;

namespace {

// Marks a qx_lista value, so that a blob the query holds is never taken for one.
constexpr unsigned int kSubtipoLista = 0x51;
// In a qx_lista's type byte: the value is a float.
constexpr int kMarcaFlotante = 0x40;

// One operand or partial result of the fold.
struct Valor {
    int tipo = SQLITE_NULL;
    qint64 entero = 0;
    double real = 0;
    QString texto;
    QByteArray octetos;
    bool flotante = false;  // a float or real: added in binary
};

Valor leer(sqlite3_value* v) {
    Valor r;
    r.tipo = sqlite3_value_type(v);
    switch (r.tipo) {
        case SQLITE_INTEGER:
            r.entero = sqlite3_value_int64(v);
            break;
        case SQLITE_FLOAT:
            r.real = sqlite3_value_double(v);
            r.flotante = sqlite3_value_subtype(v) == kSubtipoFlotante;
            break;
        case SQLITE_TEXT:
            r.texto = arg(v);
            break;
        case SQLITE_BLOB:
            r.octetos =
                QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
            break;
        default:
            break;
    }
    return r;
}

// a + b as SQL Server's "+": texts joined, binaries joined, numbers added
// (integers as integers, floats in binary, everything else exactly). Returns
// false with `error` set when a text is not a number.
bool sumar(Valor& a, const Valor& b, valores::FalloValor* error) {
    if (a.tipo == SQLITE_NULL || b.tipo == SQLITE_NULL) {
        a = Valor{};
        return true;
    }
    if (a.tipo == SQLITE_TEXT && b.tipo == SQLITE_TEXT) {
        a.texto += b.texto;
        return true;
    }
    if (a.tipo == SQLITE_BLOB || b.tipo == SQLITE_BLOB) {
        auto octetos = [](const Valor& v) {
            return v.tipo == SQLITE_BLOB ? v.octetos
                   : v.tipo == SQLITE_TEXT
                       ? v.texto.toUtf8()
                       : QByteArray::number(v.tipo == SQLITE_INTEGER ? v.entero : v.real);
        };
        a.octetos = octetos(a) + octetos(b);
        a.tipo = SQLITE_BLOB;
        return true;
    }
    if (a.tipo == SQLITE_INTEGER && b.tipo == SQLITE_INTEGER &&
        !__builtin_add_overflow(a.entero, b.entero, &a.entero)) {
        return true;  // the common case, without the general path's cost
    }
    auto variante = [](const Valor& v) {
        return v.tipo == SQLITE_INTEGER ? QVariant(v.entero)
               : v.tipo == SQLITE_FLOAT ? QVariant(v.real)
                                        : QVariant(v.texto);
    };
    auto tipo = [](const Valor& v) {
        return v.flotante ? valores::TipoNumero{valores::TipoNumero::Clase::Flotante, {}}
                          : valores::TipoNumero{};
    };
    try {
        valores::TipoNumero tr;
        const QVariant r = valores::operar(valores::Operacion::Suma, variante(a), tipo(a),
                                           variante(b), tipo(b), &tr);
        a = Valor{};
        if (r.typeId() == QMetaType::QString) {
            a.tipo = SQLITE_TEXT;  // a date moved by a number of days
            a.texto = r.toString();
        } else if (r.typeId() == QMetaType::LongLong) {
            a.tipo = SQLITE_INTEGER;
            a.entero = r.toLongLong();
        } else {
            a.tipo = SQLITE_FLOAT;
            a.real = r.toDouble();
            a.flotante = tr.clase == valores::TipoNumero::Clase::Flotante;
        }
        return true;
    } catch (const valores::FalloValor& f) {
        *error = f;
        return false;
    }
}

// qx_lista's packing: per value its type byte, then 8 bytes for numbers or a
// 4-byte length and the bytes for texts (UTF-8) and binaries.
void empaquetar(QByteArray& salida, sqlite3_value* v) {
    if (sqlite3_value_subtype(v) == kSubtipoLista && sqlite3_value_type(v) == SQLITE_BLOB) {
        salida.append(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
        return;
    }
    const int tipo = sqlite3_value_type(v);
    const bool flotante = tipo == SQLITE_FLOAT && sqlite3_value_subtype(v) == kSubtipoFlotante;
    salida.append(static_cast<char>(tipo | (flotante ? kMarcaFlotante : 0)));
    auto ocho = [&](quint64 x) {
        char b[8];
        qToLittleEndian(x, b);
        salida.append(b, 8);
    };
    auto largo = [&](const char* p, int n) {
        char b[4];
        qToLittleEndian(static_cast<quint32>(n), b);
        salida.append(b, 4);
        salida.append(p, n);
    };
    switch (tipo) {
        case SQLITE_INTEGER:
            ocho(static_cast<quint64>(sqlite3_value_int64(v)));
            break;
        case SQLITE_FLOAT: {
            const double d = sqlite3_value_double(v);
            quint64 x = 0;
            std::memcpy(&x, &d, 8);
            ocho(x);
            break;
        }
        case SQLITE_TEXT:
            largo(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
            break;
        case SQLITE_BLOB:
            largo(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
            break;
        default:
            break;
    }
}

// The values a qx_lista packed, in order, handed to `f` until it returns false.
template <class F>
bool desempaquetar(const char* p, int n, F&& f) {
    int i = 0;
    while (i < n) {
        Valor v;
        v.tipo = static_cast<unsigned char>(p[i++]);
        v.flotante = (v.tipo & kMarcaFlotante) != 0;
        v.tipo &= ~kMarcaFlotante;
        if (v.tipo == SQLITE_INTEGER || v.tipo == SQLITE_FLOAT) {
            const quint64 x = qFromLittleEndian<quint64>(p + i);
            i += 8;
            if (v.tipo == SQLITE_INTEGER) {
                v.entero = static_cast<qint64>(x);
            } else {
                std::memcpy(&v.real, &x, 8);
            }
        } else if (v.tipo == SQLITE_TEXT || v.tipo == SQLITE_BLOB) {
            const int largo = static_cast<int>(qFromLittleEndian<quint32>(p + i));
            i += 4;
            if (v.tipo == SQLITE_TEXT) {
                v.texto = QString::fromUtf8(p + i, largo);
            } else {
                v.octetos = QByteArray(p + i, largo);
            }
            i += largo;
        }
        if (!f(v)) {
            return false;
        }
    }
    return true;
}

void darValor(sqlite3_context* ctx, const Valor& v) {
    switch (v.tipo) {
        case SQLITE_INTEGER:
            return sqlite3_result_int64(ctx, v.entero);
        case SQLITE_FLOAT:
            sqlite3_result_double(ctx, v.real);
            if (v.flotante) {
                sqlite3_result_subtype(ctx, kSubtipoFlotante);
            }
            return;
        case SQLITE_TEXT:
            return resultado(ctx, v.texto);
        case SQLITE_BLOB:
            return sqlite3_result_blob(ctx, v.octetos.constData(),
                                       static_cast<int>(v.octetos.size()), SQLITE_TRANSIENT);
        default:
            return sqlite3_result_null(ctx);
    }
}

QX_FN(fnSuma) {
    Valor acumulado;
    bool primero = true;
    valores::FalloValor error;
    auto agregar = [&](const Valor& v) {
        if (primero) {
            acumulado = v;
            primero = false;
            return true;
        }
        return sumar(acumulado, v, &error);
    };
    for (int k = 0; k < argc; ++k) {
        sqlite3_value* v = argv[k];
        const bool ok =
            sqlite3_value_subtype(v) == kSubtipoLista && sqlite3_value_type(v) == SQLITE_BLOB
                ? desempaquetar(static_cast<const char*>(sqlite3_value_blob(v)),
                                sqlite3_value_bytes(v), agregar)
                : agregar(leer(v));
        if (!ok) {
            return errorValor(ctx, error);
        }
    }
    darValor(ctx, acumulado);
}

QX_FN(fnLista) {
    QByteArray salida;
    for (int k = 0; k < argc; ++k) {
        empaquetar(salida, argv[k]);
    }
    sqlite3_result_blob(ctx, salida.constData(), static_cast<int>(salida.size()), SQLITE_TRANSIENT);
    sqlite3_result_subtype(ctx, kSubtipoLista);
}

#ifdef SQLITE_RESULT_SUBTYPE
constexpr int kDaSubtipo = SQLITE_RESULT_SUBTYPE;
#else
constexpr int kDaSubtipo = 0;
#endif

}  // namespace

void registrarSuma(sqlite3* db) {
    const int flags = SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_SUBTYPE;
    sqlite3_create_function_v2(db, "qx_suma", -1, flags | kDaSubtipo, nullptr, fnSuma, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(db, "qx_lista", -1, flags | kDaSubtipo, nullptr, fnLista, nullptr,
                               nullptr, nullptr);
}

}  // namespace ado::embedded
