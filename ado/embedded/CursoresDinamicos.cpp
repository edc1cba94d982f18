// DYNAMIC cursors: the kind SQL Server gives one at OPEN, and the rows read
// again at each FETCH after a write, keeping the cursor on its row.
#include "ado/embedded/ConexionEmbebida.h"
#include "ado/embedded/Cursores.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/Traductor.h"

#include <unordered_set>

namespace ado::embedded {

namespace {

bool esPalabraEn(const Token& t, std::initializer_list<const char*> palabras) {
    for (const char* p : palabras) {
        if (t.es(p)) {
            return true;
        }
    }
    return false;
}

// The columns an ORDER BY names, or nothing when it orders by anything other
// than plain columns (an expression or a position needs a sort).
std::optional<QStringList> columnasDeOrden(const std::vector<Token>& t, int desde, int hasta) {
    const int orden = buscarEnNivel(t, desde, hasta, [&](int k) {
        return t[k].es("ORDER") && k + 1 < hasta && t[k + 1].es("BY");
    });
    QStringList columnas;
    if (orden == hasta) {
        return columnas;
    }
    for (int i = orden + 2; i < hasta;) {
        int k = i;
        const QString nombre = leerNombreObjeto(t, k, hasta);
        if (nombre.isEmpty()) {
            return std::nullopt;
        }
        columnas << nombre;
        if (k < hasta && (t[k].es("ASC") || t[k].es("DESC"))) {
            ++k;
        }
        if (k < hasta && !t[k].simbolo(',')) {
            return std::nullopt;
        }
        i = k + 1;
    }
    return columnas;
}

struct Indices {
    std::vector<QStringList> columnas;  // each index's, in order
    bool unico = false;                 // some unique index (or an identity)
};

Indices indicesDe(sqlite3* db, const QString& tabla) {
    Indices r;
    Sentencia pk(db, QStringLiteral("SELECT name FROM pragma_table_info(?1) WHERE pk = 1 AND "
                                    "upper(type) = 'INTEGER' AND (SELECT count(*) FROM "
                                    "pragma_table_info(?1) WHERE pk > 0) = 1"));
    pk.bind(1, QVariant(tabla));
    if (pk.step()) {
        r.columnas.push_back({pk.texto(0)});
        r.unico = true;
    }
    Sentencia lista(db, QStringLiteral("SELECT name, \"unique\" FROM pragma_index_list(?1)"));
    lista.bind(1, QVariant(tabla));
    while (lista.step()) {
        r.unico = r.unico || lista.entero(1) != 0;
        Sentencia info(db, QStringLiteral("SELECT name FROM pragma_index_info(?1) ORDER BY seqno"));
        info.bind(1, QVariant(lista.texto(0)));
        QStringList cols;
        while (info.step()) {
            cols << info.texto(0);
        }
        r.columnas.push_back(cols);
    }
    return r;
}

bool cubierto(const Indices& indices, const QStringList& orden) {
    if (orden.isEmpty()) {
        return true;
    }
    for (const QStringList& cols : indices.columnas) {
        if (cols.size() < orden.size()) {
            continue;
        }
        bool iguales = true;
        for (int k = 0; k < orden.size() && iguales; ++k) {
            iguales = cols[k].compare(orden[k], Qt::CaseInsensitive) == 0;
        }
        if (iguales) {
            return true;
        }
    }
    return false;
}

void comoCopia(Cursor& c) {
    c.dinamico = false;
    c.keyset = false;
    c.soloLectura = true;
    c.cuentaFilas = true;
}

}  // namespace

// A SELECT that SQL Server can only give as a copy (a static cursor): no
// table, or a grouping, DISTINCT, UNION, HAVING or an aggregate.
bool soloComoCopia(const std::vector<Token>& t, int desde, int hasta) {
    const int from = buscarEnNivel(t, desde, hasta, [&](int k) { return t[k].es("FROM"); });
    if (from == hasta) {
        return true;
    }
    const int agrupa = buscarEnNivel(t, desde, hasta, [&](int k) {
        return esPalabraEn(t[k], {"GROUP", "DISTINCT", "UNION", "HAVING", "EXCEPT", "INTERSECT"}) ||
               (k < from && k + 1 < hasta && t[k + 1].simbolo('(') &&
                esPalabraEn(t[k], {"COUNT", "COUNT_BIG", "SUM", "AVG", "MIN", "MAX", "STRING_AGG",
                                   "STDEV", "VAR"}));
    });
    return agrupa != hasta;
}

void ConexionEmbebida::elegirClaseDinamica(Cursor& c) {
    const auto& t = c.lote->tokens;
    // SQL Server's conversions of a dynamic cursor, in its order: a query it
    // can only copy is static; one whose order needs a sort is keyset, and
    // static when its table has no unique index.
    if (soloComoCopia(t, c.desde, c.hasta)) {
        return comoCopia(c);
    }
    if (c.filas.tablaBase.isEmpty()) {
        lanzarNoSoportado(QStringLiteral("DYNAMIC cursor over more than one table"));
    }
    const auto orden = columnasDeOrden(t, c.desde, c.hasta);
    const Indices indices = indicesDe(db_.get(), c.filas.tablaBase);
    if (orden && cubierto(indices, *orden)) {
        return;
    }
    if (!indices.unico || !c.filas.todasDeLaTabla) {
        return comoCopia(c);
    }
    c.dinamico = false;
    c.keyset = true;
    c.cuentaFilas = true;
}

void ConexionEmbebida::releerDinamico(Cursor& c) {
    const long long cambios = sqlite3_total_changes64(db_.get());
    const long long version =
        valorSql(db_.get(), QStringLiteral("PRAGMA data_version")).toLongLong();
    if (cambios == c.cambiosLeidos && version == c.versionLeida) {
        return;
    }
    Nodo consulta;
    consulta.tipo = Tipo::Select;
    consulta.desde = c.desde;
    consulta.hasta = c.hasta;
    Plan& p = plan(*c.lote, consulta);
    // The SELECT's variables keep the values they had at OPEN.
    std::swap(variables_, c.variablesAlAbrir);
    struct Devolver {
        std::unordered_map<QString, QVariant>& a;
        std::unordered_map<QString, QVariant>& b;
        ~Devolver() { std::swap(a, b); }
    } devolver{variables_, c.variablesAlAbrir};
    enlazarVariables(p.stmt);
    FilasCrudas nuevas;
    try {
        nuevas = leerFilasCrudas(p.stmt, p.tablaBase);
        p.stmt.reset();
    } catch (const FalloSqlite& f) {
        p.stmt.reset();
        lanzarDesdeSqlite(*this, f, p.verbo, p.destino);
    }
    // The same row where it is now; a row gone leaves the cursor just after the
    // nearest earlier row that is still there.
    std::unordered_map<qlonglong, long> dondeEsta;
    for (std::size_t k = 0; k < nuevas.localizadores.size(); ++k) {
        dondeEsta.emplace(nuevas.localizadores[k].toLongLong(), static_cast<long>(k));
    }
    const long total = static_cast<long>(c.filas.filas.size());
    long nueva = c.posicion < 0 ? -1 : static_cast<long>(nuevas.filas.size());
    bool hueco = false;
    if (c.posicion >= 0 && c.posicion < total) {
        nueva = -1;
        hueco = true;
        for (long k = c.posicion; k >= 0; --k) {
            auto it =
                dondeEsta.find(c.filas.localizadores[static_cast<std::size_t>(k)].toLongLong());
            if (it != dondeEsta.end()) {
                nueva = it->second;
                hueco = c.hueco || k != c.posicion;
                break;
            }
        }
    }
    c.filas = std::move(nuevas);
    c.posicion = nueva;
    c.hueco = hueco;
    c.cambiosLeidos = cambios;
    c.versionLeida = version;
}

}  // namespace ado::embedded
