// TOP and OFFSET ... FETCH as SQLite's LIMIT. PERCENT and WITH TIES have no
// LIMIT of their own: the count of rows SQL Server would return is worked out
// by a subquery over the same FROM ... HAVING, so that the query itself keeps
// its shape (its columns' names and types, its ORDER BY).
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/FormasConsulta.h"
#include "ado/embedded/ListaSeleccion.h"
#include "ado/embedded/Traductor.h"

namespace ado::embedded {

namespace {

// Where the query of the SELECT at `select` ends: a closing parenthesis of its
// own level, a set operator, OPTION, or `b`.
int finConsulta(const std::vector<Token>& t, int select, int b) {
    int nivel = 0;
    for (int k = select + 1; k < b; ++k) {
        if (t[k].simbolo('(')) {
            ++nivel;
        } else if (t[k].simbolo(')') && --nivel < 0) {
            return k;
        } else if (nivel == 0 && (t[k].es("UNION") || t[k].es("EXCEPT") ||
                                  t[k].es("INTERSECT") || t[k].es("OPTION") || t[k].simbolo(';'))) {
            return k;
        }
    }
    return b;
}

// The ORDER BY terms of the query, with select-list aliases and ordinals
// replaced by the expressions they stand for (a window's ORDER BY sees neither).
QString terminosOrden(const std::vector<Token>& t, int orden, int fin,
                      const std::vector<ItemSeleccion>& items, const TraducirRango& tr) {
    QStringList out;
    int desde = orden + 2;
    while (desde < fin) {
        const int coma = buscarEnNivel(t, desde, fin, [&](int k) { return t[k].simbolo(','); });
        int hasta = coma;
        QString sentido;
        if (hasta - 1 > desde && (t[hasta - 1].es("ASC") || t[hasta - 1].es("DESC"))) {
            sentido = QLatin1Char(' ') + t[hasta - 1].texto.toUpper();
            --hasta;
        }
        QString termino;
        if (hasta == desde + 1) {
            bool esOrdinal = false;
            const int n = t[desde].clase == Clase::Numero ? t[desde].texto.toInt(&esOrdinal) : 0;
            for (std::size_t k = 0; k < items.size() && termino.isEmpty(); ++k) {
                const ItemSeleccion& it = items[k];
                const bool porNombre =
                    !esOrdinal && !it.nombre.isEmpty() && it.expresionHasta - it.expresionDesde != 1 &&
                    it.nombre.compare(t[desde].texto, Qt::CaseInsensitive) == 0;
                if (porNombre || (esOrdinal && n == static_cast<int>(k) + 1)) {
                    termino = tr(it.expresionDesde, it.expresionHasta);
                }
            }
        }
        out << (termino.isEmpty() ? tr(desde, hasta) : termino) + sentido;
        desde = coma + 1;
    }
    return out.join(QStringLiteral(", "));
}

}  // namespace

Tope traducirTope(const std::vector<Token>& t, int select, int top, int b,
                  const TraducirRango& tr) {
    Tope r;
    int i = top + 1;
    QString n;
    if (i < b && t[i].clase == Clase::Numero) {
        n = t[i].texto;
    } else if (i < b && t[i].simbolo('(')) {
        const int c = cierreParentesis(t, i, b);
        n = QLatin1Char('(') + tr(i + 1, c) + QLatin1Char(')');
        i = c;
    } else {
        lanzarSintaxis(i < b ? t[i].texto : QStringLiteral("TOP"));
    }
    const bool porcentaje = i + 1 < b && t[i + 1].es("PERCENT");
    i += porcentaje ? 1 : 0;
    const bool empates = i + 2 < b && t[i + 1].es("WITH") && t[i + 2].es("TIES");
    i += empates ? 2 : 0;
    r.fin = i;
    if (!porcentaje && !empates) {
        r.limite = QStringLiteral("qx_tope(") + n + QLatin1Char(')');
        return r;
    }
    int finLista = b;
    const std::vector<ItemSeleccion> items = itemsSeleccion(t, select, b, &finLista);
    const int fin = finConsulta(t, select, b);
    int desde = finLista;
    if (desde < fin && t[desde].es("INTO")) {
        ++desde;
        leerNombreObjeto(t, desde, fin);  // SELECT ... INTO T: the rows are FROM's
    }
    const int orden = buscarEnNivel(t, desde, fin, [&](int k) { return t[k].es("ORDER"); });
    const QString origen = orden > desde ? tr(desde, orden) : QString();
    const bool distintos = t[select + 1].es("DISTINCT");
    QString filas = n;
    if (porcentaje) {
        filas = QStringLiteral("(SELECT qx_tope_porcentaje(count(*), %1) FROM (SELECT %2%3 %4))")
                    .arg(n, distintos ? QStringLiteral("DISTINCT ") : QString(),
                         tr(inicioLista(t, select, b), finLista), origen);
    } else {
        filas = QStringLiteral("qx_tope(") + n + QLatin1Char(')');
    }
    if (!empates) {
        r.limite = filas;
        return r;
    }
    if (orden == fin) {
        lanzarNativo(1062, QStringLiteral("The TOP N WITH TIES clause is not allowed without a "
                                          "corresponding ORDER BY clause."));
    }
    r.limite = QStringLiteral("(SELECT count(*) FROM (SELECT rank() OVER (ORDER BY %1) AS "
                              "\"qx$rango\" %2) WHERE \"qx$rango\" <= %3)")
                   .arg(terminosOrden(t, orden, fin, items, tr), origen, filas);
    return r;
}

Tope traducirDesplazamiento(const std::vector<Token>& t, int i, int b, const TraducirRango& tr) {
    auto filas = [&](int desde) {
        return buscarEnNivel(t, desde, b, [&](int k) { return t[k].es("ROW") || t[k].es("ROWS"); });
    };
    const int finSalto = filas(i + 1);
    if (finSalto == b || finSalto == i + 1) {
        lanzarSintaxis(t[qMin(finSalto, b - 1)].texto);
    }
    Tope r;
    r.fin = finSalto;
    const QString salto = QStringLiteral("qx_desplazamiento(") + tr(i + 1, finSalto) + QLatin1Char(')');
    QString cuantas = QStringLiteral("-1");
    int k = finSalto + 1;
    if (k < b && t[k].es("FETCH")) {
        if (k + 1 >= b || !(t[k + 1].es("FIRST") || t[k + 1].es("NEXT"))) {
            lanzarSintaxis(t[qMin(k + 1, b - 1)].texto);
        }
        const int finFetch = filas(k + 2);
        if (finFetch == b || finFetch == k + 2 || finFetch + 1 >= b || !t[finFetch + 1].es("ONLY")) {
            lanzarSintaxis(t[qMin(finFetch, b - 1)].texto);
        }
        cuantas = QStringLiteral("qx_filas_fetch(") + tr(k + 2, finFetch) + QLatin1Char(')');
        r.fin = finFetch + 1;
    }
    r.limite = QStringLiteral("LIMIT ") + cuantas + QStringLiteral(" OFFSET ") + salto;
    return r;
}

}  // namespace ado::embedded
