#include "ado/embedded/Definiciones.h"

#include "ado/embedded/Catalogo.h"
#include "ado/embedded/ClavesForaneas.h"
#include "ado/embedded/Colaciones.h"
#include "ado/embedded/ColumnasCalculadas.h"
#include "ado/embedded/CopiaLargos.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/Funciones.h"
#include "ado/embedded/Identidad.h"
#include "ado/embedded/TipoEscrito.h"
#include "ado/embedded/Traductor.h"
#include "ado/embedded/VersionFila.h"

#include <QRandomGenerator>

namespace ado::embedded {

namespace {

// Text columns keep the server's collation: LIKE, the length checks and the
// values' own comparisons know no other. A column asking for another would
// silently compare as this one, so it is refused; the collations that compare
// as the server's are taken.
void comprobarColacion(const QString& nombre) {
    if (colacionSqlite(nombre) != QLatin1String(kColacion)) {
        lanzarNoSoportado(QStringLiteral("COLLATE %1 on a column (the embedded engine keeps text "
                                         "columns in SQL_Latin1_General_CP1_CI_AS)")
                              .arg(nombre));
    }
}

bool finAtributo(const Token& t) {
    for (const char* w :
         {"CONSTRAINT", "NOT", "NULL", "PRIMARY", "UNIQUE", "CHECK", "REFERENCES", "IDENTITY",
          "FOREIGN", "COLLATE", "DEFAULT", "ROWGUIDCOL", "FOR", "WITH"}) {
        if (t.es(w)) {
            return true;
        }
    }
    return t.simbolo(',');
}

int cierreDe(const Lote& l, int i, int b) {
    return cierreParentesis(l.tokens, i, b);
}

// A whole number written at [i, fin) with an optional sign; advances `i`.
qint64 leerEnteroConSigno(const std::vector<Token>& t, int& i, int fin) {
    const bool negativo = i < fin && t[i].simbolo('-');
    if (i < fin && (t[i].simbolo('-') || t[i].simbolo('+'))) {
        ++i;
    }
    bool ok = false;
    const qint64 v = i < fin ? t[i].texto.toLongLong(&ok) : 0;
    if (!ok) {
        lanzarSintaxis(i < fin ? t[i].texto : QStringLiteral(")"));
    }
    ++i;
    return negativo ? -v : v;
}

// "(seed, increment)" of IDENTITY, tokens [a, fin) inside the parentheses.
// Numbers go up by one from 1 or more in this engine (SQLite's counter), so
// another increment or a lower seed is refused rather than numbered differently.
void leerSemillaEIncremento(const std::vector<Token>& t, int a, int fin, DefColumna& c) {
    if (a == fin) {
        return;
    }
    int i = a;
    c.semilla = leerEnteroConSigno(t, i, fin);
    if (!(i < fin && t[i].simbolo(','))) {
        lanzarSintaxis(i < fin ? t[i].texto : QStringLiteral(")"));
    }
    ++i;
    const qint64 incremento = leerEnteroConSigno(t, i, fin);
    if (i != fin) {
        lanzarSintaxis(t[i].texto);
    }
    if (incremento != 1) {
        lanzarNoSoportado(QStringLiteral("IDENTITY with an increment other than 1"));
    }
    if (c.semilla < 1) {
        lanzarNoSoportado(QStringLiteral("IDENTITY with a seed below 1"));
    }
}

QStringList listaColumnas(const Lote& l, int& i, int b) {
    if (i >= b || !l.tokens[i].simbolo('(')) {
        lanzarSintaxis(i < b ? l.tokens[i].texto : l.tokens[b - 1].texto);
    }
    const int c = cierreDe(l, i, b);
    QStringList cols;
    for (int k = i + 1; k < c; ++k) {
        const Token& t = l.tokens[k];
        if (t.simbolo(',') || t.es("ASC") || t.es("DESC")) {
            continue;
        }
        if (!(t.clase == Clase::Nombre || t.clase == Clase::Palabra)) {
            lanzarSintaxis(t.texto);
        }
        cols << t.texto;
    }
    i = c + 1;
    return cols;
}

// "WITH FILLFACTOR = 90", "ON [PRIMARY]" after a key: storage options.
void saltarAlmacenamiento(const Lote& l, int& i, int b) {
    for (;;) {
        if (i + 1 < b && l.tokens[i].es("ON") &&
            (l.tokens[i + 1].clase == Clase::Nombre || l.tokens[i + 1].es("PRIMARY"))) {
            i += 2;
        } else if (i < b && l.tokens[i].es("WITH")) {
            ++i;
            if (i < b && l.tokens[i].simbolo('(')) {
                i = cierreDe(l, i, b) + 1;
            } else {
                while (i < b && !l.tokens[i].simbolo(',') && !l.tokens[i].es("ON"))
                    ++i;
            }
        } else {
            return;
        }
    }
}

Accion leerAccion(const Lote& l, int& i, int b) {
    const auto& t = l.tokens;
    if (i < b && t[i].es("CASCADE")) {
        ++i;
        return Accion::Cascade;
    }
    if (i + 1 < b && t[i].es("NO") && t[i + 1].es("ACTION")) {
        i += 2;
        return Accion::NoAction;
    }
    if (i + 1 < b && t[i].es("SET") && (t[i + 1].es("NULL") || t[i + 1].es("DEFAULT"))) {
        i += 2;
        return t[i - 1].es("NULL") ? Accion::SetNull : Accion::SetDefault;
    }
    lanzarSintaxis(t[qMin(i, b - 1)].texto);
}

// After REFERENCES: the table, its columns and the actions, up to `b`.
Referencia leerReferencia(const Lote& l, int& i, int b) {
    const auto& t = l.tokens;
    Referencia r;
    const int desde = i;
    r.tabla = leerNombreObjeto(t, i, b);
    if (r.tabla.isEmpty()) {
        lanzarSintaxis(t[qMin(desde, b - 1)].texto);
    }
    if (i < b && t[i].simbolo('(')) {
        r.columnas = listaColumnas(l, i, b);
    }
    for (;;) {
        if (i + 1 < b && t[i].es("ON") && (t[i + 1].es("DELETE") || t[i + 1].es("UPDATE"))) {
            const bool borrar = t[i + 1].es("DELETE");
            i += 2;
            (borrar ? r.alBorrar : r.alActualizar) = leerAccion(l, i, b);
        } else if (i + 2 < b && t[i].es("NOT") && t[i + 1].es("FOR") &&
                   t[i + 2].es("REPLICATION")) {
            i += 3;
        } else {
            return r;
        }
    }
}

}  // namespace

int finElemento(const Lote& l, int i, int b) {
    return buscarEnNivel(l.tokens, i, b, [&](int k) { return l.tokens[k].simbolo(','); });
}

QString nombreAutomatico(const QString& prefijo, const QString& tabla, const QString& columna) {
    const QString hex = QString::number(QRandomGenerator::global()->generate(), 16).toUpper();
    QString n = prefijo + QStringLiteral("__") + tabla.left(16);
    if (!columna.isEmpty()) {
        n += QStringLiteral("__") + columna.left(5);
    }
    return n + QStringLiteral("__") + hex;
}

QString traducirTexto(const QString& tsql, bool columnasNew) {
    const auto tokens = tokenizar(tsql);
    if (tokens.empty()) {
        return QStringLiteral("NULL");
    }
    OpcionesTraduccion op;
    op.columnasNew = columnasNew;
    return traducir(tokens, 0, static_cast<int>(tokens.size()), op).sql;
}

bool defectoConstante(const QString& tsql) {
    for (const Token& t : tokenizar(tsql)) {
        if (!(t.clase == Clase::Numero || t.clase == Clase::Cadena || t.es("NULL") ||
              t.simbolo('(') || t.simbolo(')') || t.simbolo('-') || t.simbolo('+'))) {
            return false;
        }
    }
    return true;
}

bool empiezaRestriccion(const Lote& l, int i) {
    const Token& t = l.tokens[i];
    return t.es("CONSTRAINT") || t.es("PRIMARY") || t.es("UNIQUE") || t.es("CHECK") ||
           t.es("FOREIGN") || t.es("DEFAULT");
}

DefColumna leerColumna(const Lote& l, int& i, int b) {
    const auto& t = l.tokens;
    DefColumna c;
    if (i >= b || !(t[i].clase == Clase::Nombre || t[i].clase == Clase::Palabra)) {
        lanzarSintaxis(i < b ? t[i].texto : t[b - 1].texto);
    }
    c.nombre = t[i++].texto;
    if (i < b && t[i].es("AS")) {
        // "c AS expression [PERSISTED [NOT NULL]] [constraints]": no type of its own.
        const int fin = buscarEnNivel(t, i + 1, b, [&](int k) {
            return k > i + 1 &&
                   (t[k].es("PERSISTED") || t[k].es("CONSTRAINT") || t[k].es("PRIMARY") ||
                    t[k].es("UNIQUE") || t[k].es("CHECK") || t[k].es("REFERENCES") ||
                    t[k].es("FOREIGN") ||
                    (t[k].es("NOT") && k + 1 < b && t[k + 1].es("NULL") && !t[k - 1].es("IS")));
        });
        if (fin == i + 1)
            lanzarSintaxis(t[i].texto);
        c.calculoTsql = textoDe(l, i + 1, fin);
        i = fin;
    } else {
        // The type: "nvarchar (20)", "[nvarchar] (4)", "dbo.int", "national char varying (9)".
        const int desdeTipo = i;
        const QString escrito = leerTipoEscrito(t, i, b);
        if (escrito.isEmpty()) {
            lanzarSintaxis(desdeTipo < b ? t[desdeTipo].texto : t[b - 1].texto);
        }
        c.tipo = tipoDeclarado(escrito, &c.noNulo);  // sysname and NOT NULL aliases
    }
    QString nombreRestriccion;
    while (i < b && !t[i].simbolo(',')) {
        if (t[i].es("PERSISTED") && !c.calculoTsql.isEmpty()) {
            c.persistida = true;
            ++i;
        } else if (c.calculoTsql.isEmpty() ? false
                                           : (t[i].es("IDENTITY") || t[i].es("DEFAULT") ||
                                              t[i].es("COLLATE") || t[i].es("ROWGUIDCOL"))) {
            lanzarSintaxis(t[i].texto);  // not for a computed column
        } else if (t[i].es("IDENTITY")) {
            c.identidad = true;
            ++i;
            if (i < b && t[i].simbolo('(')) {
                const int c2 = cierreDe(l, i, b);
                leerSemillaEIncremento(t, i + 1, c2, c);
                i = c2 + 1;
            }
        } else if (t[i].es("NOT") && i + 1 < b && t[i + 1].es("NULL")) {
            c.noNulo = true;
            c.nulidadDada = true;
            i += 2;
        } else if (t[i].es("NULL")) {
            c.noNulo = false;
            c.nulidadDada = true;
            ++i;
        } else if (t[i].es("COLLATE")) {
            if (i + 1 < b) {
                comprobarColacion(t[i + 1].texto);
            }
            i += 2;
        } else if (t[i].es("ROWGUIDCOL")) {
            ++i;
        } else if (t[i].es("CONSTRAINT") && i + 1 < b) {
            nombreRestriccion = t[i + 1].texto;
            i += 2;
        } else if (t[i].es("DEFAULT")) {
            const int fin =
                buscarEnNivel(t, i + 1, b, [&](int k) { return k > i + 1 && finAtributo(t[k]); });
            if (fin == i + 1)
                lanzarSintaxis(t[i].texto);
            c.defectoTsql = textoDe(l, i + 1, fin);
            c.defectoSqlite = traducir(t, i + 1, fin).sql;
            c.nombreDefecto = nombreRestriccion;
            nombreRestriccion.clear();
            i = fin;
            if (i + 1 < b && t[i].es("WITH") && t[i + 1].es("VALUES")) {
                c.conValores = true;
                i += 2;
            }
        } else if (t[i].es("PRIMARY") && i + 1 < b && t[i + 1].es("KEY")) {
            c.pk = true;
            c.nombreClave = nombreRestriccion;
            nombreRestriccion.clear();
            i += 2;
            if (i < b && (t[i].es("CLUSTERED") || t[i].es("NONCLUSTERED")))
                ++i;
            saltarAlmacenamiento(l, i, b);
        } else if (t[i].es("UNIQUE")) {
            c.unico = true;
            c.nombreClave = nombreRestriccion;
            nombreRestriccion.clear();
            ++i;
            if (i < b && (t[i].es("CLUSTERED") || t[i].es("NONCLUSTERED")))
                ++i;
            saltarAlmacenamiento(l, i, b);
        } else if (t[i].es("CHECK") && i + 1 < b && t[i + 1].simbolo('(')) {
            const int cierre = cierreDe(l, i + 1, b);
            c.checkTsql = textoDe(l, i + 1, cierre + 1);
            c.nombreCheck = nombreRestriccion;
            nombreRestriccion.clear();
            i = cierre + 1;
        } else if (t[i].es("REFERENCES") || (t[i].es("FOREIGN") && i + 2 < b &&
                                             t[i + 1].es("KEY") && t[i + 2].es("REFERENCES"))) {
            i += t[i].es("FOREIGN") ? 3 : 1;
            c.referencia = leerReferencia(l, i, b);
            c.nombreReferencia = nombreRestriccion;
            nombreRestriccion.clear();
        } else {
            lanzarSintaxis(t[i].texto);
        }
    }
    ajustarColumnaVersion(c);
    return c;
}

Restriccion leerRestriccion(const Lote& l, int& i, int b) {
    const auto& t = l.tokens;
    Restriccion r;
    if (t[i].es("CONSTRAINT")) {
        if (i + 1 >= b)
            lanzarSintaxis(t[i].texto);
        r.nombre = t[i + 1].texto;
        i += 2;
    }
    if (i >= b)
        lanzarSintaxis(t[b - 1].texto);
    if (t[i].es("PRIMARY") || t[i].es("UNIQUE")) {
        r.clase = t[i].es("PRIMARY") ? QStringLiteral("PK") : QStringLiteral("UQ");
        i += t[i].es("PRIMARY") ? 1 : 0;
        if (r.clase == QLatin1String("PK") && !(i < b && t[i].es("KEY")))
            lanzarSintaxis(t[qMin(i, b - 1)].texto);
        ++i;
        if (i < b && (t[i].es("CLUSTERED") || t[i].es("NONCLUSTERED")))
            ++i;
        r.columnas = listaColumnas(l, i, b);
        saltarAlmacenamiento(l, i, b);
    } else if (t[i].es("CHECK")) {
        ++i;
        if (i < b && (t[i].es("NOT") && i + 1 < b && t[i + 1].es("FOR")))
            i += 3;
        if (i >= b || !t[i].simbolo('('))
            lanzarSintaxis(t[qMin(i, b - 1)].texto);
        const int cierre = cierreDe(l, i, b);
        r.clase = QStringLiteral("C");
        r.textoTsql = textoDe(l, i, cierre + 1);
        i = cierre + 1;
    } else if (t[i].es("DEFAULT")) {
        r.clase = QStringLiteral("D");
        const int fin = buscarEnNivel(t, i + 1, b, [&](int k) { return t[k].es("FOR"); });
        if (fin >= b || fin == i + 1)
            lanzarSintaxis(t[qMin(fin, b - 1)].texto);
        r.textoTsql = textoDe(l, i + 1, fin);
        i = fin + 1;
        if (i >= b)
            lanzarSintaxis(t[b - 1].texto);
        r.columnaDefecto = t[i++].texto;
        if (i < b && t[i].es("WITH") && i + 1 < b && t[i + 1].es("VALUES"))
            i += 2;
    } else if (t[i].es("FOREIGN")) {
        r.clase = QStringLiteral("F");
        i += 2;
        r.columnas = listaColumnas(l, i, b);
        if (!(i < b && t[i].es("REFERENCES"))) {
            lanzarSintaxis(t[qMin(i, b - 1)].texto);
        }
        ++i;
        r.referencia = leerReferencia(l, i, b);
    } else {
        lanzarSintaxis(t[i].texto);
    }
    return r;
}

QString definicionSqlite(const DefColumna& c) {
    QString d = citar(c.nombre);
    if (!c.calculoTsql.isEmpty()) {
        // SQLite's generated column: computed on read, or stored and kept current.
        if (c.tipo.conocido())
            d += QLatin1Char(' ') + c.tipo.declaracionSqlite();
        if (c.noNulo)
            d += QStringLiteral(" NOT NULL");
        return d + QStringLiteral(" GENERATED ALWAYS AS (") + expresionCalculada(c.calculoTsql) +
               (c.persistida ? QStringLiteral(") STORED") : QStringLiteral(") VIRTUAL")) +
               c.tipo.colacionSqlite();
    }
    if (c.identidad) {
        // AUTOINCREMENT: a number once given is never given again, as on the server.
        d += QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    } else {
        // Dates get text affinity: SQLite would take '20261207' in a comparison with
        // a column of numeric affinity for a number, which sorts before any text.
        d += QLatin1Char(' ') + c.tipo.declaracionSqlite();
        if (c.noNulo) {
            d += QStringLiteral(" NOT NULL");
        }
    }
    if (!c.defectoSqlite.isEmpty()) {
        d += QStringLiteral(" DEFAULT (") + c.defectoSqlite + QLatin1Char(')');
    }
    d += c.tipo.colacionSqlite();
    if (const auto n = c.tipo.limite()) {
        d += QStringLiteral(" CONSTRAINT ") + citar(QStringLiteral("qx_largo_") + c.nombre) +
             QStringLiteral(" CHECK (length(") + citar(c.nombre) + QStringLiteral(") <= ") +
             QString::number(*n) + QLatin1Char(')');
    }
    return d;
}

std::vector<DefColumna> columnasDe(Motor& m, const QString& tabla, qint64 idTabla) {
    std::vector<DefColumna> out;
    // The named DEFAULT constraints come in the same query: one per column at most.
    Sentencia s(m.db(),
                QStringLiteral("SELECT p.name, p.type, p.\"notnull\", p.dflt_value, c.tipo, "
                               "coalesce(c.identidad, 0), d.name, d.texto, p.hidden, k.valor "
                               "FROM pragma_table_xinfo(?1) p "
                               "LEFT JOIN qx_columnas c ON c.tabla = ?1 AND c.columna = p.name "
                               "LEFT JOIN qx_objetos d ON d.xtype = 'D' AND d.parent_obj = ?2 AND "
                               "d.columna = p.name LEFT JOIN qx_opciones k ON k.objeto = ?2 AND "
                               "k.opcion = 'CALCULADA:' || p.name ORDER BY p.cid"));
    s.bind(1, tabla);
    s.bind(2, idTabla);
    while (s.step()) {
        DefColumna c;
        c.nombre = s.texto(0);
        c.tipo = leerTipo(s.esNulo(4) ? s.texto(1) : s.texto(4));
        c.noNulo = s.entero(2) != 0;
        c.defectoSqlite = s.texto(3);
        c.identidad = s.entero(5) != 0;
        if (!s.esNulo(6)) {
            c.nombreDefecto = s.texto(6);
            c.defectoTsql = s.texto(7);
        }
        if (s.entero(8) >= 2) {
            c.calculoTsql = s.texto(9);
            c.persistida = s.entero(8) == 3;
        }
        out.push_back(c);
    }
    return out;
}

void reconstruir(Motor& m, const QString& tabla, qint64 idTabla,
                 const std::vector<DefColumna>& nuevas, const QStringList& origen,
                 bool comprobarFilas) {
    sqlite3* db = m.db();
    QStringList anexos;
    {
        Sentencia s(db,
                    QStringLiteral("SELECT sql FROM sqlite_schema WHERE tbl_name = ?1 AND type IN "
                                   "('index','trigger') AND sql IS NOT NULL ORDER BY type"));
        s.bind(1, tabla);
        while (s.step()) {
            anexos << s.texto(0);
        }
    }
    QStringList defs;
    for (const DefColumna& c : nuevas) {
        defs << definicionSqlite(c);
    }
    {
        Sentencia s(
            db,
            QStringLiteral(
                "SELECT name, texto FROM qx_objetos WHERE parent_obj = ?1 AND xtype = 'C' AND id "
                "NOT IN (SELECT id FROM qx_estado_restricciones WHERE deshabilitada <> 0)"));
        s.bind(1, idTabla);
        while (s.step()) {
            defs << QStringLiteral("CONSTRAINT ") + citar(s.texto(0)) + QStringLiteral(" CHECK ") +
                        traducirTexto(s.texto(1));
        }
    }
    // The old rows wait in an untyped copy (values kept exactly as stored)
    // while the table is made again under its own name: renaming a new table
    // into place would make SQLite read the whole schema again, and a script
    // that adds a default or a check to each of its hundreds of tables would
    // grow slower with every one.
    const QString copia = QStringLiteral("temp.\"qx_reconstruida\"");
    QStringList viejas;
    {
        Sentencia s(db,
                    QStringLiteral("PRAGMA main.table_info(") + literal(tabla) + QLatin1Char(')'));
        while (s.step()) {
            viejas << citar(s.texto(1));
        }
    }
    ContadorIdentidad contador(db, tabla);
    ejecutarSql(db, QStringLiteral("DROP TABLE IF EXISTS ") + copia);
    ejecutarSql(db, QStringLiteral("CREATE TABLE ") + copia + QStringLiteral(" (") +
                        viejas.join(QStringLiteral(", ")) + QLatin1Char(')'));
    const QString columnasViejas = viejas.join(QStringLiteral(", "));
    ejecutarSql(db, QStringLiteral("INSERT INTO ") + copia + QStringLiteral(" SELECT ") +
                        columnasViejas + QStringLiteral(" FROM ") + citar(tabla));
    ejecutarSql(db, QStringLiteral("DROP TABLE ") + citar(tabla));
    ejecutarSql(db, QStringLiteral("CREATE TABLE ") + citar(tabla) + QStringLiteral(" (") +
                        defs.join(QStringLiteral(", ")) + QLatin1Char(')'));
    QStringList destino;
    QStringList fuente;
    for (std::size_t k = 0; k < nuevas.size(); ++k) {
        // A computed column computes itself again.
        if (!origen[static_cast<int>(k)].isEmpty() && nuevas[k].calculoTsql.isEmpty()) {
            destino << citar(nuevas[k].nombre);
            fuente << origen[static_cast<int>(k)];
        }
    }
    if (!destino.isEmpty()) {
        std::optional<detalle::ChecksApagados> sinChecks;
        if (!comprobarFilas) {
            sinChecks.emplace(db);
        }
        ejecutarSql(db, QStringLiteral("INSERT INTO ") + citar(tabla) + QStringLiteral(" (") +
                            destino.join(QStringLiteral(", ")) + QStringLiteral(") SELECT ") +
                            fuente.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + copia);
    }
    ejecutarSql(db, QStringLiteral("DROP TABLE ") + copia);
    contador.restaurar();
    for (const QString& sql : anexos) {
        ejecutarSql(db, sql);
    }
    // The keys' actions on the other side carry this table's defaults.
    fk::rehacerDisparadores(db, idTabla);
    m.esquemaCambiado();
}

}  // namespace ado::embedded
