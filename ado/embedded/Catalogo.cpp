#include "ado/embedded/Catalogo.h"

#include "ado/embedded/ClavesForaneas.h"
#include "ado/embedded/Embebido.h"

#include "ado/embedded/Lexico.h"
#include "ado/embedded/Sqlite.h"
#include "ado/embedded/Tipos.h"
#include "ado/embedded/VistasSistema.h"

namespace ado::embedded {

namespace {

// 3: extended properties, recorded options and the sys views.
// 4: foreign keys' tables and columns, constraints' state, index names scoped
//    by table.
// 5: sys.foreign_keys, sys.foreign_key_columns, REFERENTIAL_CONSTRAINTS.
// 8: foreign keys checked when the statement ends (their triggers mark rows);
//    computed columns in the sys views.
constexpr int kVersion = 8;

const char* kEsquema = R"SQL(
CREATE TABLE IF NOT EXISTS qx_objetos(
  id INTEGER PRIMARY KEY,
  name TEXT COLLATE QXCI NOT NULL,
  xtype TEXT COLLATE QXCI NOT NULL,
  parent_obj INTEGER NOT NULL DEFAULT 0,
  crdate TEXT,
  texto TEXT,
  columna TEXT COLLATE QXCI);
CREATE INDEX IF NOT EXISTS qx_objetos_nombre ON qx_objetos(name);
CREATE TABLE IF NOT EXISTS qx_columnas(
  tabla TEXT COLLATE QXCI NOT NULL,
  columna TEXT COLLATE QXCI NOT NULL,
  tipo TEXT NOT NULL,
  identidad INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(tabla, columna));
CREATE TABLE IF NOT EXISTS qx_propiedades(
  clase INTEGER NOT NULL,
  objeto INTEGER NOT NULL,
  parte TEXT COLLATE QXCI NOT NULL DEFAULT '',
  nombre TEXT COLLATE QXCI NOT NULL,
  valor,
  PRIMARY KEY(clase, objeto, parte, nombre));
CREATE TABLE IF NOT EXISTS qx_opciones(
  objeto INTEGER NOT NULL,
  opcion TEXT COLLATE QXCI NOT NULL,
  valor,
  PRIMARY KEY(objeto, opcion));
CREATE TABLE IF NOT EXISTS qx_claves_foraneas(
  id INTEGER PRIMARY KEY,
  referida INTEGER NOT NULL,
  al_borrar INTEGER NOT NULL DEFAULT 0,
  al_actualizar INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS qx_columnas_foraneas(
  clave INTEGER NOT NULL,
  orden INTEGER NOT NULL,
  columna TEXT COLLATE QXCI NOT NULL,
  referida TEXT COLLATE QXCI NOT NULL,
  PRIMARY KEY(clave, orden));
CREATE TABLE IF NOT EXISTS qx_estado_restricciones(
  id INTEGER PRIMARY KEY,
  deshabilitada INTEGER NOT NULL DEFAULT 0,
  no_confiable INTEGER NOT NULL DEFAULT 0);
)SQL";

std::optional<Objeto> leer(Sentencia& s) {
    if (!s.step()) {
        return std::nullopt;
    }
    return Objeto{s.entero(0), s.texto(1), s.texto(2), s.entero(3)};
}

// Plain indexes made before index names were scoped by table kept their own
// name in SQLite's single namespace: they take the name derived from their
// table, so that their names no longer clash with other tables' indexes or
// with objects. The indexes of keys keep the constraint's name.
void nombrarIndicesPorTabla(sqlite3* db) {
    std::vector<std::pair<QString, QString>> indices;  // SQL, derived name
    {
        Sentencia s(db, QStringLiteral(
                            "SELECT s.name, s.sql, o.id FROM sqlite_schema s JOIN qx_objetos o ON "
                            "o.name = s.tbl_name AND o.xtype = 'U' WHERE s.type = 'index' AND "
                            "s.sql IS NOT NULL AND s.name NOT LIKE 'qx$%' AND NOT EXISTS (SELECT "
                            "1 FROM qx_objetos k WHERE k.name = s.name AND k.xtype IN ('PK','UQ'))"));
        while (s.step()) {
            const QString nombre = s.texto(0);
            QString sql = s.texto(1);
            const QString cabeza = sql.startsWith(QLatin1String("CREATE UNIQUE INDEX "))
                                       ? QStringLiteral("CREATE UNIQUE INDEX ")
                                       : QStringLiteral("CREATE INDEX ");
            if (!sql.startsWith(cabeza + citar(nombre))) {
                continue;  // not written by this engine: left as it is
            }
            const QString fisico = nombreFisicoIndice(s.entero(2), nombre);
            indices.push_back({cabeza + citar(fisico) + sql.mid(cabeza.size() + citar(nombre).size()),
                               nombre});
        }
    }
    for (const auto& [sql, nombre] : indices) {
        ejecutarSql(db, QStringLiteral("DROP INDEX ") + citar(nombre));
        ejecutarSql(db, sql);
    }
}

}  // namespace

QString nombreFisicoIndice(qint64 tabla, const QString& indice) {
    return QStringLiteral("qx$%1$").arg(tabla) + indice;
}

QString nombreIndice(const QString& guardado) {
    return nombreLogicoIndice(guardado);
}

QString nombreLogicoIndice(const QString& fisico) {
    if (!fisico.startsWith(QLatin1String("qx$"), Qt::CaseInsensitive)) {
        return fisico;
    }
    const int fin = fisico.indexOf(QLatin1Char('$'), 3);
    return fin < 0 ? fisico : fisico.mid(fin + 1);
}

void prepararCatalogo(sqlite3* db) {
    if (valorSql(db, QStringLiteral("PRAGMA user_version")).toInt() >= kVersion) {
        return;
    }
    const int version = valorSql(db, QStringLiteral("PRAGMA user_version")).toInt();
    ejecutarSql(db, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        ejecutarSql(db, QString::fromLatin1(kEsquema));
        crearVistasSistema(db);
        if (version > 0 && version < 4) {
            nombrarIndicesPorTabla(db);
            convertirValoresAnteriores(db);
        }
        if (version > 0 && version < 8) {
            fk::rehacerTodos(db);
        }
        ejecutarSql(db, QStringLiteral("PRAGMA user_version = %1").arg(kVersion));
        ejecutarSql(db, QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

std::optional<Objeto> buscarObjeto(sqlite3* db, const QString& nombre) {
    Sentencia s(db,
                QStringLiteral("SELECT id, name, xtype, parent_obj FROM qx_objetos WHERE name = "
                               "?1 AND xtype IN ('U','V')"));
    s.bind(1, nombre);
    return leer(s);
}

std::optional<Objeto> buscarCualquiera(sqlite3* db, const QString& nombre) {
    // The oldest object of that name; sorted here rather than by SQLite, as the
    // statement is compiled again after every schema change and rows are few.
    Sentencia s(
        db, QStringLiteral("SELECT id, name, xtype, parent_obj FROM qx_objetos WHERE name = ?1"));
    s.bind(1, nombre);
    std::optional<Objeto> primero;
    while (auto o = leer(s)) {
        if (!primero || o->id < primero->id) {
            primero = std::move(o);
        }
    }
    return primero;
}

qint64 registrarObjeto(sqlite3* db, const QString& nombre, const QString& xtype, qint64 padre,
                       const QString& texto, const QString& columna) {
    // Ids follow the largest one, from 1977058001 on, as SQL Server's do. SQLite
    // gives a row without an id the largest one plus one by itself, which spares
    // compiling a subquery on every schema change; only the first object of a
    // database is moved to the first id.
    Sentencia s(db, QStringLiteral("INSERT INTO qx_objetos(name, xtype, parent_obj, crdate, "
                                   "texto, columna) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
    s.bind(1, nombre);
    s.bind(2, xtype);
    s.bind(3, padre);
    s.bind(4, ahoraLocal());
    s.bind(5, texto.isNull() ? QVariant() : QVariant(texto));
    s.bind(6, columna.isNull() ? QVariant() : QVariant(columna));
    s.step();
    const qint64 id = sqlite3_last_insert_rowid(db);
    if (id == 1 &&
        valorSql(db, QStringLiteral("SELECT count(*) FROM qx_objetos")).toLongLong() == 1) {
        constexpr qint64 kPrimerId = 1977058001;
        Sentencia primero(db, QStringLiteral("UPDATE qx_objetos SET id = ?1 WHERE id = 1"));
        primero.bind(1, kPrimerId);
        primero.step();
        return kPrimerId;
    }
    return id;
}

void borrarObjeto(sqlite3* db, qint64 id) {
    Sentencia p(db, QStringLiteral("DELETE FROM qx_propiedades WHERE objeto = ?1 OR objeto IN "
                                   "(SELECT id FROM qx_objetos WHERE parent_obj = ?1)"));
    p.bind(1, id);
    p.step();
    // What the catalogue keeps of its keys goes with them.
    for (const char* sql :
         {"DELETE FROM qx_columnas_foraneas WHERE clave IN (SELECT id FROM qx_objetos WHERE id = "
          "?1 OR parent_obj = ?1)",
          "DELETE FROM qx_claves_foraneas WHERE id IN (SELECT id FROM qx_objetos WHERE id = ?1 OR "
          "parent_obj = ?1)",
          "DELETE FROM qx_estado_restricciones WHERE id IN (SELECT id FROM qx_objetos WHERE id = "
          "?1 OR parent_obj = ?1)",
          // a table's options (its identity seed, INCLUDE and computed columns): a
          // later object may get its id
          "DELETE FROM qx_opciones WHERE objeto = ?1"}) {
        Sentencia b(db, QString::fromLatin1(sql));
        b.bind(1, id);
        b.step();
    }
    Sentencia s(db, QStringLiteral("DELETE FROM qx_objetos WHERE id = ?1 OR parent_obj = ?1"));
    s.bind(1, id);
    s.step();
}

void renombrarObjeto(sqlite3* db, qint64 id, const QString& nuevo) {
    Sentencia s(db, QStringLiteral("UPDATE qx_objetos SET name = ?2 WHERE id = ?1"));
    s.bind(1, id);
    s.bind(2, nuevo);
    s.step();
}

void registrarColumna(sqlite3* db, const QString& tabla, const QString& columna,
                      const QString& tipo, bool identidad) {
    Sentencia s(db, QStringLiteral("INSERT OR REPLACE INTO qx_columnas(tabla, columna, tipo, "
                                   "identidad) VALUES (?1, ?2, ?3, ?4)"));
    s.bind(1, tabla);
    s.bind(2, columna);
    s.bind(3, tipo);
    s.bind(4, identidad ? 1 : 0);
    s.step();
}

void registrarColumnas(sqlite3* db, const QString& tabla,
                       const std::vector<ColumnaDeclarada>& columnas) {
    if (columnas.empty()) {
        return;
    }
    // One statement for the whole table, run once per column: each statement is
    // compiled afresh after every schema change, and that compiling costs more
    // than the rows (a VALUES list of them costs more to compile than one row).
    Sentencia s(db, QStringLiteral("INSERT OR REPLACE INTO qx_columnas(tabla, columna, tipo, "
                                   "identidad) VALUES (?1, ?2, ?3, ?4)"));
    for (const ColumnaDeclarada& c : columnas) {
        s.bind(1, tabla);
        s.bind(2, c.columna);
        s.bind(3, c.tipo);
        s.bind(4, c.identidad ? 1 : 0);
        s.step();
        s.reset();
    }
}

void borrarColumnas(sqlite3* db, const QString& tabla, const QString& columna) {
    if (columna.isNull()) {
        Sentencia s(db, QStringLiteral("DELETE FROM qx_columnas WHERE tabla = ?1"));
        s.bind(1, tabla);
        s.step();
        return;
    }
    Sentencia s(db, QStringLiteral("DELETE FROM qx_columnas WHERE tabla = ?1 AND columna = ?2"));
    s.bind(1, tabla);
    s.bind(2, columna);
    s.step();
    Sentencia p(db, QStringLiteral("DELETE FROM qx_propiedades WHERE clase = 1 AND parte = ?2 AND "
                                   "objeto = (SELECT id FROM qx_objetos WHERE name = ?1 AND "
                                   "xtype = 'U')"));
    p.bind(1, tabla);
    p.bind(2, columna);
    p.step();
}

void renombrarTablaColumnas(sqlite3* db, const QString& tabla, const QString& nueva) {
    Sentencia s(db, QStringLiteral("UPDATE qx_columnas SET tabla = ?2 WHERE tabla = ?1"));
    s.bind(1, tabla);
    s.bind(2, nueva);
    s.step();
}

void renombrarColumna(sqlite3* db, const QString& tabla, const QString& columna,
                      const QString& nueva) {
    Sentencia s(db, QStringLiteral(
                        "UPDATE qx_columnas SET columna = ?3 WHERE tabla = ?1 AND columna = ?2"));
    s.bind(1, tabla);
    s.bind(2, columna);
    s.bind(3, nueva);
    s.step();
    Sentencia d(
        db, QStringLiteral(
                "UPDATE qx_objetos SET columna = ?3 WHERE xtype IN ('D', 'C') AND columna = ?2 "
                "AND parent_obj = (SELECT id FROM qx_objetos WHERE name = ?1 AND xtype = 'U')"));
    d.bind(1, tabla);
    d.bind(2, columna);
    d.bind(3, nueva);
    d.step();
    // A column's extended properties follow it, as SQL Server ties them to the column.
    Sentencia p(db, QStringLiteral("UPDATE qx_propiedades SET parte = ?3 WHERE clase = 1 AND "
                                   "parte = ?2 AND objeto = (SELECT id FROM qx_objetos WHERE "
                                   "name = ?1 AND xtype = 'U')"));
    p.bind(1, tabla);
    p.bind(2, columna);
    p.bind(3, nueva);
    p.step();
}

EstadoRestriccion estadoDe(sqlite3* db, qint64 id) {
    Sentencia s(db, QStringLiteral("SELECT deshabilitada, no_confiable FROM "
                                   "qx_estado_restricciones WHERE id = ?1"));
    s.bind(1, id);
    if (!s.step()) {
        return {};
    }
    return EstadoRestriccion{s.entero(0) != 0, s.entero(1) != 0};
}

void marcarEstado(sqlite3* db, qint64 id, const EstadoRestriccion& e) {
    if (!e.deshabilitada && !e.noConfiable) {
        Sentencia s(db, QStringLiteral("DELETE FROM qx_estado_restricciones WHERE id = ?1"));
        s.bind(1, id);
        s.step();
        return;
    }
    Sentencia s(db, QStringLiteral("INSERT OR REPLACE INTO qx_estado_restricciones(id, "
                                   "deshabilitada, no_confiable) VALUES (?1, ?2, ?3)"));
    s.bind(1, id);
    s.bind(2, e.deshabilitada ? 1 : 0);
    s.bind(3, e.noConfiable ? 1 : 0);
    s.step();
}

std::optional<DefectoColumna> defectoDe(sqlite3* db, qint64 tabla, const QString& columna) {
    Sentencia s(db, QStringLiteral("SELECT id, name, texto FROM qx_objetos WHERE xtype = 'D' AND "
                                   "parent_obj = ?1 AND columna = ?2"));
    s.bind(1, tabla);
    s.bind(2, columna);
    if (!s.step()) {
        return std::nullopt;
    }
    return DefectoColumna{s.entero(0), s.texto(1), s.texto(2)};
}

QString textoDefecto(const QString& expresion) {
    std::vector<Token> t;
    try {
        t = tokenizar(expresion);
    } catch (const ErrorLexico&) {
        return QLatin1Char('(') + expresion.trimmed() + QLatin1Char(')');
    }
    std::size_t a = 0;
    std::size_t b = t.size();
    // Outer parentheses that enclose the whole expression are SQL Server's own.
    while (b - a >= 2 && t[a].simbolo('(') && t[b - 1].simbolo(')')) {
        int nivel = 0;
        bool envuelve = true;
        for (std::size_t i = a; i < b; ++i) {
            if (t[i].simbolo('('))
                ++nivel;
            if (t[i].simbolo(')'))
                --nivel;
            if (nivel == 0 && i + 1 < b) {
                envuelve = false;
                break;
            }
        }
        if (!envuelve) {
            break;
        }
        ++a;
        --b;
    }
    if (a >= b) {
        return QStringLiteral("(NULL)");
    }
    const QString nucleo = expresion.mid(t[a].inicio, t[b - 1].fin - t[a].inicio);
    const bool numero =
        (b - a == 1 && t[a].clase == Clase::Numero) ||
        (b - a == 2 && (t[a].simbolo('-') || t[a].simbolo('+')) && t[a + 1].clase == Clase::Numero);
    if (numero) {
        return QStringLiteral("((") + nucleo + QStringLiteral("))");
    }
    if (b - a == 1 && t[a].es("NULL")) {
        return QStringLiteral("(NULL)");
    }
    if (b - a == 1 && t[a].clase == Clase::Cadena) {
        return QLatin1Char('(') + (t[a].unicode ? QStringLiteral("N") : QString()) +
               literal(t[a].texto) + QLatin1Char(')');
    }
    if (b - a >= 3 && t[a].clase == Clase::Palabra && t[a + 1].simbolo('(')) {
        return QLatin1Char('(') + t[a].texto.toLower() +
               expresion.mid(t[a + 1].inicio, t[b - 1].fin - t[a + 1].inicio) + QLatin1Char(')');
    }
    return QLatin1Char('(') + nucleo + QLatin1Char(')');
}

void guardarOpcion(sqlite3* db, qint64 objeto, const QString& opcion, const QVariant& valor) {
    if (valor.isNull()) {
        quitarOpcion(db, objeto, opcion);
        return;
    }
    Sentencia s(db, QStringLiteral("INSERT OR REPLACE INTO qx_opciones(objeto, opcion, valor) "
                                   "VALUES (?1, ?2, ?3)"));
    s.bind(1, objeto);
    s.bind(2, opcion);
    s.bind(3, valor);
    s.step();
}

void quitarOpcion(sqlite3* db, qint64 objeto, const QString& opcion) {
    Sentencia s(db, QStringLiteral("DELETE FROM qx_opciones WHERE objeto = ?1 AND opcion = ?2"));
    s.bind(1, objeto);
    s.bind(2, opcion);
    s.step();
}

QVariant leerOpcion(sqlite3* db, qint64 objeto, const QString& opcion) {
    return valorSql(db,
                    QStringLiteral("SELECT valor FROM qx_opciones WHERE objeto = ?1 AND opcion = ?2"),
                    objeto, opcion);
}

}  // namespace ado::embedded
