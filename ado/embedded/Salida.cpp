// OUTPUT on INSERT, UPDATE and DELETE, and INSERT ... EXEC.
//
// OUTPUT's rows are caught as SQLite writes them: while the statement runs, a
// temporary trigger on its table copies each row's inserted (NEW) and deleted
// (OLD) values, as the clause's expressions read them, into a temporary table;
// the statement's rows then go to the client as a result set, or into the
// clause's INTO table. The trigger and table live only while the statement runs.
#include "ado/embedded/Salida.h"

#include "ado/embedded/ConexionEmbebida.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/EscrituraDesde.h"
#include "ado/embedded/TemporalesGlobales.h"
#include "ado/embedded/Traductor.h"

namespace ado::embedded {

namespace {

const QString kCaptura = QStringLiteral("temp.\"qx$salida\"");
const QString kDisparador = QStringLiteral("temp.\"qx$salida_d\"");

bool esPseudoTabla(const Token& t) {
    return t.esNombre() && (t.texto.compare(QLatin1String("inserted"), Qt::CaseInsensitive) == 0 ||
                            t.texto.compare(QLatin1String("deleted"), Qt::CaseInsensitive) == 0);
}

bool terminaSalida(const Token& t) {
    for (const char* w :
         {"INTO", "VALUES", "SELECT", "DEFAULT", "EXEC", "EXECUTE", "FROM", "WHERE", "OPTION"}) {
        if (t.es(w)) {
            return true;
        }
    }
    return false;
}

// A column of the written table: its name and SQLite's declared type.
struct ColumnaEscrita {
    QString nombre;
    QString tipo;
};

std::vector<ColumnaEscrita> columnasEscritas(sqlite3* db, const QString& tabla) {
    std::vector<ColumnaEscrita> out;
    Sentencia s(db, (tabla.startsWith(QLatin1Char('#'))
                         ? QStringLiteral("PRAGMA ") + esquemaTemporal(tabla) +
                               QStringLiteral(".table_xinfo(")
                         : QStringLiteral("PRAGMA main.table_xinfo(")) +
                        literal(tabla) + QLatin1Char(')'));
    while (s.step()) {
        out.push_back({s.texto(1), s.texto(2)});
    }
    return out;
}

// One value of the clause: SQLite's expression over NEW and OLD, the result
// column's name and declared type.
struct Valor {
    QString expresion;
    QString nombre;
    QString tipo;
};

bool esInsertada(const Token& t) {
    return t.texto.compare(QLatin1String("inserted"), Qt::CaseInsensitive) == 0;
}

// "inserted.x" is NEW's x, "deleted.x" OLD's; the set a MERGE action lacks
// (`ausente`: 'i' or 'd') reads as NULL.
QString expresionDisparador(const std::vector<Token>& t, int a, int b, char ausente) {
    std::vector<Token> copia(t.begin() + a, t.begin() + b);
    for (std::size_t k = 0; k + 1 < copia.size(); ++k) {
        if (esPseudoTabla(copia[k]) && copia[k + 1].simbolo('.')) {
            const bool nuevo = esInsertada(copia[k]);
            if (ausente == (nuevo ? 'i' : 'd') && k + 2 < copia.size()) {
                copia[k].clase = Clase::Palabra;
                copia[k].texto = QStringLiteral("NULL");
                copia.erase(copia.begin() + static_cast<std::ptrdiff_t>(k) + 1,
                            copia.begin() + static_cast<std::ptrdiff_t>(k) + 3);
                continue;
            }
            copia[k].clase = Clase::Nombre;
            copia[k].texto = nuevo ? QStringLiteral("new") : QStringLiteral("old");
        }
    }
    return traducir(copia, 0, static_cast<int>(copia.size())).sql;
}

std::vector<Valor> valoresDeSalida(const std::vector<Token>& t, const ClausulaSalida& c,
                                   const std::vector<ColumnaEscrita>& columnas, char ausente,
                                   const QStringList& ajenas) {
    std::vector<Valor> out;
    for (int desde = c.desde; desde < c.hasta;) {
        const int fin = buscarEnNivel(t, desde, c.hasta, [&](int x) { return t[x].simbolo(','); });
        if (fin == desde) {
            lanzarSintaxis(t[fin < c.hasta ? fin : c.hasta - 1].texto);
        }
        if (fin == desde + 3 && esPseudoTabla(t[desde]) && t[desde + 1].simbolo('.') &&
            t[desde + 2].simbolo('*')) {
            const bool nuevo = esInsertada(t[desde]);
            const QString fila = nuevo ? QStringLiteral("new.") : QStringLiteral("old.");
            for (const ColumnaEscrita& col : columnas) {
                out.push_back({ausente == (nuevo ? 'i' : 'd') ? QStringLiteral("NULL")
                                                              : fila + citar(col.nombre),
                               col.nombre, col.tipo});
            }
            desde = fin + 1;
            continue;
        }
        int finExpresion = fin;
        Valor v;
        if (fin - desde >= 3 && t[fin - 2].es("AS")) {
            v.nombre = t[fin - 1].texto;
            finExpresion = fin - 2;
        } else if (fin - desde >= 2 && t[fin - 1].esNombre() && !t[fin - 2].simbolo('.') &&
                   (t[fin - 2].simbolo(')') || t[fin - 2].esNombre() ||
                    t[fin - 2].clase == Clase::Numero || t[fin - 2].clase == Clase::Cadena)) {
            v.nombre = t[fin - 1].texto;  // an alias without AS
            finExpresion = fin - 1;
        }
        if (finExpresion == desde + 3 && esPseudoTabla(t[desde]) && t[desde + 1].simbolo('.')) {
            const QString columna = t[desde + 2].texto;
            bool hallada = false;
            for (const ColumnaEscrita& col : columnas) {
                if (col.nombre.compare(columna, Qt::CaseInsensitive) == 0) {
                    v.tipo = col.tipo;
                    hallada = true;
                }
            }
            if (!hallada) {
                lanzarNativo(207, QStringLiteral("Invalid column name '%1'.").arg(columna));
            }
            if (v.nombre.isEmpty()) {
                v.nombre = columna;
            }
        }
        if (v.nombre.isEmpty() && finExpresion == desde + 1 &&
            t[desde].texto.startsWith(QLatin1String("qx$e"))) {
            v.nombre = ajenas.value(t[desde].texto.mid(4).toInt() - 1);  // another table's column
        }
        v.expresion = expresionDisparador(t, desde, finExpresion, ausente);
        out.push_back(v);
        desde = fin + 1;
    }
    return out;
}

// Drops the trigger and the table of the rows caught, however the statement ends.
struct Captura {
    sqlite3* db;
    ~Captura() {
        try {
            ejecutarSql(db, QStringLiteral("DROP TRIGGER IF EXISTS ") + kDisparador);
            ejecutarSql(db, QStringLiteral("DROP TABLE IF EXISTS ") + kCaptura);
            ejecutarSql(db, QStringLiteral("DROP TABLE IF EXISTS ") + kTablaAjena);
        } catch (const FalloSqlite&) {
        }
    }
};

const char* eventoDe(const Token& verbo) {
    return verbo.es("INSERT") ? "INSERT" : verbo.es("UPDATE") ? "UPDATE" : "DELETE";
}

}  // namespace

int posicionSalida(const Lote& l, const Nodo& n) {
    const auto& t = l.tokens;
    if (n.tipo != Tipo::Insert && n.tipo != Tipo::Update && n.tipo != Tipo::Delete) {
        return -1;
    }
    const int k = buscarEnNivel(t, n.desde + 1, n.hasta, [&](int x) {
        return t[x].es("OUTPUT") || t[x].es("EXEC") || t[x].es("EXECUTE");
    });
    return k < n.hasta && t[k].es("OUTPUT") ? k : -1;
}

int posicionInsertExec(const Lote& l, const Nodo& n) {
    const auto& t = l.tokens;
    if (n.tipo != Tipo::Insert) {
        return -1;
    }
    const int k = buscarEnNivel(t, n.desde + 1, n.hasta, [&](int x) {
        return t[x].es("EXEC") || t[x].es("EXECUTE") || t[x].es("VALUES") || t[x].es("SELECT");
    });
    return k < n.hasta && (t[k].es("EXEC") || t[k].es("EXECUTE")) ? k : -1;
}

ClausulaSalida leerSalida(const Lote& l, const Nodo& n, int salida) {
    const auto& t = l.tokens;
    ClausulaSalida c;
    c.desde = salida + 1;
    c.hasta = buscarEnNivel(t, c.desde, n.hasta, [&](int x) { return terminaSalida(t[x]); });
    if (c.hasta == c.desde) {
        lanzarSintaxis(t[qMin(c.desde, n.hasta - 1)].texto);
    }
    c.fin = c.hasta;
    if (c.hasta < n.hasta && t[c.hasta].es("INTO")) {
        int i = c.hasta + 1;
        c.destino = leerNombreObjeto(t, i, n.hasta);
        if (c.destino.isEmpty()) {
            lanzarSintaxis(t[qMin(i, n.hasta - 1)].texto);
        }
        if (i < n.hasta && t[i].simbolo('(') && !(i + 1 < n.hasta && t[i + 1].es("SELECT"))) {
            const int cierre = cierreParentesis(t, i, n.hasta);
            for (int k = i + 1; k < cierre; ++k) {
                if (!t[k].simbolo(',')) {
                    c.columnasDestino << t[k].texto;
                }
            }
            i = cierre + 1;
        }
        c.fin = i;
    }
    return c;
}

const Lote& sinSalida(const Lote& l, const Nodo& n, int salida) {
    std::shared_ptr<Lote>& d = l.derivados[n.desde];
    if (d) {
        return *d;
    }
    const ClausulaSalida c = leerSalida(l, n, salida);
    d = std::make_shared<Lote>();
    d->fuente = l.fuente;
    d->firmas = l.firmas;
    d->tokens.assign(l.tokens.begin() + n.desde, l.tokens.begin() + (c.desde - 1));
    d->tokens.insert(d->tokens.end(), l.tokens.begin() + c.fin, l.tokens.begin() + n.hasta);
    Nodo s;
    s.tipo = n.tipo;
    s.hasta = static_cast<int>(d->tokens.size());
    d->nodos.push_back(s);
    return *d;
}

QString tablaEscrita(const Lote& l, const Nodo& n) {
    const auto& t = l.tokens;
    if (n.tipo != Tipo::Insert) {
        if (const auto d = destinoDesde(t, n.desde, n.hasta)) {
            return d->referencia.tabla;
        }
    }
    int i = n.desde + 1;
    if (i < n.hasta && (t[i].es("INTO") || t[i].es("FROM"))) {
        ++i;
    }
    return leerNombreObjeto(t, i, n.hasta);
}

void ConexionEmbebida::correrConSalida(const Lote& lote, const Nodo& n, int salida, bool deMerge) {
    const ClausulaSalida c = leerSalida(lote, n, salida);
    const Lote& d = sinSalida(lote, n, salida);
    const Nodo& sentencia = d.nodos.front();
    const QString tabla = tablaEscrita(d, sentencia);
    const std::vector<ColumnaEscrita> columnas = columnasEscritas(db_.get(), tabla);
    if (columnas.empty()) {
        lanzarNativo(208, QStringLiteral("Invalid object name '%1'.").arg(tabla));
    }
    // A MERGE's INSERT has no deleted row and its DELETE no inserted one.
    const Token& verbo = lote.tokens[n.desde];
    const char ausente = !deMerge ? 0 : verbo.es("INSERT") ? 'd' : verbo.es("DELETE") ? 'i' : 0;
    // Columns of the FROM clause's other tables (of a MERGE's source, for its INSERT).
    const bool porOrden = verbo.es("INSERT");
    ColumnasAjenas ajenas = columnasAjenas(lote.tokens, c);
    const QString consulta = ajenas.nombres.isEmpty() || (porOrden && !deMerge)
                                 ? QString()
                                 : consultaAjena(d, sentencia, ajenas, porOrden);
    ClausulaSalida items = c;
    if (!consulta.isEmpty()) {
        items.desde = 0;
        items.hasta = static_cast<int>(ajenas.items.size());
    }
    const std::vector<Valor> valores = valoresDeSalida(
        consulta.isEmpty() ? lote.tokens : ajenas.items, items, columnas, ausente, ajenas.nombres);
    QStringList definiciones;
    QStringList expresiones;
    QStringList lectura;
    for (std::size_t k = 0; k < valores.size(); ++k) {
        const QString col = QStringLiteral("c") + QString::number(k + 1);
        definiciones << col + QLatin1Char(' ') + valores[k].tipo;
        expresiones << valores[k].expresion;
        lectura << col + QStringLiteral(" AS ") + citar(valores[k].nombre);
    }
    Captura captura{db_.get()};
    if (!consulta.isEmpty()) {
        try {
            ejecutarSql(db_.get(), QStringLiteral("DROP TABLE IF EXISTS ") + kTablaAjena);
            Sentencia s = preparar(QStringLiteral("CREATE TABLE ") + kTablaAjena +
                                   QStringLiteral(" AS ") + consulta);
            enlazarVariables(s);
            s.step();
        } catch (const FalloSqlite& f) {
            lanzarDesdeSqlite(*this, f, QStringLiteral("SELECT"), tabla);
        }
    }
    try {
        ejecutarSql(db_.get(), QStringLiteral("DROP TABLE IF EXISTS ") + kCaptura);
        ejecutarSql(db_.get(), QStringLiteral("CREATE TABLE ") + kCaptura + QStringLiteral(" (") +
                                   definiciones.join(QStringLiteral(", ")) + QLatin1Char(')'));
        ejecutarSql(db_.get(),
                    QStringLiteral("CREATE TRIGGER ") + kDisparador + QStringLiteral(" AFTER ") +
                        QLatin1String(eventoDe(lote.tokens[n.desde])) + QStringLiteral(" ON ") +
                        (tabla.startsWith(QLatin1Char('#')) ? QString() : QStringLiteral("main.")) +
                        citar(tabla) + QStringLiteral(" BEGIN INSERT INTO \"qx$salida\"") +
                        (consulta.isEmpty()
                             ? QStringLiteral(" VALUES (") +
                                   expresiones.join(QStringLiteral(", ")) + QLatin1Char(')')
                             : QStringLiteral(" SELECT ") + expresiones.join(QStringLiteral(", ")) +
                                   filaAjena(porOrden)) +
                        QStringLiteral("; END"));
    } catch (const FalloSqlite& f) {
        lanzarDesdeSqlite(*this, f, QStringLiteral("SELECT"), tabla);
    }
    if (c.destino.isEmpty()) {
        // The rows are the statement's outcome: their count is the result set's.
        const bool nocount = sesion_.nocount;
        sesion_.nocount = true;
        struct Vuelta {
            bool& destino;
            bool valor;
            ~Vuelta() { destino = valor; }
        } vuelta{sesion_.nocount, nocount};
        correrDml(d, sentencia);
    } else {
        correrDml(d, sentencia);
    }
    try {
        if (c.destino.isEmpty()) {
            Sentencia s(db_.get(), QStringLiteral("SELECT ") + lectura.join(QStringLiteral(", ")) +
                                       QStringLiteral(" FROM ") + kCaptura +
                                       QStringLiteral(" ORDER BY rowid"));
            resultado(leerFilas(s, QString()));
            return;
        }
        QStringList columnasDestino;
        for (const QString& col : c.columnasDestino) {
            columnasDestino << citar(col);
        }
        QStringList origen;
        for (std::size_t k = 0; k < valores.size(); ++k) {
            origen << QStringLiteral("c") + QString::number(k + 1);
        }
        Sentencia s =
            preparar(QStringLiteral("INSERT INTO ") + citar(c.destino) +
                     (columnasDestino.isEmpty()
                          ? QString()
                          : QStringLiteral(" (") + columnasDestino.join(QStringLiteral(", ")) +
                                QLatin1Char(')')) +
                     QStringLiteral(" SELECT ") + origen.join(QStringLiteral(", ")) +
                     QStringLiteral(" FROM ") + kCaptura + QStringLiteral(" ORDER BY rowid"));
        while (s.step()) {
        }
    } catch (const FalloSqlite& f) {
        lanzarDesdeSqlite(*this, f, QStringLiteral("INSERT"), c.destino);
    }
}

void ConexionEmbebida::correrInsertExec(const Lote& lote, const Nodo& n, int exec) {
    const auto& t = lote.tokens;
    int i = n.desde + 1;
    if (i < exec && t[i].es("INTO")) {
        ++i;
    }
    const QString tabla = leerNombreObjeto(t, i, exec);
    const std::vector<ColumnaTipada> cols = columnasTipadas(db_.get(), tabla);
    if (tabla.isEmpty() || cols.empty()) {
        lanzarNativo(208, QStringLiteral("Invalid object name '%1'.").arg(tabla));
    }
    QStringList nombres;
    QStringList marcas;
    if (i < exec && t[i].simbolo('(')) {
        const int cierre = cierreParentesis(t, i, exec);
        for (int k = i + 1; k < cierre; ++k) {
            if (!t[k].simbolo(',')) {
                nombres << citar(t[k].texto);
                marcas << marcaTipada(cols, t[k].texto);
            }
        }
    } else {
        for (const ColumnaTipada& c : cols) {
            if (!c.identidad && !c.version) {
                nombres << citar(c.nombre);
                marcas << marcaTipada(cols, c.nombre);
            }
        }
    }
    // The procedure's result sets are the rows to insert, not the client's.
    const std::size_t antes = corrida_->partes.size();
    const std::shared_ptr<Filas> primeras = corrida_->filas;
    Nodo llamada;
    llamada.tipo = Tipo::Exec;
    llamada.desde = exec;
    llamada.hasta = n.hasta;
    correrExec(lote, llamada);
    std::vector<std::shared_ptr<Filas>> conjuntos;
    auto& partes = corrida_->partes;
    for (std::size_t k = antes; k < partes.size();) {
        if (partes[k].tipo == ParteLote::Tipo::Filas) {
            conjuntos.push_back(partes[k].filas);
            partes.erase(partes.begin() + static_cast<std::ptrdiff_t>(k));
        } else {
            ++k;
        }
    }
    corrida_->filas = primeras;
    long insertadas = 0;
    try {
        atomico(db_.get(), [&] {
            Sentencia s =
                preparar(QStringLiteral("INSERT INTO ") + citar(tabla) + QStringLiteral(" (") +
                         nombres.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                         marcas.join(QStringLiteral(", ")) + QLatin1Char(')'));
            for (const auto& f : conjuntos) {
                if (f->columns.size() != static_cast<std::size_t>(nombres.size())) {
                    lanzarNativo(213, QStringLiteral("Column name or number of supplied values "
                                                     "does not match table definition."));
                }
                for (const auto& fila : f->rows) {
                    for (std::size_t k = 0; k < fila.size(); ++k) {
                        s.bind(static_cast<int>(k) + 1, fila[k]);
                    }
                    s.step();
                    s.reset();
                    ++insertadas;
                }
            }
        });
    } catch (const FalloSqlite& f) {
        lanzarDesdeSqlite(*this, f, QStringLiteral("INSERT"), tabla);
    }
    cuenta(insertadas);
}

}  // namespace ado::embedded
