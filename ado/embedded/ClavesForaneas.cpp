// Foreign keys in the catalogue: adding one as SQL Server checks it, reading
// them back, turning them off and on.
#include "ado/embedded/ClavesForaneas.h"

#include "ado/embedded/Ddl.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/ForaneasSqlite.h"
#include "ado/embedded/Tipos.h"

#include <QSet>
#include <map>

namespace ado::embedded::fk {

namespace {

[[noreturn]] void rechazar(long nativo, const QString& texto) {
    throw FalloProveedor{
        {errorNativo(nativo, texto),
         errorNativo(1750, QStringLiteral("Could not create constraint or index. See previous "
                                          "errors."))}};
}

// The table's columns as it spells them.
QStringList columnasDe(sqlite3* db, const QString& tabla) {
    QStringList out;
    Sentencia s(db, QStringLiteral("SELECT name FROM pragma_table_xinfo(?1)"));
    s.bind(1, tabla);
    while (s.step()) {
        out << s.texto(0);
    }
    return out;
}

// Each name of `pedidas` as `tabla` spells it; the first missing one in `falta`.
QStringList resolver(const QStringList& pedidas, const QStringList& tabla, QString& falta) {
    QStringList out;
    for (const QString& p : pedidas) {
        const auto it = std::find_if(tabla.begin(), tabla.end(), [&](const QString& c) {
            return c.compare(p, Qt::CaseInsensitive) == 0;
        });
        if (it == tabla.end()) {
            falta = p;
            return {};
        }
        out << *it;
    }
    return out;
}

QSet<QString> conjunto(const QStringList& l) {
    QSet<QString> s;
    for (const QString& x : l) {
        s.insert(x.toCaseFolded());
    }
    return s;
}

// The columns of the referenced table's primary key (in order), or of any of its
// unique indexes that has exactly `columnas`.
bool hayClaveCandidata(sqlite3* db, const QString& tabla, const QStringList& columnas) {
    std::vector<QString> indices;
    {
        Sentencia s(db, QStringLiteral("SELECT name FROM pragma_index_list(?1) WHERE \"unique\" = 1"));
        s.bind(1, tabla);
        while (s.step()) {
            indices.push_back(s.texto(0));
        }
    }
    const QSet<QString> buscadas = conjunto(columnas);
    for (const QString& i : indices) {
        QStringList cols;
        Sentencia s(db, QStringLiteral("SELECT name FROM pragma_index_info(?1)"));
        s.bind(1, i);
        while (s.step()) {
            cols << s.texto(0);
        }
        if (cols.size() == columnas.size() && conjunto(cols) == buscadas) {
            return true;
        }
    }
    return false;
}

// A column's SQL Server type without its length or precision ("nvarchar",
// "int"): the catalogue's, else SQLite's declaration; empty when unknown.
QString tipoBase(sqlite3* db, const QString& tabla, const QString& columna) {
    QVariant escrito = valorSql(db,
                                QStringLiteral("SELECT tipo FROM qx_columnas WHERE tabla = ?1 AND "
                                               "columna = ?2"),
                                tabla, columna);
    if (!escrito.isValid()) {
        escrito = valorSql(db,
                           QStringLiteral("SELECT type FROM pragma_table_xinfo(?1) WHERE name = "
                                          "?2 COLLATE NOCASE"),
                           tabla, columna);
    }
    QString base = leerTipo(escrito.toString()).base;
    // Types SQL Server keys together: sysname is nvarchar(128); numeric is decimal.
    if (base == QLatin1String("sysname")) {
        base = QStringLiteral("nvarchar");
    } else if (base == QLatin1String("numeric")) {
        base = QStringLiteral("decimal");
    }
    return base;
}

// Each pair of columns must have one type (lengths and precisions may differ).
void exigirMismosTipos(sqlite3* db, const ClaveForanea& k) {
    for (qsizetype i = 0; i < k.columnas.size() && i < k.columnasReferidas.size(); ++i) {
        const QString propio = tipoBase(db, k.tabla, k.columnas[i]);
        const QString referido = tipoBase(db, k.referida, k.columnasReferidas[i]);
        if (!propio.isEmpty() && !referido.isEmpty() && propio != referido) {
            rechazar(1778, QStringLiteral("Column '%1.%2' is not the same data type as "
                                          "referencing column '%3.%4' in foreign key '%5'.")
                               .arg(k.referida, k.columnasReferidas[i], k.tabla, k.columnas[i],
                                    k.nombre));
        }
    }
}

QStringList clavePrimaria(sqlite3* db, qint64 tabla) {
    Sentencia s(db, QStringLiteral("SELECT name FROM qx_objetos WHERE parent_obj = ?1 AND xtype = "
                                   "'PK'"));
    s.bind(1, tabla);
    if (!s.step()) {
        return {};
    }
    const QString indice = s.texto(0);
    QStringList cols;
    Sentencia c(db, QStringLiteral("SELECT name FROM pragma_index_info(?1) ORDER BY seqno"));
    c.bind(1, indice);
    while (c.step()) {
        cols << c.texto(0);
    }
    return cols;
}

// SQL Server refuses a cascading key that closes a cycle or opens a second path
// between two tables, for deletes and for updates separately.
bool caminoMultiple(sqlite3* db, bool borrar, qint64 padre, qint64 hijo) {
    if (padre == hijo) {
        return true;
    }
    std::multimap<qint64, qint64> hacia;  // parent -> child
    Sentencia s(db, QStringLiteral("SELECT k.referida, o.parent_obj FROM qx_claves_foraneas k JOIN "
                                   "qx_objetos o ON o.id = k.id WHERE %1 <> 0")
                        .arg(borrar ? QLatin1String("k.al_borrar")
                                    : QLatin1String("k.al_actualizar")));
    while (s.step()) {
        hacia.emplace(s.entero(0), s.entero(1));
    }
    auto alcance = [&](qint64 desde, bool invertido) {
        QSet<qint64> vistos;
        std::vector<qint64> pila{desde};
        while (!pila.empty()) {
            const qint64 n = pila.back();
            pila.pop_back();
            for (const auto& [a, b] : hacia) {
                const qint64 de = invertido ? b : a;
                const qint64 a_ = invertido ? a : b;
                if (de == n && !vistos.contains(a_)) {
                    vistos.insert(a_);
                    pila.push_back(a_);
                }
            }
        }
        return vistos;
    };
    QSet<qint64> abajo = alcance(hijo, false);
    abajo.insert(hijo);
    if (abajo.contains(padre)) {
        return true;
    }
    QSet<qint64> arriba = alcance(padre, true);
    arriba.insert(padre);
    for (qint64 a : arriba) {
        if (alcance(a, false).intersects(abajo)) {
            return true;
        }
    }
    return false;
}

void exigirSinCiclos(sqlite3* db, const QString& nombre, const Objeto& tabla, qint64 referida,
                     const Referencia& r) {
    if ((r.alBorrar != Accion::NoAction && caminoMultiple(db, true, referida, tabla.id)) ||
        (r.alActualizar != Accion::NoAction && caminoMultiple(db, false, referida, tabla.id))) {
        rechazar(1785, QStringLiteral("Introducing FOREIGN KEY constraint '%1' on table '%2' may "
                                      "cause cycles or multiple cascade paths. Specify ON DELETE "
                                      "NO ACTION or ON UPDATE NO ACTION, or modify other FOREIGN "
                                      "KEY constraints.")
                                 .arg(nombre, tabla.nombre));
    }
}

void registrar(sqlite3* db, const ClaveForanea& k) {
    Sentencia s(db, QStringLiteral("INSERT INTO qx_claves_foraneas(id, referida, al_borrar, "
                                   "al_actualizar) VALUES (?1, ?2, ?3, ?4)"));
    s.bind(1, k.id);
    s.bind(2, k.referidaId);
    s.bind(3, static_cast<int>(k.alBorrar));
    s.bind(4, static_cast<int>(k.alActualizar));
    s.step();
    for (int i = 0; i < k.columnas.size(); ++i) {
        Sentencia c(db, QStringLiteral("INSERT INTO qx_columnas_foraneas(clave, orden, columna, "
                                       "referida) VALUES (?1, ?2, ?3, ?4)"));
        c.bind(1, k.id);
        c.bind(2, i + 1);
        c.bind(3, k.columnas[i]);
        c.bind(4, k.columnasReferidas[i]);
        c.step();
    }
}

std::vector<ClaveForanea> leerDonde(sqlite3* db, const QString& condicion, qint64 valor) {
    std::vector<ClaveForanea> out;
    {
        Sentencia s(db, QStringLiteral(
                            "SELECT o.id, o.name, o.parent_obj, t.name, k.referida, r.name, "
                            "k.al_borrar, k.al_actualizar, coalesce(e.deshabilitada, 0) FROM "
                            "qx_claves_foraneas k JOIN qx_objetos o ON o.id = k.id JOIN qx_objetos "
                            "t ON t.id = o.parent_obj JOIN qx_objetos r ON r.id = k.referida LEFT "
                            "JOIN qx_estado_restricciones e ON e.id = k.id WHERE ") +
                            condicion + QStringLiteral(" ORDER BY o.id"));
        s.bind(1, valor);
        while (s.step()) {
            ClaveForanea k;
            k.id = s.entero(0);
            k.nombre = s.texto(1);
            k.tablaId = s.entero(2);
            k.tabla = s.texto(3);
            k.referidaId = s.entero(4);
            k.referida = s.texto(5);
            k.alBorrar = static_cast<Accion>(s.entero(6));
            k.alActualizar = static_cast<Accion>(s.entero(7));
            k.deshabilitada = s.entero(8) != 0;
            out.push_back(k);
        }
    }
    for (ClaveForanea& k : out) {
        Sentencia c(db, QStringLiteral("SELECT columna, referida FROM qx_columnas_foraneas WHERE "
                                       "clave = ?1 ORDER BY orden"));
        c.bind(1, k.id);
        while (c.step()) {
            k.columnas << c.texto(0);
            k.columnasReferidas << c.texto(1);
        }
    }
    return out;
}

}  // namespace

void crear(Motor& m, const Objeto& tabla, QString nombre, const QStringList& columnas,
           const Referencia& r, bool comprobar) {
    sqlite3* db = m.db();
    if (nombre.isEmpty()) {
        nombre = nombreAutomatico(QStringLiteral("FK"), tabla.nombre, columnas.value(0));
    }
    ddl::exigirNombreLibre(m, nombre);
    const auto referida = buscarObjeto(db, r.tabla);
    if (!referida || referida->xtype != QLatin1String("U")) {
        rechazar(1767,
                 QStringLiteral("Foreign key '%1' references invalid table '%2'.").arg(nombre, r.tabla));
    }
    QString falta;
    ClaveForanea k;
    k.nombre = nombre;
    k.tablaId = tabla.id;
    k.tabla = tabla.nombre;
    k.referidaId = referida->id;
    k.referida = referida->nombre;
    k.alBorrar = r.alBorrar;
    k.alActualizar = r.alActualizar;
    k.columnas = resolver(columnas, columnasDe(db, tabla.nombre), falta);
    if (!falta.isEmpty()) {
        rechazar(1769, QStringLiteral("Foreign key '%1' references invalid column '%2' in "
                                      "referencing table '%3'.")
                           .arg(nombre, falta, tabla.nombre));
    }
    const QStringList pedidas = r.columnas.isEmpty() ? clavePrimaria(db, referida->id) : r.columnas;
    k.columnasReferidas = resolver(pedidas, columnasDe(db, referida->nombre), falta);
    if (!falta.isEmpty()) {
        rechazar(1770, QStringLiteral("Foreign key '%1' references invalid column '%2' in "
                                      "referenced table '%3'.")
                           .arg(nombre, falta, referida->nombre));
    }
    if (!pedidas.isEmpty() && k.columnasReferidas.size() != k.columnas.size()) {
        rechazar(8139, QStringLiteral("Number of referencing columns in foreign key differs from "
                                      "number of referenced columns, table '%1'.")
                           .arg(tabla.nombre));
    }
    exigirMismosTipos(db, k);
    if (pedidas.isEmpty() || !hayClaveCandidata(db, referida->nombre, k.columnasReferidas)) {
        rechazar(1776, QStringLiteral("There are no primary or candidate keys in the referenced "
                                      "table '%1' that match the referencing column list in the "
                                      "foreign key '%2'.")
                           .arg(referida->nombre, nombre));
    }
    exigirSinCiclos(db, nombre, tabla, referida->id, r);
    if (comprobar) {
        comprobarFilas(m, k);
    }
    k.id = registrarObjeto(db, nombre, QStringLiteral("F"), tabla.id, QString());
    registrar(db, k);
    if (!comprobar) {
        marcarEstado(db, k.id, EstadoRestriccion{false, true});
    }
    crearDisparadores(db, k);
}

std::vector<ClaveForanea> deTabla(sqlite3* db, qint64 tabla) {
    return leerDonde(db, QStringLiteral("o.parent_obj = ?1 OR k.referida = ?1"), tabla);
}

std::optional<ClaveForanea> leer(sqlite3* db, qint64 id) {
    auto v = leerDonde(db, QStringLiteral("k.id = ?1"), id);
    if (v.empty()) {
        return std::nullopt;
    }
    return v.front();
}

void rehacerDisparadores(sqlite3* db, qint64 tabla) {
    for (const ClaveForanea& k : deTabla(db, tabla)) {
        quitarDisparadores(db, k.id);
        if (!k.deshabilitada) {
            crearDisparadores(db, k);
        }
    }
}

void rehacerTodos(sqlite3* db) {
    for (const ClaveForanea& k : leerDonde(db, QStringLiteral("k.id > ?1"), 0)) {
        quitarDisparadores(db, k.id);
        if (!k.deshabilitada) {
            crearDisparadores(db, k);
        }
    }
}

void borrar(sqlite3* db, qint64 id) {
    quitarDisparadores(db, id);
    for (const char* sql : {"DELETE FROM qx_columnas_foraneas WHERE clave = ?1",
                            "DELETE FROM qx_claves_foraneas WHERE id = ?1"}) {
        Sentencia s(db, QString::fromLatin1(sql));
        s.bind(1, id);
        s.step();
    }
}

void habilitar(Motor& m, const ClaveForanea& k, bool habilitada, bool comprobar) {
    EstadoRestriccion e = estadoDe(m.db(), k.id);
    quitarDisparadores(m.db(), k.id);
    if (!habilitada) {
        e.deshabilitada = true;
        marcarEstado(m.db(), k.id, e);
        return;
    }
    if (comprobar) {
        comprobarFilas(m, k);
        e.noConfiable = false;
    } else if (e.deshabilitada) {
        e.noConfiable = true;  // rows written while it was off were never checked
    }
    e.deshabilitada = false;
    marcarEstado(m.db(), k.id, e);
    crearDisparadores(m.db(), k);
}

std::optional<ClaveForanea> referenciaDeOtra(sqlite3* db, qint64 tabla) {
    for (const ClaveForanea& k :
         leerDonde(db, QStringLiteral("k.referida = ?1 AND o.parent_obj <> k.referida"), tabla)) {
        return k;
    }
    return std::nullopt;
}

std::optional<ClaveForanea> queUsaColumna(sqlite3* db, qint64 tabla, const QString& columna) {
    for (const ClaveForanea& k : deTabla(db, tabla)) {
        if ((k.tablaId == tabla && k.columnas.contains(columna, Qt::CaseInsensitive)) ||
            (k.referidaId == tabla && k.columnasReferidas.contains(columna, Qt::CaseInsensitive))) {
            return k;
        }
    }
    return std::nullopt;
}

void renombrarColumna(sqlite3* db, qint64 tabla, const QString& columna, const QString& nueva) {
    for (const char* sql :
         {"UPDATE qx_columnas_foraneas SET columna = ?3 WHERE columna = ?2 AND clave IN (SELECT "
          "id FROM qx_objetos WHERE parent_obj = ?1 AND xtype = 'F')",
          "UPDATE qx_columnas_foraneas SET referida = ?3 WHERE referida = ?2 AND clave IN (SELECT "
          "id FROM qx_claves_foraneas WHERE referida = ?1)"}) {
        Sentencia s(db, QString::fromLatin1(sql));
        s.bind(1, tabla);
        s.bind(2, columna);
        s.bind(3, nueva);
        s.step();
    }
    rehacerDisparadores(db, tabla);
}

}  // namespace ado::embedded::fk
