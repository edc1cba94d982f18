// Derived tables that name their columns: "(SELECT ...) AS d (a, b)" and the
// table value constructor "(VALUES (...), ...) AS v (a, b)". SQLite names
// the columns of a common table expression only, so the derived table becomes
// one of its own: "(WITH "qx$d"(a, b) AS (...) SELECT * FROM "qx$d") AS d".
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/FormasConsulta.h"
#include "ado/embedded/ListaSeleccion.h"
#include "ado/embedded/Sqlite.h"
#include "ado/embedded/Traductor.h"

namespace ado::embedded {

namespace {

// What a constant in a VALUES row is, by SQL Server's precedence (higher wins).
enum class Especie : int {
    Otra = -1,
    Nulo = 0,
    Binario,
    Texto,
    TextoUnicode,
    Entero,
    Moneda,
    Decimal,
    Flotante
};

struct Celda {
    int desde = 0;
    int hasta = 0;
    Especie clase = Especie::Otra;
    int escala = 0;
};

// A literal the batch binds as "?N": what its signature says.
Celda deFirma(Celda c, const Token& x, const std::vector<QString>* firmas) {
    bool ok = false;
    const int n = x.texto.mid(1).toInt(&ok);
    if (!firmas || !ok || n < 1 || n > static_cast<int>(firmas->size())) {
        return c;
    }
    const QString& f = (*firmas)[static_cast<std::size_t>(n - 1)];
    if (f == QLatin1String("s")) {
        c.clase = Especie::Texto;
    } else if (f == QLatin1String("f")) {
        c.clase = Especie::Flotante;
    } else if (f.startsWith(QLatin1Char('i'))) {
        c.clase = f.mid(1).toInt() <= 9 ? Especie::Entero : Especie::Decimal;
    } else if (f.startsWith(QLatin1Char('d'))) {
        c.clase = Especie::Decimal;
        c.escala = f.section(QLatin1Char('.'), 1).toInt();
    }
    return c;
}

Celda clasificar(const std::vector<Token>& t, int a, int b, const std::vector<QString>* firmas) {
    Celda c{a, b};
    int i = a;
    if (b - a == 2 && (t[a].simbolo('-') || t[a].simbolo('+')) && t[a + 1].clase == Clase::Numero) {
        ++i;
    } else if (b - a != 1) {
        return c;
    }
    const Token& x = t[i];
    if (x.clase == Clase::Variable && x.texto.startsWith(QLatin1Char('?'))) {
        return deFirma(c, x, firmas);
    }
    if (x.es("NULL")) {
        c.clase = Especie::Nulo;
    } else if (x.clase == Clase::Cadena) {
        c.clase = x.unicode ? Especie::TextoUnicode : Especie::Texto;
    } else if (x.clase == Clase::Numero) {
        const QString& n = x.texto;
        if (n.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
            c.clase = Especie::Binario;
        } else if (n.startsWith(QLatin1Char('$'))) {
            c.clase = Especie::Moneda;
        } else if (n.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
            c.clase = Especie::Flotante;
        } else if (n.contains(QLatin1Char('.'))) {
            c.clase = Especie::Decimal;
            c.escala = static_cast<int>(n.size() - n.indexOf(QLatin1Char('.')) - 1);
        } else {
            bool cabe = false;
            n.toInt(&cabe);
            c.clase = cabe ? Especie::Entero : Especie::Decimal;
        }
    }
    return c;
}

// The rows of "VALUES (...), (...)" in [a, b), cell by cell.
std::vector<std::vector<Celda>> filasValores(const std::vector<Token>& t, int a, int b,
                                             const std::vector<QString>* firmas) {
    std::vector<std::vector<Celda>> filas;
    for (int i = a + 1; i < b; ++i) {
        if (t[i].simbolo(',')) {
            continue;
        }
        if (!t[i].simbolo('(')) {
            lanzarSintaxis(t[i].texto);
        }
        const int fin = cierreParentesis(t, i, b);
        std::vector<Celda> fila;
        for (int k = i + 1; k < fin;) {
            const int coma = buscarEnNivel(t, k, fin, [&](int j) { return t[j].simbolo(','); });
            fila.push_back(clasificar(t, k, coma, firmas));
            k = coma + 1;
        }
        filas.push_back(std::move(fila));
        i = fin;
    }
    return filas;
}

// A column whose constants mix numbers with other kinds takes the number's
// type, as SQL Server converts every row to the column's type (a text that is
// no number fails as the conversion does); nothing is known of expressions.
QString tipoColumna(const std::vector<std::vector<Celda>>& filas, std::size_t col) {
    Especie mayor = Especie::Nulo;
    int escala = 0;
    bool mezcla = false;
    Especie vista = Especie::Nulo;
    for (const auto& fila : filas) {
        const Celda& c = fila[col];
        if (c.clase == Especie::Otra) {
            return {};
        }
        if (c.clase == Especie::Nulo) {
            continue;
        }
        mezcla = mezcla || (vista != Especie::Nulo && vista != c.clase);
        vista = c.clase;
        mayor = std::max(mayor, c.clase);
        escala = std::max(escala, c.escala);
    }
    if (!mezcla) {
        return {};
    }
    switch (mayor) {
        case Especie::Entero:
            return QStringLiteral("int");
        case Especie::Moneda:
            return QStringLiteral("money");
        case Especie::Decimal:
            return QStringLiteral("decimal(38,%1)").arg(escala);
        case Especie::Flotante:
            return QStringLiteral("float");
        default:
            return {};
    }
}

QString valoresTipados(const std::vector<Token>& t, int a, int b, int columnas,
                       const QString& alias, const TraducirRango& tr,
                       const std::vector<QString>* firmas) {
    const auto filas = filasValores(t, a, b, firmas);
    for (const auto& fila : filas) {
        if (fila.size() != filas.front().size()) {
            lanzarNativo(10709, QStringLiteral("The number of columns for each row in a table "
                                               "value constructor must be the same."));
        }
    }
    const int n = filas.empty() ? 0 : static_cast<int>(filas.front().size());
    if (n > columnas) {
        lanzarNativo(8158, QStringLiteral("'%1' has more columns than were specified in the "
                                          "column list.")
                               .arg(alias));
    }
    if (n < columnas) {
        lanzarNativo(8159, QStringLiteral("'%1' has fewer columns than were specified in the "
                                          "column list.")
                               .arg(alias));
    }
    QStringList tipos;
    for (int k = 0; k < n; ++k) {
        tipos << tipoColumna(filas, static_cast<std::size_t>(k));
    }
    QStringList textoFilas;
    for (const auto& fila : filas) {
        QStringList celdas;
        for (int k = 0; k < n; ++k) {
            const Celda& c = fila[static_cast<std::size_t>(k)];
            const QString valor = tr(c.desde, c.hasta);
            celdas << (tipos[k].isEmpty() || c.clase == Especie::Nulo
                           ? valor
                           : QStringLiteral("qx_a(") + literal(tipos[k]) + QStringLiteral(", ") +
                                 valor + QLatin1Char(')'));
        }
        textoFilas << QLatin1Char('(') + celdas.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return QStringLiteral("VALUES ") + textoFilas.join(QStringLiteral(", "));
}

}  // namespace

TablaDerivada traducirTablaDerivada(const std::vector<Token>& t, int i, int b,
                                    const TraducirRango& tr, const std::vector<QString>* firmas) {
    if (!(t[i].simbolo('(') && i + 1 < b &&
          (t[i + 1].es("SELECT") || t[i + 1].es("VALUES") || t[i + 1].es("WITH")))) {
        return {{}, i};
    }
    const int cierre = cierreParentesis(t, i, b);
    int k = cierre + 1;
    if (k < b && t[k].es("AS")) {
        ++k;
    }
    if (!(k + 1 < b && t[k].esNombre() && t[k + 1].simbolo('('))) {
        return {{}, i};
    }
    const QString alias = t[k].texto;
    const int fin = cierreParentesis(t, k + 1, b);
    QStringList columnas;
    QStringList vistas;
    for (int j = k + 2; j < fin; ++j) {
        if (t[j].simbolo(',') && j + 1 < fin) {
            continue;
        }
        if (!(t[j].clase == Clase::Nombre || t[j].clase == Clase::Palabra)) {
            lanzarSintaxis(t[j].texto);
        }
        if (vistas.contains(t[j].texto, Qt::CaseInsensitive)) {
            lanzarNativo(8156, QStringLiteral("The column '%1' was specified multiple times for "
                                              "'%2'.")
                                   .arg(t[j].texto, alias));
        }
        vistas << t[j].texto;
        columnas << citar(t[j].texto);
    }
    QString cuerpo;
    if (t[i + 1].es("VALUES")) {
        cuerpo =
            valoresTipados(t, i + 1, cierre, static_cast<int>(columnas.size()), alias, tr, firmas);
    } else {
        if (t[i + 1].es("SELECT")) {
            int n = 0;
            bool estrella = false;
            for (const ItemSeleccion& it : itemsSeleccion(t, i + 1, cierre)) {
                estrella = estrella || it.estrella;
                ++n;
            }
            if (!estrella && n != columnas.size()) {
                lanzarNativo(n > columnas.size() ? 8158 : 8159,
                             QStringLiteral("'%1' has %2 columns than were specified in the "
                                            "column list.")
                                 .arg(alias, n > columnas.size() ? QStringLiteral("more")
                                                                 : QStringLiteral("fewer")));
            }
        }
        cuerpo = tr(i + 1, cierre);
    }
    return {QStringLiteral("(WITH \"qx$d\"(") + columnas.join(QStringLiteral(", ")) +
                QStringLiteral(") AS (") + cuerpo +
                QStringLiteral(") SELECT * FROM \"qx$d\") AS ") + citar(alias),
            fin};
}

namespace {

// The "*" of a select list (not a product): it would list the rows' numbers.
bool hayEstrella(const std::vector<Token>& t, int a, int b) {
    for (int k = a + 1; k < b; ++k) {
        if (t[k].simbolo('*') && (t[k - 1].es("SELECT") || t[k - 1].es("DISTINCT") ||
                                  t[k - 1].simbolo(',') || t[k - 1].simbolo('.'))) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<AplicacionValores> aplicacionesValores(const std::vector<Token>& t, int a, int b) {
    std::vector<AplicacionValores> out;
    for (int i = a; i + 3 < b; ++i) {
        if (!((t[i].es("CROSS") || t[i].es("OUTER")) && t[i + 1].es("APPLY") &&
              t[i + 2].simbolo('(') && t[i + 3].es("VALUES"))) {
            continue;
        }
        const int cierre = cierreParentesis(t, i + 2, b);
        int k = cierre + 1;
        if (k < b && t[k].es("AS")) {
            ++k;
        }
        if (!(k + 1 < b && t[k].esNombre() && t[k + 1].simbolo('('))) {
            continue;  // no column list: refused as any other APPLY
        }
        AplicacionValores v;
        v.apply = i;
        v.alias = t[k].texto;
        v.fin = cierreParentesis(t, k + 1, b);
        for (int j = k + 2; j < v.fin; ++j) {
            if (!t[j].simbolo(',')) {
                v.columnas << t[j].texto;
            }
        }
        const auto filas = filasValores(t, i + 3, cierre, nullptr);
        for (const auto& fila : filas) {
            if (fila.size() != filas.front().size()) {
                lanzarNativo(10709, QStringLiteral("The number of columns for each row in a table "
                                                   "value constructor must be the same."));
            }
            std::vector<std::pair<int, int>> celdas;
            for (const Celda& c : fila) {
                celdas.emplace_back(c.desde, c.hasta);
            }
            v.filas.push_back(std::move(celdas));
        }
        const auto n = v.filas.empty() ? 0 : static_cast<qsizetype>(v.filas.front().size());
        if (n != v.columnas.size()) {
            lanzarNativo(n > v.columnas.size() ? 8158 : 8159,
                         QStringLiteral("'%1' has %2 columns than were specified in the column "
                                        "list.")
                             .arg(v.alias, n > v.columnas.size() ? QStringLiteral("more")
                                                                 : QStringLiteral("fewer")));
        }
        out.push_back(std::move(v));
        i = out.back().fin;
    }
    if (!out.empty() && hayEstrella(t, a, b)) {
        lanzarNoSoportado(QStringLiteral("SELECT * with APPLY (VALUES ...)"));
    }
    return out;
}

QString joinAplicado(const AplicacionValores& v) {
    QStringList numeros;
    for (std::size_t k = 0; k < v.filas.size(); ++k) {
        numeros << QStringLiteral("SELECT %1 AS \"qx$n\"").arg(k + 1);
    }
    return QStringLiteral("CROSS JOIN (") + numeros.join(QStringLiteral(" UNION ALL ")) +
           QStringLiteral(") AS ") + citar(v.alias);
}

QString columnaAplicada(const AplicacionValores& v, int k, const TraducirRango& tr) {
    QString out = QStringLiteral("(CASE ") + citar(v.alias) + QStringLiteral(".\"qx$n\"");
    for (std::size_t f = 0; f < v.filas.size(); ++f) {
        const auto& [desde, hasta] = v.filas[f][static_cast<std::size_t>(k)];
        out += QStringLiteral(" WHEN %1 THEN (").arg(f + 1) + tr(desde, hasta) + QLatin1Char(')');
    }
    return out + QStringLiteral(" END)");
}

}  // namespace ado::embedded
