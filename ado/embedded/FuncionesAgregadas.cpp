// The aggregates SQLite lacks: STDEV, STDEVP, VAR, VARP (as window functions
// too) and STRING_AGG with its WITHIN GROUP (ORDER BY ...).
#include "ado/embedded/FuncionesAritmetica.h"
#include "ado/embedded/FuncionesSql.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ado::embedded {

using namespace sql;

namespace {

struct Momentos {
    double n;
    double suma;
    double cuadrados;
};

void acumular(sqlite3_context* ctx, sqlite3_value* v, double signo) {
    if (nulo(v)) {
        return;
    }
    auto* m = static_cast<Momentos*>(sqlite3_aggregate_context(ctx, sizeof(Momentos)));
    if (!m) {
        return sqlite3_result_error_nomem(ctx);
    }
    const double x = sqlite3_value_double(v);
    m->n += signo;
    m->suma += signo * x;
    m->cuadrados += signo * x * x;
}

QX_FN(pasoMomentos) {
    Q_UNUSED(argc);
    acumular(ctx, argv[0], 1);
}

QX_FN(inversoMomentos) {
    Q_UNUSED(argc);
    acumular(ctx, argv[0], -1);
}

// User data: bit 1 the population's (STDEVP, VARP), bit 2 the deviation.
void resultadoMomentos(sqlite3_context* ctx) {
    const auto* m = static_cast<Momentos*>(sqlite3_aggregate_context(ctx, 0));
    const auto clase = reinterpret_cast<std::uintptr_t>(sqlite3_user_data(ctx));
    const bool poblacion = clase & 1;
    if (!m || m->n < (poblacion ? 1 : 2)) {
        return sqlite3_result_null(ctx);
    }
    const double media = m->suma / m->n;
    const double varianza =
        std::max(0.0, (m->cuadrados - m->n * media * media) / (poblacion ? m->n : m->n - 1));
    sqlite3_result_double(ctx, clase & 2 ? std::sqrt(varianza) : varianza);
    sqlite3_result_subtype(ctx, kSubtipoFlotante);
}

struct Pieza {
    QString texto;
    std::vector<QVariant> claves;
};

struct Union {
    QString separador;
    QString sentidos;  // 'A' or 'D' per key
    std::vector<Pieza> piezas;
};

Union** unionDe(sqlite3_context* ctx, bool crear) {
    return static_cast<Union**>(sqlite3_aggregate_context(ctx, crear ? sizeof(Union*) : 0));
}

int rango(const QVariant& v) {
    if (v.isNull()) {
        return 0;
    }
    switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Double:
            return 1;
        case QMetaType::QString:
            return 2;
        default:
            return 3;
    }
}

int comparar(const QVariant& a, const QVariant& b) {
    const int ra = rango(a);
    const int rb = rango(b);
    if (ra != rb || ra == 0) {
        return ra - rb;
    }
    if (ra == 1) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (ra == 2) {
        return a.toString().compare(b.toString(), Qt::CaseInsensitive);
    }
    return a.toByteArray().compare(b.toByteArray());
}

// qx_string_agg(value, separator [, 'AD...', key, ...]).
QX_FN(pasoUnion) {
    if (nulo(argv[0])) {
        return;
    }
    Union** u = unionDe(ctx, true);
    if (!u) {
        return sqlite3_result_error_nomem(ctx);
    }
    if (!*u) {
        *u = new Union{arg(argv[1]), argc > 2 ? arg(argv[2]) : QString(), {}};
    }
    Pieza p{arg(argv[0]), {}};
    for (int i = 3; i < argc; ++i) {
        p.claves.push_back(valorDe(argv[i]));
    }
    (*u)->piezas.push_back(std::move(p));
}

void finUnion(sqlite3_context* ctx) {
    Union** u = unionDe(ctx, false);
    if (!u || !*u) {
        return sqlite3_result_null(ctx);
    }
    Union* x = *u;
    std::stable_sort(x->piezas.begin(), x->piezas.end(), [&](const Pieza& a, const Pieza& b) {
        for (std::size_t k = 0; k < a.claves.size(); ++k) {
            const int c = comparar(a.claves[k], b.claves[k]);
            if (c != 0) {
                const bool desc = static_cast<qsizetype>(k) < x->sentidos.size() &&
                                  x->sentidos[static_cast<qsizetype>(k)] == QLatin1Char('D');
                return desc ? c > 0 : c < 0;
            }
        }
        return false;
    });
    QString r;
    for (std::size_t i = 0; i < x->piezas.size(); ++i) {
        if (i > 0) {
            r += x->separador;
        }
        r += x->piezas[i].texto;
    }
    delete x;
    *u = nullptr;
    resultado(ctx, r);
}

}  // namespace

void sql::registrarFuncionesAgregadas(sqlite3* db) {
    const int flags = SQLITE_UTF16 | SQLITE_DETERMINISTIC;
    const struct {
        const char* nombre;
        std::uintptr_t clase;
    } momentos[] = {{"var", 0}, {"varp", 1}, {"stdev", 2}, {"stdevp", 3}};
    for (const auto& m : momentos) {
        sqlite3_create_window_function(db, m.nombre, 1, flags, reinterpret_cast<void*>(m.clase),
                                       pasoMomentos, resultadoMomentos, resultadoMomentos,
                                       inversoMomentos, nullptr);
    }
    sqlite3_create_function_v2(db, "qx_string_agg", -1, flags, nullptr, nullptr, pasoUnion,
                               finUnion, nullptr);
}

}  // namespace ado::embedded
