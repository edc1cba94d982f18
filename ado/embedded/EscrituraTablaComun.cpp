// DELETE and UPDATE through a common table expression ("WITH d AS (SELECT ...
// FROM T ...) DELETE FROM d WHERE rn > 1"), which SQL Server allows when the
// expression reads one table. SQLite writes only tables: the expression gets
// the row's locator as a hidden column and the write goes to the table, for
// the rows the expression (and the statement's WHERE) picks.
#include "ado/embedded/EscrituraTablaComun.h"

#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/ListaSeleccion.h"
#include "ado/embedded/Sqlite.h"
#include "ado/embedded/Traductor.h"

namespace ado::embedded {

namespace {

const QString kFila = QStringLiteral("\"qx$fila\"");

struct Expresion {
    QString nombre;
    QStringList columnas;  // written after the name
    int cuerpoDesde = 0;
    int cuerpoHasta = 0;
};

std::vector<Expresion> leer(const std::vector<Token>& t, int a, int verbo) {
    std::vector<Expresion> out;
    for (int i = a + 1; i < verbo;) {
        Expresion e;
        e.nombre = t[i].texto;
        ++i;
        if (t[i].simbolo('(')) {
            const int c = cierreParentesis(t, i, verbo);
            for (int k = i + 1; k < c; ++k) {
                if (!t[k].simbolo(',')) {
                    e.columnas << t[k].texto;
                }
            }
            i = c + 1;
        }
        const int c = cierreParentesis(t, i + 1, verbo);
        e.cuerpoDesde = i + 2;
        e.cuerpoHasta = c;
        out.push_back(e);
        i = c + 1 + (c + 1 < verbo && t[c + 1].simbolo(',') ? 1 : 0);
    }
    return out;
}

// The one table the expression's query reads, its alias, and where its select
// list ends; nothing when it reads more (a join, a union, a grouping).
struct Origen {
    QString tabla;
    QString alias;
    int finLista = 0;
};

std::optional<Origen> origen(const std::vector<Token>& t, const Expresion& e) {
    const int a = e.cuerpoDesde;
    const int b = e.cuerpoHasta;
    if (a >= b || !t[a].es("SELECT") || t[a + 1].es("DISTINCT")) {
        return std::nullopt;
    }
    const int mala = buscarEnNivel(t, a, b, [&](int k) {
        return t[k].es("JOIN") || t[k].es("UNION") || t[k].es("EXCEPT") ||
               t[k].es("INTERSECT") || t[k].es("GROUP") || t[k].es("APPLY");
    });
    if (mala != b) {
        return std::nullopt;
    }
    Origen o;
    itemsSeleccion(t, a, b, &o.finLista);
    if (o.finLista >= b || !t[o.finLista].es("FROM")) {
        return std::nullopt;
    }
    int i = o.finLista + 1;
    o.tabla = leerNombreObjeto(t, i, b);
    if (o.tabla.isEmpty() || (i < b && t[i].simbolo(','))) {
        return std::nullopt;
    }
    o.alias = o.tabla;
    if (i < b && t[i].es("AS")) {
        ++i;
    }
    if (i < b && t[i].esNombre() && !t[i].es("WHERE") && !t[i].es("ORDER") &&
        !t[i].es("WITH") && !t[i].es("OPTION")) {
        o.alias = t[i].texto;
    }
    return o;
}

// The table's column behind the expression's column `nombre`.
QString columnaBase(const std::vector<Token>& t, const Expresion& e, const QString& nombre) {
    const std::vector<ItemSeleccion> items = itemsSeleccion(t, e.cuerpoDesde, e.cuerpoHasta);
    for (std::size_t k = 0; k < items.size(); ++k) {
        const ItemSeleccion& it = items[k];
        const QString visto = k < static_cast<std::size_t>(e.columnas.size())
                                  ? e.columnas[static_cast<qsizetype>(k)]
                                  : it.nombre;
        if (it.estrella) {
            return nombre;  // "SELECT *": the table's own names
        }
        if (visto.compare(nombre, Qt::CaseInsensitive) != 0) {
            continue;
        }
        int i = it.expresionDesde;
        const QString base = leerNombreObjeto(t, i, it.expresionHasta);
        if (!base.isEmpty() && i == it.expresionHasta) {
            return base;
        }
        lanzarNativo(4406, QStringLiteral("Update or insert of view or function '%1' failed "
                                          "because it contains a derived or constant field.")
                               .arg(e.nombre));
    }
    return nombre;
}

}  // namespace

std::optional<QString> escrituraPorTablaComun(const std::vector<Token>& t, int a, int verbo,
                                              int b, const TraducirConsulta& traduccion,
                                              const EnvolverValor& envolver) {
    const TraducirRango tr = [&](int x, int y) { return traduccion(x, y).sql; };
    int i = verbo + 1;
    const bool borra = t[verbo].es("DELETE");
    if (borra && i < b && t[i].es("FROM")) {
        ++i;
    }
    const QString destino = leerNombreObjeto(t, i, b);
    const std::vector<Expresion> expresiones = leer(t, a, verbo);
    const Expresion* e = nullptr;
    for (const Expresion& x : expresiones) {
        if (x.nombre.compare(destino, Qt::CaseInsensitive) == 0) {
            e = &x;
        }
    }
    if (!e) {
        return std::nullopt;
    }
    const auto o = origen(t, *e);
    if (!o) {
        lanzarNoSoportado(QStringLiteral("%1 through a common table expression that reads more "
                                         "than one table")
                              .arg(t[verbo].texto.toUpper()));
    }
    // The expressions again, the target's with the row's locator.
    QStringList partes;
    for (const Expresion& x : expresiones) {
        QString cabeza = citar(x.nombre);
        QStringList cols;
        for (const QString& c : x.columnas) {
            cols << citar(c);
        }
        QString cuerpo;
        if (&x == e) {
            if (!cols.isEmpty()) {
                cols << kFila;
            }
            const Traduccion consulta = traduccion(x.cuerpoDesde, x.cuerpoHasta);
            cuerpo = consulta.sql;
            cuerpo.insert(consulta.posFrom, QStringLiteral(", ") + citar(o->alias) +
                                                QStringLiteral(".rowid AS ") + kFila +
                                                QLatin1Char(' '));
        } else {
            cuerpo = tr(x.cuerpoDesde, x.cuerpoHasta);
        }
        if (!cols.isEmpty()) {
            cabeza += QLatin1Char('(') + cols.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        partes << cabeza + QStringLiteral(" AS (") + cuerpo + QLatin1Char(')');
    }
    const QString con = QStringLiteral("WITH ") + partes.join(QStringLiteral(", "));
    // Past an alias written after the target ("DELETE FROM d x WHERE").
    const int donde = buscarEnNivel(t, i, b, [&](int k) { return t[k].es("WHERE"); });
    const QString filtro = donde < b ? QStringLiteral(" WHERE ") + tr(donde + 1, b) : QString();
    const QString filas = QStringLiteral("rowid IN (SELECT %1 FROM %2%3)")
                              .arg(kFila, citar(e->nombre), filtro);
    if (borra) {
        return con + QStringLiteral(" DELETE FROM ") + citar(o->tabla) + QStringLiteral(" WHERE ") +
               filas;
    }
    if (i >= b || !t[i].es("SET")) {
        lanzarSintaxis(t[qMin(i, b - 1)].texto);
    }
    QStringList asignaciones;
    for (int desde = i + 1; desde < donde;) {
        const int coma = buscarEnNivel(t, desde, donde, [&](int k) { return t[k].simbolo(','); });
        int k = desde;
        const QString columna = leerNombreObjeto(t, k, coma);
        if (columna.isEmpty() || k >= coma || !t[k].simbolo('=')) {
            lanzarSintaxis(t[qMin(k, coma - 1)].texto);
        }
        const QString base = columnaBase(t, *e, columna);
        const QString valor = QStringLiteral("(SELECT %1 FROM %2 WHERE %2.%3 = %4.rowid)")
                                  .arg(tr(k + 1, coma), citar(e->nombre), kFila, citar(o->tabla));
        asignaciones << citar(base) + QStringLiteral(" = ") + envolver(o->tabla, base, valor);
        desde = coma + 1;
    }
    return con + QStringLiteral(" UPDATE ") + citar(o->tabla) + QStringLiteral(" SET ") +
           asignaciones.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + filas;
}

}  // namespace ado::embedded

namespace ado::embedded {

namespace {

Token ficha(const Token& lugar, Clase clase, const QString& texto) {
    Token t = lugar;
    t.clase = clase;
    t.texto = texto;
    t.unicode = false;
    return t;
}

}  // namespace

std::vector<Token> topeComoTablaComun(const std::vector<Token>& t, int a, int verbo, int b) {
    const Token& top = t[verbo + 1];
    int i = verbo + 2;
    int finTope = i;
    if (i < b && t[i].simbolo('(')) {
        finTope = cierreParentesis(t, i, b) + 1;
    } else {
        lanzarSintaxis(i < b ? t[i].texto : top.texto);  // DML takes TOP (n) only
    }
    if (finTope < b && t[finTope].es("PERCENT")) {
        ++finTope;
    }
    i = finTope;
    const bool borra = t[verbo].es("DELETE");
    if (borra && i < b && t[i].es("FROM")) {
        ++i;
    }
    const int tabla = i;
    const int fin = buscarEnNivel(t, i, b, [&](int k) { return t[k].es("OPTION"); });
    const bool inserta = t[verbo].es("INSERT");
    if (!inserta && leerNombreObjeto(t, i, b).isEmpty()) {
        lanzarSintaxis(t[qMin(i, b - 1)].texto);
    }
    const int finTabla = i;
    const int filtro =
        qMin(fin, buscarEnNivel(t, i, b, [&](int k) { return t[k].es("WHERE"); }));
    if (!inserta &&
        buscarEnNivel(t, i, filtro, [&](int k) { return t[k].es("FROM"); }) < filtro) {
        lanzarNoSoportado(t[verbo].texto.toUpper() + QStringLiteral(" TOP with a FROM clause"));
    }
    const Token nombre = ficha(top, Clase::Nombre, QStringLiteral("qx$tope"));
    std::vector<Token> out;
    if (t[verbo].es("INSERT")) {
        // "INSERT TOP (n) INTO T (cols) SELECT ...": the TOP goes to a query over
        // the SELECT, which SQL Server reads in no particular order either.
        int k = tabla;
        if (k < b && t[k].es("INTO")) {
            ++k;
        }
        const int nombreDesde = k;
        leerNombreObjeto(t, k, b);
        if (k < b && t[k].simbolo('(')) {
            k = cierreParentesis(t, k, b) + 1;
        }
        if (k >= b || !t[k].es("SELECT")) {
            lanzarNoSoportado(QStringLiteral("INSERT TOP without a SELECT"));
        }
        out.assign(t.begin() + a, t.begin() + verbo + 1);
        out.push_back(ficha(top, Clase::Palabra, QStringLiteral("INTO")));
        out.insert(out.end(), t.begin() + nombreDesde, t.begin() + k);
        out.push_back(ficha(top, Clase::Palabra, QStringLiteral("SELECT")));
        out.insert(out.end(), t.begin() + verbo + 1, t.begin() + finTope);
        out.push_back(ficha(top, Clase::Simbolo, QStringLiteral("*")));
        out.push_back(ficha(top, Clase::Palabra, QStringLiteral("FROM")));
        out.push_back(ficha(top, Clase::Simbolo, QStringLiteral("(")));
        out.insert(out.end(), t.begin() + k, t.begin() + fin);
        out.push_back(ficha(top, Clase::Simbolo, QStringLiteral(")")));
        out.push_back(ficha(top, Clase::Nombre, QStringLiteral("qx$origen")));
        out.insert(out.end(), t.begin() + fin, t.begin() + b);
        return out;
    }
    if (verbo > a) {
        out.assign(t.begin() + a, t.begin() + verbo);  // "WITH c AS (...)"
        out.push_back(ficha(top, Clase::Simbolo, QStringLiteral(",")));
    } else {
        out.push_back(ficha(top, Clase::Palabra, QStringLiteral("WITH")));
    }
    out.push_back(nombre);
    out.push_back(ficha(top, Clase::Palabra, QStringLiteral("AS")));
    out.push_back(ficha(top, Clase::Simbolo, QStringLiteral("(")));
    out.push_back(ficha(top, Clase::Palabra, QStringLiteral("SELECT")));
    out.insert(out.end(), t.begin() + verbo + 1, t.begin() + finTope);
    out.push_back(ficha(top, Clase::Simbolo, QStringLiteral("*")));
    out.push_back(ficha(top, Clase::Palabra, QStringLiteral("FROM")));
    out.insert(out.end(), t.begin() + tabla, t.begin() + finTabla);
    out.insert(out.end(), t.begin() + filtro, t.begin() + fin);
    out.push_back(ficha(top, Clase::Simbolo, QStringLiteral(")")));
    out.push_back(t[verbo]);
    if (borra) {
        out.push_back(ficha(top, Clase::Palabra, QStringLiteral("FROM")));
        out.push_back(nombre);
    } else {
        out.push_back(nombre);
        out.insert(out.end(), t.begin() + finTabla, t.begin() + filtro);  // SET ...
    }
    out.insert(out.end(), t.begin() + fin, t.begin() + b);  // OPTION (...)
    return out;
}

}  // namespace ado::embedded
