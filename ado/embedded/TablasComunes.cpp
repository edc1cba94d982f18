// Common table expressions. SQLite has them, recursive ones too, but knows no
// limit on the depth of a recursion: a query that never stops would hold the
// connection for good. SQL Server stops at 100 levels (530) unless the
// statement asks otherwise, and so does the engine, with a hidden column that
// counts the level of every row.
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/FormasConsulta.h"
#include "ado/embedded/ListaSeleccion.h"
#include "ado/embedded/Sqlite.h"
#include "ado/embedded/Traductor.h"

#include <map>

namespace ado::embedded {

namespace {

const QString kNivel = QStringLiteral("\"qx$nivel\"");

struct TablaComun {
    QString nombre;
    QStringList columnas;  // as written after the name; empty when not
    int cuerpoDesde = 0;   // the query between the parentheses
    int cuerpoHasta = 0;
};

std::vector<TablaComun> leerTablas(const std::vector<Token>& t, int a, int verbo) {
    std::vector<TablaComun> out;
    int i = a + 1;
    while (i < verbo) {
        TablaComun c;
        c.nombre = t[i].texto;
        ++i;
        if (t[i].simbolo('(')) {
            const int cierre = cierreParentesis(t, i, verbo);
            for (int k = i + 1; k < cierre; ++k) {
                if (!t[k].simbolo(',')) {
                    c.columnas << t[k].texto;
                }
            }
            i = cierre + 1;
        }
        const int abre = i + 1;  // after AS
        const int cierre = cierreParentesis(t, abre, verbo);
        c.cuerpoDesde = abre + 1;
        c.cuerpoHasta = cierre;
        out.push_back(c);
        i = cierre + 1;
        if (i < verbo && t[i].simbolo(',')) {
            ++i;
        }
    }
    return out;
}

bool esOperadorConjunto(const Token& t) {
    return t.es("UNION") || t.es("EXCEPT") || t.es("INTERSECT");
}

// Where the tables a member reads name `nombre`: after FROM or JOIN, or after
// a comma of its FROM list.
std::vector<int> referencias(const std::vector<Token>& t, int a, int b, const QString& nombre) {
    std::vector<int> out;
    bool enFrom = false;
    for (int k = a; k < b; ++k) {
        if (t[k].es("FROM")) {
            enFrom = true;
        } else if (t[k].es("WHERE") || t[k].es("GROUP") || t[k].es("HAVING") ||
                   t[k].es("ORDER") || t[k].es("SELECT")) {
            enFrom = false;
        }
        if (k == a || !t[k].esNombre() || t[k].texto.compare(nombre, Qt::CaseInsensitive) != 0) {
            continue;
        }
        const Token& p = t[k - 1];
        if (p.es("FROM") || p.es("JOIN") || p.es("APPLY") || (enFrom && p.simbolo(','))) {
            if (k + 1 >= b || !t[k + 1].simbolo('.')) {
                out.push_back(k);
            }
        }
    }
    return out;
}

// The name the member's query gives the reference at `k`: its alias, or none.
QString aliasDe(const std::vector<Token>& t, int k, int b) {
    if (k + 2 < b && t[k + 1].es("AS")) {
        return t[k + 2].texto;
    }
    if (k + 1 < b && t[k + 1].esNombre() && !t[k + 1].es("OPTION") && !t[k + 1].es("OUTER") &&
        !t[k + 1].es("APPLY")) {
        return t[k + 1].texto;
    }
    return QString();
}

// Where the member's select list ends, to add the level column there.
int finListaMiembro(const std::vector<Token>& t, int a, int b) {
    int fin = b;
    itemsSeleccion(t, a, b, &fin);
    return fin;
}

// A member written with `extra` as its last column and the recursive
// reference renamed.
QString miembro(const std::vector<Token>& t, int a, int b, const QString& extra,
                const std::map<int, QString>& cambios, const TraducirRango& tr) {
    const int finLista = finListaMiembro(t, a, b);
    std::map<int, QString> piezas = cambios;
    piezas[finLista] = QStringLiteral(", ") + extra + QLatin1Char(' ');
    QString out;
    int desde = a;
    for (const auto& [k, texto] : piezas) {
        if (k > desde) {
            out += tr(desde, k) + QLatin1Char(' ');
        }
        out += texto;
        desde = k == finLista ? k : k + 1;  // the list's end keeps its token
    }
    if (desde < b) {
        out += tr(desde, b);
    }
    return out;
}

int maxRecursion(const std::vector<Token>& t, int verbo, int b) {
    const int opcion = buscarEnNivel(t, verbo, b, [&](int k) { return t[k].es("OPTION"); });
    for (int k = opcion; k + 1 < b; ++k) {
        if (t[k].es("MAXRECURSION")) {
            bool ok = false;
            const int n = t[k + 1].texto.toInt(&ok);
            if (!ok || n < 0) {
                lanzarSintaxis(t[k + 1].texto);
            }
            if (n > 32767) {
                lanzarNativo(310, QStringLiteral("The value %1 specified for the MAXRECURSION "
                                                 "option exceeds the allowed maximum of 32767.")
                                      .arg(n));
            }
            return n;
        }
    }
    return 100;
}

QString recursiva(const std::vector<Token>& t, const TablaComun& c, int maximo,
                  const TraducirRango& tr) {
    std::vector<std::pair<int, int>> miembros;
    std::vector<QString> uniones;
    int desde = c.cuerpoDesde;
    while (desde < c.cuerpoHasta) {
        const int op = buscarEnNivel(t, desde, c.cuerpoHasta,
                                     [&](int k) { return esOperadorConjunto(t[k]); });
        miembros.emplace_back(desde, op);
        if (op == c.cuerpoHasta) {
            break;
        }
        const bool todo = op + 1 < c.cuerpoHasta && t[op + 1].es("ALL");
        uniones.push_back(t[op].texto.toUpper() + (todo ? QStringLiteral(" ALL") : QString()));
        desde = op + (todo ? 2 : 1);
    }
    QStringList columnas = c.columnas;
    if (columnas.isEmpty()) {
        int i = 0;
        for (const ItemSeleccion& it :
             itemsSeleccion(t, miembros.front().first, miembros.front().second)) {
            ++i;
            if (it.estrella) {
                lanzarNoSoportado(QStringLiteral("SELECT * in a recursive common table expression"));
            }
            if (it.nombre.isEmpty()) {
                lanzarNativo(8155, QStringLiteral("No column name was specified for column %1 "
                                                  "of '%2'.")
                                       .arg(i)
                                       .arg(c.nombre));
            }
            columnas << it.nombre;
        }
    }
    QStringList citadas;
    for (const QString& col : columnas) {
        citadas << citar(col);
    }
    const QString oculta = citar(QStringLiteral("qx$nivel$") + c.nombre);
    QString cuerpo;
    for (std::size_t m = 0; m < miembros.size(); ++m) {
        const auto [a, b] = miembros[m];
        const std::vector<int> refs = referencias(t, a, b, c.nombre);
        QString extra = QStringLiteral("0");
        std::map<int, QString> cambios;
        if (!refs.empty()) {
            const QString alias = aliasDe(t, refs.front(), b);
            const QString lector = alias.isEmpty() ? c.nombre : alias;
            extra = QStringLiteral("qx_recursion(%1.%2, %3)")
                        .arg(citar(lector), kNivel)
                        .arg(maximo);
            for (int r : refs) {
                const QString a2 = aliasDe(t, r, b);
                cambios[r] = oculta + (a2.isEmpty() ? QStringLiteral(" AS ") + citar(c.nombre)
                                                    : QString());
            }
        }
        if (m > 0) {
            cuerpo += QLatin1Char(' ') + uniones[m - 1] + QLatin1Char(' ');
        }
        cuerpo += miembro(t, a, b, extra, cambios, tr);
    }
    const QString lista = citadas.join(QStringLiteral(", "));
    return QStringLiteral("%1(%2, %3) AS (%4), %5(%2) AS (SELECT %2 FROM %1)")
        .arg(oculta, lista, kNivel, cuerpo, citar(c.nombre));
}

}  // namespace

int verboTrasTablasComunes(const std::vector<Token>& t, int a, int b) {
    if (a >= b || !t[a].es("WITH")) {
        return a;
    }
    int i = a + 1;
    while (i < b) {
        ++i;  // the name
        if (i < b && t[i].simbolo('(')) {
            i = cierreParentesis(t, i, b) + 1;
        }
        if (i + 1 >= b || !t[i].es("AS")) {
            lanzarSintaxis(t[qMin(i, b - 1)].texto);
        }
        i = cierreParentesis(t, i + 1, b) + 1;
        if (i < b && t[i].simbolo(',')) {
            ++i;
            continue;
        }
        break;
    }
    return i;
}

QString traducirTablasComunes(const std::vector<Token>& t, int a, int verbo, int b,
                              const TraducirRango& tr) {
    const int maximo = maxRecursion(t, verbo, b);
    QStringList partes;
    for (const TablaComun& c : leerTablas(t, a, verbo)) {
        if (!referencias(t, c.cuerpoDesde, c.cuerpoHasta, c.nombre).empty()) {
            partes << recursiva(t, c, maximo, tr);
            continue;
        }
        QString cabeza = citar(c.nombre);
        if (!c.columnas.isEmpty()) {
            QStringList citadas;
            for (const QString& col : c.columnas) {
                citadas << citar(col);
            }
            cabeza += QLatin1Char('(') + citadas.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        partes << cabeza + QStringLiteral(" AS (") + tr(c.cuerpoDesde, c.cuerpoHasta) +
                      QLatin1Char(')');
    }
    return QStringLiteral("WITH ") + partes.join(QStringLiteral(", "));
}

int finOpcion(const std::vector<Token>& t, int i, int b) {
    if (i + 1 >= b || !t[i + 1].simbolo('(')) {
        lanzarSintaxis(t[i].texto);
    }
    return cierreParentesis(t, i + 1, b);
}

}  // namespace ado::embedded
