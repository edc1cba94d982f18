#include "ado/embedded/ColumnasCalculadas.h"

#include "ado/embedded/Catalogo.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/Sqlite.h"
#include "ado/embedded/TiposResultado.h"
#include "ado/embedded/Traductor.h"

namespace ado::embedded {

namespace {

const QString kCopiaTipos = QStringLiteral("#qx$calculo");

QString opcion(const QString& columna) {
    return QStringLiteral("CALCULADA:") + columna;
}

// The other columns in a temporary table of the same definitions, which the
// typed pass and SQLite read the expressions against; dropped however it ends.
class CopiaParaTipos {
  public:
    CopiaParaTipos(sqlite3* db, const std::vector<DefColumna>& cols) : db_(db) {
        QStringList defs;
        for (const DefColumna& c : cols) {
            if (c.calculoTsql.isEmpty()) {
                DefColumna sinDefecto = c;
                sinDefecto.defectoSqlite.clear();
                defs << definicionSqlite(sinDefecto);
            }
        }
        ejecutarSql(db_, QStringLiteral("DROP TABLE IF EXISTS temp.") + citar(kCopiaTipos));
        ejecutarSql(db_, QStringLiteral("CREATE TEMP TABLE ") + citar(kCopiaTipos) +
                             QStringLiteral(" (") + defs.join(QStringLiteral(", ")) +
                             QLatin1Char(')'));
    }
    ~CopiaParaTipos() {
        sqlite3_exec(db_, "DROP TABLE IF EXISTS temp.\"#qx$calculo\"", nullptr, nullptr, nullptr);
    }
    CopiaParaTipos(const CopiaParaTipos&) = delete;
    CopiaParaTipos& operator=(const CopiaParaTipos&) = delete;

  private:
    sqlite3* db_;
};

bool palabraClave(const Token& t) {
    return t.clase == Clase::Palabra && !t.esNombre();
}

}  // namespace

QString expresionCalculada(const QString& tsql) {
    const QString sql = traducirTexto(tsql);
    static const ConjuntoPalabras gemelas{"YEAR",         "MONTH",      "DAY",
                                          "DATEADD",      "DATEDIFF",   "DATEDIFF_BIG",
                                          "QX_CONVERT",   "QX_A",       "QX_TRY_CONVERT"};
    std::vector<Token> t;
    try {
        t = tokenizar(sql);
    } catch (const ErrorLexico&) {
        return sql;
    }
    QString out;
    int desde = 0;
    for (std::size_t k = 0; k + 1 < t.size(); ++k) {
        if (t[k].clase == Clase::Palabra && t[k + 1].simbolo('(') && gemelas.contiene(t[k].texto)) {
            out += sql.mid(desde, t[k].fin - desde) + QStringLiteral("_c");
            desde = t[k].fin;
        }
    }
    return out + sql.mid(desde);
}

QString textoCalculado(const QString& expresion) {
    std::vector<Token> t;
    try {
        t = tokenizar(expresion);
    } catch (const ErrorLexico&) {
        return QLatin1Char('(') + expresion.trimmed() + QLatin1Char(')');
    }
    QString out;
    const Token* previo = nullptr;
    for (std::size_t k = 0; k < t.size(); ++k) {
        const Token& x = t[k];
        const bool llamada = k + 1 < t.size() && t[k + 1].simbolo('(');
        // A type name: CAST's after AS, CONVERT's first argument.
        const bool tipo = (previo && previo->es("AS")) ||
                          (k >= 2 && t[k - 1].simbolo('(') && t[k - 2].es("CONVERT"));
        QString pieza;
        if (palabraClave(x)) {
            pieza = x.es("CASE") || x.es("WHEN") || x.es("THEN") || x.es("ELSE") || x.es("END")
                        ? x.texto.toLower()
                        : x.texto.toUpper();
        } else if ((x.clase == Clase::Nombre || x.clase == Clase::Palabra) && tipo && llamada) {
            // "[varchar](5)": the length as written.
            const auto cierre = static_cast<std::size_t>(
                cierreParentesis(t, static_cast<int>(k) + 1, static_cast<int>(t.size())));
            pieza = QLatin1Char('[') + x.texto + QLatin1Char(']');
            for (std::size_t j = k + 1; j <= cierre && j < t.size(); ++j) {
                pieza += t[j].texto;
            }
            k = cierre;
        } else if (llamada && (x.es("CONVERT") || x.es("CAST"))) {
            pieza = x.texto.toUpper();  // the server keeps these upper case
        } else if (x.clase == Clase::Nombre || x.clase == Clase::Palabra) {
            pieza = llamada && !tipo ? x.texto.toLower()
                                     : QLatin1Char('[') + x.texto + QLatin1Char(']');
        } else if (x.clase == Clase::Numero) {
            pieza = QLatin1Char('(') + x.texto + QLatin1Char(')');
        } else if (x.clase == Clase::Cadena) {
            pieza = (x.unicode ? QStringLiteral("N") : QString()) + literal(x.texto);
        } else {
            pieza = x.texto;
        }
        const bool espacio = previo && previo->clase != Clase::Simbolo && x.clase != Clase::Simbolo;
        if (espacio) {
            out += QLatin1Char(' ');
        }
        out += pieza;
        previo = &t[k];
    }
    return QLatin1Char('(') + out + QLatin1Char(')');
}

void tiparCalculadas(Motor& m, const QString& tabla, std::vector<DefColumna>& cols) {
    std::vector<DefColumna*> calculadas;
    for (DefColumna& c : cols) {
        if (!c.calculoTsql.isEmpty() && !c.tipo.conocido()) {
            calculadas.push_back(&c);
        }
    }
    if (calculadas.empty()) {
        return;
    }
    for (const DefColumna* c : calculadas) {
        for (const DefColumna& otra : cols) {
            if (!otra.calculoTsql.isEmpty() && nombraColumna(c->calculoTsql, otra.nombre)) {
                lanzarNativo(1759, QStringLiteral("Computed column '%1' in table '%2' is not "
                                                  "allowed to be used in another computed-column "
                                                  "definition.")
                                       .arg(otra.nombre, tabla));
            }
        }
    }
    for (const DefColumna* c : calculadas) {
        if (!c->persistida && (c->noNulo || !c->checkTsql.isEmpty() || c->referencia)) {
            lanzarNativo(8183, QStringLiteral("Only UNIQUE or PRIMARY KEY constraints can be "
                                              "created on computed columns, while CHECK, FOREIGN "
                                              "KEY, and NOT NULL constraints require that computed "
                                              "columns be persisted."));
        }
    }
    CopiaParaTipos copia(m.db(), cols);
    int n = 0;
    for (DefColumna* c : calculadas) {
        const QString sql = expresionCalculada(c->calculoTsql);
        try {
            Sentencia s(m.db(), QStringLiteral("SELECT ") + sql + QStringLiteral(" FROM temp.") +
                                    citar(kCopiaTipos));
        } catch (const FalloSqlite& f) {
            lanzarDesdeSqlite(m, f);
        }
        // SQLite computes only what gives the same value each time it is read.
        try {
            ejecutarSql(
                m.db(),
                QStringLiteral("ALTER TABLE temp.") + citar(kCopiaTipos) +
                    QStringLiteral(" ADD COLUMN \"qx$c%1\" GENERATED ALWAYS AS (").arg(++n) + sql +
                    QStringLiteral(") VIRTUAL"));
        } catch (const FalloSqlite& f) {
            if (!f.mensaje.contains(QLatin1String("non-deterministic"))) {
                throw;
            }
            if (c->persistida) {
                lanzarNativo(4936, QStringLiteral("Computed column '%1' in table '%2' cannot be "
                                                  "persisted because the column is "
                                                  "non-deterministic.")
                                       .arg(c->nombre, tabla));
            }
            lanzarNoSoportado(QStringLiteral("Nondeterministic computed column %1 (the embedded "
                                             "engine computes only deterministic ones)")
                                  .arg(c->nombre));
        }
        const QString tipo = tipoDeExpresion(m.db(), kCopiaTipos, c->calculoTsql);
        if (tipo.isEmpty()) {
            lanzarNoSoportado(
                QStringLiteral("Computed column %1 (the embedded engine cannot tell the type of "
                               "its expression)")
                    .arg(c->nombre));
        }
        c->tipo = leerTipo(tipo);
        c->calculoTsql = textoCalculado(c->calculoTsql);
    }
}

void registrarCalculadas(sqlite3* db, qint64 tabla, const std::vector<DefColumna>& cols) {
    for (const DefColumna& c : cols) {
        if (c.calculoTsql.isEmpty()) {
            continue;
        }
        guardarOpcion(db, tabla, opcion(c.nombre), c.calculoTsql);
    }
}

void olvidarCalculada(sqlite3* db, qint64 tabla, const QString& columna) {
    quitarOpcion(db, tabla, opcion(columna));
}

bool nombraColumna(const QString& expresion, const QString& columna) {
    try {
        for (const Token& k : tokenizar(expresion)) {
            if (k.esNombre() && k.texto.compare(columna, Qt::CaseInsensitive) == 0) {
                return true;
            }
        }
    } catch (const ErrorLexico&) {
    }
    return false;
}

QString conColumnaRenombrada(const QString& expresion, const QString& vieja, const QString& nueva) {
    if (!nombraColumna(expresion, vieja)) {
        return expresion;
    }
    QString escrito;
    int desde = 0;
    for (const Token& k : tokenizar(expresion)) {
        if (k.esNombre() && k.texto.compare(vieja, Qt::CaseInsensitive) == 0) {
            escrito += expresion.mid(desde, k.inicio - desde) + QLatin1Char('[') + nueva +
                       QLatin1Char(']');
            desde = k.fin;
        }
    }
    return escrito + expresion.mid(desde);
}

QString restriccionQueUsa(sqlite3* db, qint64 tabla, const QString& columna) {
    Sentencia s(db, QStringLiteral("SELECT name, texto FROM qx_objetos WHERE parent_obj = ?1 AND "
                                   "xtype = 'C' ORDER BY id"));
    s.bind(1, tabla);
    while (s.step()) {
        if (nombraColumna(s.texto(1), columna)) {
            return s.texto(0);
        }
    }
    return {};
}

void renombrarEnRestricciones(sqlite3* db, qint64 tabla, const QString& vieja,
                              const QString& nueva) {
    std::vector<std::pair<qint64, QString>> cambios;
    {
        Sentencia s(db, QStringLiteral("SELECT id, texto FROM qx_objetos WHERE parent_obj = ?1 "
                                       "AND xtype = 'C'"));
        s.bind(1, tabla);
        while (s.step()) {
            const QString texto = s.texto(1);
            if (nombraColumna(texto, vieja)) {
                cambios.emplace_back(s.entero(0), conColumnaRenombrada(texto, vieja, nueva));
            }
        }
    }
    for (const auto& [id, texto] : cambios) {
        Sentencia u(db, QStringLiteral("UPDATE qx_objetos SET texto = ?2 WHERE id = ?1"));
        u.bind(1, id);
        u.bind(2, texto);
        u.step();
    }
}

void renombrarEnCalculadas(sqlite3* db, qint64 tabla, const QString& vieja, const QString& nueva) {
    std::vector<std::pair<QString, QString>> cambios;  // option, new text
    {
        Sentencia s(db, QStringLiteral("SELECT opcion, valor FROM qx_opciones WHERE objeto = ?1 "
                                       "AND opcion LIKE 'CALCULADA:%'"));
        s.bind(1, tabla);
        while (s.step()) {
            QString op = s.texto(0);
            QString texto = s.texto(1);
            if (op.mid(10).compare(vieja, Qt::CaseInsensitive) == 0) {
                op = opcion(nueva);
            }
            cambios.emplace_back(op, conColumnaRenombrada(texto, vieja, nueva));
        }
    }
    if (cambios.empty()) {
        return;
    }
    Sentencia b(db, QStringLiteral("DELETE FROM qx_opciones WHERE objeto = ?1 AND opcion LIKE "
                                   "'CALCULADA:%'"));
    b.bind(1, tabla);
    b.step();
    for (const auto& [op, texto] : cambios) {
        Sentencia s(db, QStringLiteral("INSERT INTO qx_opciones(objeto, opcion, valor) VALUES "
                                       "(?1, ?2, ?3)"));
        s.bind(1, tabla);
        s.bind(2, op);
        s.bind(3, texto);
        s.step();
    }
}

QString calculadaQueUsa(sqlite3* db, qint64 tabla, const QString& columna) {
    Sentencia s(db, QStringLiteral("SELECT substr(opcion, 11), valor FROM qx_opciones WHERE "
                                   "objeto = ?1 AND opcion LIKE 'CALCULADA:%' ORDER BY opcion"));
    s.bind(1, tabla);
    while (s.step()) {
        if (s.texto(0).compare(columna, Qt::CaseInsensitive) != 0 &&
            nombraColumna(s.texto(1), columna)) {
            return s.texto(0);
        }
    }
    return {};
}

// A computed column: SQLite adds a VIRTUAL one in place; a PERSISTED one has its
// values stored, which only a rebuild writes.
void agregarCalculada(Motor& m, const Objeto& tabla, DefColumna c) {
    auto actuales = columnasDe(m, tabla.nombre, tabla.id);
    QStringList origen;
    for (const DefColumna& a : actuales) {
        if (a.nombre.compare(c.nombre, Qt::CaseInsensitive) == 0) {
            lanzarNativo(2705, QStringLiteral("Column names in each table must be unique. Column "
                                              "name '%1' in table '%2' is specified more than "
                                              "once.")
                                   .arg(c.nombre, tabla.nombre));
        }
        origen << citar(a.nombre);
    }
    actuales.push_back(c);
    origen << QString();
    tiparCalculadas(m, tabla.nombre, actuales);
    c = actuales.back();
    atomico(m.db(), [&] {
        if (c.persistida) {
            reconstruir(m, tabla.nombre, tabla.id, actuales, origen);
        } else {
            ejecutarSql(m.db(), QStringLiteral("ALTER TABLE ") + citar(tabla.nombre) +
                                    QStringLiteral(" ADD COLUMN ") + definicionSqlite(c));
        }
        registrarColumna(m.db(), tabla.nombre, c.nombre, c.tipo.texto(), false);
        registrarCalculadas(m.db(), tabla.id, {c});
    });
}

}  // namespace ado::embedded
