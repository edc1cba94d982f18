// KEYSET cursors over a join or computed columns: the keyset is, per row, the
// locator of its row in each of the SELECT's tables; a FETCH reads the row
// again by those locators (@@FETCH_STATUS -2 when one of them is gone).
#include "ado/embedded/ConexionEmbebida.h"
#include "ado/embedded/Cursores.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/Traductor.h"

namespace ado::embedded {

namespace {

struct TablaDelFrom {
    QString tabla;
    QString nombre;  // the alias, or the table's own name
};

bool terminaTabla(const Token& t) {
    for (const char* p : {"JOIN", "INNER", "LEFT", "RIGHT", "FULL", "OUTER", "CROSS", "ON", "WHERE",
                          "WITH", "GROUP", "ORDER", "HAVING", "UNION", "OPTION"}) {
        if (t.es(p)) {
            return true;
        }
    }
    return false;
}

// The tables of a FROM clause [desde, hasta) (its first token after FROM), or
// nothing when one of them is not a plain table (a derived table, a function).
std::optional<std::vector<TablaDelFrom>> tablasDelFrom(const std::vector<Token>& t, int desde,
                                                       int hasta) {
    std::vector<TablaDelFrom> out;
    int i = desde;
    while (i < hasta) {
        TablaDelFrom d;
        d.tabla = leerNombreObjeto(t, i, hasta);
        if (d.tabla.isEmpty() || (i < hasta && t[i].simbolo('('))) {
            return std::nullopt;
        }
        d.nombre = d.tabla;
        if (i < hasta && t[i].es("AS")) {
            ++i;
        }
        if (i < hasta && (t[i].clase == Clase::Nombre || t[i].clase == Clase::Palabra) &&
            !terminaTabla(t[i])) {
            d.nombre = t[i++].texto;
        }
        out.push_back(d);
        // On to the next table: after a comma or a JOIN, past any ON condition.
        i = buscarEnNivel(t, i, hasta, [&](int k) { return t[k].simbolo(',') || t[k].es("JOIN"); });
        ++i;
    }
    return out;
}

QString variableClave(std::size_t k) {
    return QStringLiteral("@qx_clave%1").arg(k);
}

}  // namespace

void ConexionEmbebida::abrirKeysetCompuesto(Cursor& c) {
    const Lote& l = *c.lote;
    const auto& t = l.tokens;
    const int from = buscarEnNivel(t, c.desde, c.hasta, [&](int k) { return t[k].es("FROM"); });
    const int finFrom = buscarEnNivel(t, from + 1, c.hasta, [&](int k) {
        return t[k].es("WHERE") || t[k].es("GROUP") || t[k].es("HAVING") || t[k].es("ORDER") ||
               t[k].es("UNION") || t[k].es("OPTION");
    });
    const auto tablas = from < c.hasta ? tablasDelFrom(t, from + 1, finFrom) : std::nullopt;
    if (soloComoCopia(t, c.desde, c.hasta) || !tablas) {
        // SQL Server makes such a keyset cursor a static one.
        c.keyset = false;
        c.soloLectura = true;
        return;
    }
    QStringList claves;
    QStringList condiciones;
    for (std::size_t k = 0; k < tablas->size(); ++k) {
        const QString columna = QLatin1Char('[') + (*tablas)[k].nombre + QStringLiteral("].rowid");
        claves << columna + QStringLiteral(" AS [qx$clave%1]").arg(k);
        condiciones << QStringLiteral("(%1 = %2 OR (%2 IS NULL AND %1 IS NULL))")
                           .arg(columna, variableClave(k));
    }
    // The SELECT once more with each table's locator after its columns.
    auto lectura = std::make_shared<Lote>();
    lectura->fuente = textoDe(l, c.desde, from) + QStringLiteral(", ") +
                      claves.join(QStringLiteral(", ")) + QLatin1Char(' ') +
                      textoDe(l, from, c.hasta);
    lectura->tokens = tokenizar(lectura->fuente);
    Nodo consulta;
    consulta.tipo = Tipo::Select;
    consulta.desde = 0;
    consulta.hasta = static_cast<int>(lectura->tokens.size());
    Plan& p = plan(*lectura, consulta);
    enlazarVariables(p.stmt);
    FilasCrudas filas;
    try {
        filas = leerFilasCrudas(p.stmt, p.tablaBase);
        p.stmt.reset();
    } catch (const FalloSqlite& f) {
        p.stmt.reset();
        lanzarDesdeSqlite(*this, f, p.verbo, p.destino);
    }
    const std::size_t n = tablas->size();
    const std::size_t visibles = filas.columnas.size() - n;
    c.claves.clear();
    for (auto& fila : filas.filas) {
        c.claves.emplace_back(fila.begin() + static_cast<long>(visibles), fila.end());
        fila.resize(visibles);
    }
    filas.columnas.resize(visibles);
    if (filas.tipos.size() > visibles) {
        filas.tipos.resize(visibles);
    }
    c.filas = std::move(filas);
    c.tablasClave.clear();
    for (const TablaDelFrom& d : *tablas) {
        c.tablasClave << d.tabla;
    }
    // And the row again by its locators, from the same FROM clause.
    c.relectura = std::make_shared<Lote>();
    c.relectura->fuente = textoDe(l, c.desde, finFrom) + QStringLiteral(" WHERE ") +
                          condiciones.join(QStringLiteral(" AND "));
    c.relectura->tokens = tokenizar(c.relectura->fuente);
}

bool ConexionEmbebida::releerFilaCompuesta(Cursor& c, long posicion) {
    const auto& claves = c.claves[static_cast<std::size_t>(posicion)];
    std::vector<QString> puestas;
    struct Quitar {
        std::unordered_map<QString, QVariant>& v;
        std::vector<QString>& claves;
        ~Quitar() {
            for (const QString& k : claves) {
                v.erase(k);
            }
        }
    } quitar{variables_, puestas};
    for (std::size_t k = 0; k < claves.size(); ++k) {
        puestas.push_back(variableClave(k).toCaseFolded());
        variables_[puestas.back()] = claves[k];
    }
    Nodo consulta;
    consulta.tipo = Tipo::Select;
    consulta.desde = 0;
    consulta.hasta = static_cast<int>(c.relectura->tokens.size());
    Plan& p = plan(*c.relectura, consulta);
    enlazarVariables(p.stmt);
    FilasCrudas fila;
    try {
        fila = leerFilasCrudas(p.stmt, p.tablaBase);
        p.stmt.reset();
    } catch (const FalloSqlite& f) {
        p.stmt.reset();
        lanzarDesdeSqlite(*this, f, p.verbo, p.destino);
    }
    if (fila.filas.empty()) {
        return false;
    }
    c.filas.filas[static_cast<std::size_t>(posicion)] = std::move(fila.filas.front());
    return true;
}

}  // namespace ado::embedded
