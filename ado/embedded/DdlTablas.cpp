// CREATE TABLE, DROP and TRUNCATE with SQL Server's rules and messages.
#include "ado/embedded/Catalogo.h"
#include "ado/embedded/ClavesForaneas.h"
#include "ado/embedded/ColumnasCalculadas.h"
#include "ado/embedded/Ddl.h"
#include "ado/embedded/Definiciones.h"
#include "ado/embedded/Identidad.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/Principales.h"
#include "ado/embedded/TemporalesGlobales.h"
#include "ado/embedded/TiposAlias.h"
#include "ado/embedded/Traductor.h"
#include "ado/embedded/VersionFila.h"

namespace ado::embedded {

namespace ddl {

bool esDboNombre(const Token& t) {
    return (t.clase == Clase::Palabra || t.clase == Clase::Nombre) &&
           t.texto.compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0;
}

[[noreturn]] void yaExiste(const QString& nombre) {
    lanzarNativo(
        2714, QStringLiteral("There is already an object named '%1' in the database.").arg(nombre));
}

bool nombreEnSqlite(sqlite3* db, const QString& nombre) {
    // SQLite's schema table has no index on the name: reading it on every CREATE
    // would make a long script quadratic. Tables are found through SQLite's own
    // lookup; a view or index of the name makes the CREATE itself fail (see
    // nombreEnUso); the only triggers without a catalogue row are the update twins
    // of validation triggers, so the schema table is read for those names only.
    const QByteArray n = nombre.toUtf8();
    if (sqlite3_table_column_metadata(db, "main", n.constData(), nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr) == SQLITE_OK) {
        return true;
    }
    return nombre.endsWith(kSufijoUpdate, Qt::CaseInsensitive) &&
           valorSql(db,
                    QStringLiteral("SELECT 1 FROM sqlite_schema WHERE name = ?1 COLLATE NOCASE"),
                    nombre)
               .isValid();
}

bool nombreEnUso(const FalloSqlite& f) {
    return f.mensaje.endsWith(QLatin1String("already exists")) ||
           f.mensaje.startsWith(QLatin1String("there is already"));
}

void exigirNombreLibre(Motor& m, const QString& nombre) {
    if (buscarCualquiera(m.db(), nombre)) {
        yaExiste(nombre);
    }
}

Objeto tablaExistente(Motor& m, const QString& nombre, long nativo) {
    const auto o = buscarObjeto(m.db(), nombre);
    if (!o || o->xtype != QLatin1String("U")) {
        if (nativo == 4902) {
            lanzarNativo(
                4902, QStringLiteral("Cannot find the object \"%1\" because it does not exist or "
                                     "you do not have permissions.")
                          .arg(nombre));
        }
        lanzarNativo(208, QStringLiteral("Invalid object name '%1'.").arg(nombre));
    }
    return *o;
}

void crearIndiceSqlite(sqlite3* db, const QString& tabla, const QString& nombre,
                       const QStringList& columnas, bool unico, const QString& filtro) {
    try {
        ejecutarSql(
            db,
            QStringLiteral("CREATE %1INDEX ").arg(unico ? QStringLiteral("UNIQUE ") : QString()) +
                citar(nombre) + QStringLiteral(" ON ") + citar(tabla) + QStringLiteral(" (") +
                columnas.join(QStringLiteral(", ")) + QLatin1Char(')') +
                (filtro.isEmpty() ? QString() : QStringLiteral(" WHERE ") + filtro));
    } catch (const FalloSqlite& f) {
        if (f.mensaje.startsWith(QLatin1String("UNIQUE constraint failed"))) {
            lanzarNativo(1505,
                         QStringLiteral(
                             "The CREATE UNIQUE INDEX statement terminated because a duplicate key "
                             "was found for the object name 'dbo.%1' and the index name '%2'.")
                             .arg(tabla, nombreLogicoIndice(nombre)));
        }
        throw;
    }
}

// Unique index standing for a PRIMARY KEY or UNIQUE constraint.
void crearClave(Motor& m, const Objeto& tabla, const QString& clase, QString nombre,
                const QStringList& cols) {
    if (nombre.isEmpty()) {
        nombre = nombreAutomatico(clase, tabla.nombre, QString());
    }
    exigirNombreLibre(m, nombre);
    if (clase == QLatin1String("PK")) {
        Sentencia s(m.db(), QStringLiteral(
                                "SELECT 1 FROM qx_objetos WHERE parent_obj = ?1 AND xtype = 'PK'"));
        s.bind(1, tabla.id);
        if (s.step()) {
            lanzarNativo(1779, QStringLiteral("Table '%1' already has a primary key defined on it.")
                                   .arg(tabla.nombre));
        }
        const QByteArray t = tabla.nombre.toUtf8();
        for (const QString& c : cols) {
            int noNulo = 0;
            int pk = 0;
            const QByteArray cc = c.toUtf8();
            const int rc =
                sqlite3_table_column_metadata(m.db(), nullptr, t.constData(), cc.constData(),
                                              nullptr, nullptr, &noNulo, &pk, nullptr);
            if (rc != SQLITE_OK) {
                lanzarNativo(
                    1911,
                    QStringLiteral("Column name '%1' does not exist in the target table or view.")
                        .arg(c));
            }
            if (!noNulo && !pk) {
                lanzarNativo(
                    8111,
                    QStringLiteral(
                        "Cannot define PRIMARY KEY constraint on nullable column in table '%1'.")
                        .arg(tabla.nombre));
            }
        }
    }
    QStringList citadas;
    for (const QString& c : cols)
        citadas << citar(c);
    try {
        crearIndiceSqlite(m.db(), tabla.nombre, nombre, citadas, true);
    } catch (const FalloSqlite& f) {
        lanzarDesdeSqlite(m, f, QString(), tabla.nombre);
    }
    registrarObjeto(m.db(), nombre, clase, tabla.id, QString());
}

void registrarDefecto(Motor& m, const Objeto& tabla, const DefColumna& c) {
    if (c.defectoTsql.isEmpty()) {
        return;
    }
    const QString nombre = c.nombreDefecto.isEmpty()
                               ? nombreAutomatico(QStringLiteral("DF"), tabla.nombre, c.nombre)
                               : c.nombreDefecto;
    exigirNombreLibre(m, nombre);
    registrarObjeto(m.db(), nombre, QStringLiteral("D"), tabla.id, textoDefecto(c.defectoTsql),
                    c.nombre);
}

}  // namespace ddl

using namespace ddl;

namespace {

// A temporary table's PRIMARY KEY and UNIQUE constraints: unique indexes
// "qx$PK$name" and "qx$UQ$name" (the catalogue does not list them), so that a
// duplicate is refused as 2627 naming its key.
void crearClavesTemporales(Motor& m, const QString& tabla, const std::vector<DefColumna>& cols,
                           const std::vector<Restriccion>& restr) {
    auto crear = [&](const QString& clase, QString nombre, const QStringList& columnas) {
        if (nombre.isEmpty()) {
            nombre = nombreAutomatico(clase, tabla, QString());
        }
        QStringList citadas;
        for (const QString& c : columnas) {
            citadas << citar(c);
        }
        const QString indice = QStringLiteral("qx$") + clase + QLatin1Char('$') + nombre;
        ejecutarSql(m.db(), QStringLiteral("CREATE UNIQUE INDEX ") + esquemaTemporal(tabla) +
                                QLatin1Char('.') + citar(indice) + QStringLiteral(" ON ") +
                                citar(tabla) + QStringLiteral(" (") +
                                citadas.join(QStringLiteral(", ")) + QLatin1Char(')'));
    };
    for (const DefColumna& c : cols) {
        if (c.pk || c.unico) {
            crear(c.pk ? QStringLiteral("PK") : QStringLiteral("UQ"), c.nombreClave, {c.nombre});
        }
    }
    for (const Restriccion& r : restr) {
        if (r.clase == QLatin1String("PK") || r.clase == QLatin1String("UQ")) {
            crear(r.clase, r.nombre, r.columnas);
        }
    }
}

void crearTabla(Motor& m, const Lote& l, const Nodo& n, int i) {
    const auto& t = l.tokens;
    const QString nombre = leerNombreObjeto(t, i, n.hasta);
    if (nombre.isEmpty()) {
        lanzarSintaxis(i < n.hasta ? t[i].texto : t[n.desde].texto);
    }
    if (i >= n.hasta || !t[i].simbolo('(')) {
        lanzarSintaxis(i < n.hasta ? t[i].texto : nombre);
    }
    const int cierre = cierreParentesis(t, i, n.hasta);
    std::vector<DefColumna> cols;
    std::vector<Restriccion> restr;
    int k = i + 1;
    while (k < cierre) {
        const int fin = finElemento(l, k, cierre);
        if (empiezaRestriccion(l, k)) {
            restr.push_back(leerRestriccion(l, k, fin));
        } else {
            cols.push_back(leerColumna(l, k, fin));
        }
        if (k != fin)
            lanzarSintaxis(t[k].texto);
        k = fin + 1;
    }
    // Storage clauses after the list: ON [PRIMARY], TEXTIMAGE_ON [PRIMARY].
    for (int j = cierre + 1; j < n.hasta; ++j) {
        if ((t[j].es("ON") || t[j].es("TEXTIMAGE_ON")) && j + 1 < n.hasta &&
            (t[j + 1].clase == Clase::Nombre || t[j + 1].es("PRIMARY") || t[j + 1].es("DEFAULT"))) {
            ++j;
            continue;
        }
        lanzarSintaxis(t[j].texto);
    }
    if (cols.empty())
        lanzarSintaxis(t[cierre].texto);
    if (buscarCualquiera(m.db(), nombre) || nombreEnSqlite(m.db(), nombre)) {
        yaExiste(nombre);
    }
    int identidades = 0;
    QStringList vistos;
    for (DefColumna& c : cols) {
        if (vistos.contains(c.nombre, Qt::CaseInsensitive)) {
            lanzarNativo(2705, QStringLiteral(
                                   "Column names in each table must be unique. Column name '%1' in "
                                   "table '%2' is specified more than once.")
                                   .arg(c.nombre, nombre));
        }
        vistos << c.nombre;
        identidades += c.identidad ? 1 : 0;
        if (c.pk && !c.nulidadDada)
            c.noNulo = true;
    }
    for (const Restriccion& r : restr) {
        if (r.clase != QLatin1String("PK"))
            continue;
        for (DefColumna& c : cols) {
            if (r.columnas.contains(c.nombre, Qt::CaseInsensitive) && !c.nulidadDada)
                c.noNulo = true;
        }
    }
    if (identidades > 1) {
        lanzarNativo(
            2744,
            QStringLiteral("Multiple identity columns specified for table '%1'. Only one identity "
                           "column per table is allowed.")
                .arg(nombre));
    }
    tiparCalculadas(m, nombre, cols);
    QStringList defs;
    for (const DefColumna& c : cols)
        defs << definicionSqlite(c);
    for (DefColumna& c : cols) {
        if (!c.checkTsql.isEmpty()) {
            // Named once: SQLite's constraint and the catalogue row must agree, or a
            // violation would name a constraint that sysobjects does not list.
            if (c.nombreCheck.isEmpty())
                c.nombreCheck = nombreAutomatico(QStringLiteral("CK"), nombre, c.nombre);
            exigirNombreLibre(m, c.nombreCheck);
            defs << QStringLiteral("CONSTRAINT ") + citar(c.nombreCheck) +
                        QStringLiteral(" CHECK ") + traducirTexto(c.checkTsql);
        }
    }
    std::vector<std::pair<QString, QString>> checks;
    for (const Restriccion& r : restr) {
        if (r.clase == QLatin1String("C")) {
            const QString nc = r.nombre.isEmpty()
                                   ? nombreAutomatico(QStringLiteral("CK"), nombre, QString())
                                   : r.nombre;
            exigirNombreLibre(m, nc);
            defs << QStringLiteral("CONSTRAINT ") + citar(nc) + QStringLiteral(" CHECK ") +
                        traducirTexto(r.textoTsql);
            checks.push_back({nc, r.textoTsql});
        }
    }
    if (nombre.startsWith(QLatin1Char('#'))) {
        // A temporary table lives with the connection (a global one with the
        // server's sessions), outside the database's catalogue.
        const QString esquema = esquemaTemporal(nombre);
        if (esTemporalGlobal(nombre)) {
            // A timestamp's triggers would be this connection's own: another
            // session's writes would leave the column as it was.
            for (const DefColumna& c : cols) {
                if (c.tipo.base == QLatin1String("timestamp")) {
                    lanzarNoSoportado(
                        QStringLiteral("timestamp column in a global temporary "
                                       "table"));
                }
            }
        }
        const QVariant hay = valorSql(m.db(),
                                      QStringLiteral("SELECT 1 FROM ") + esquema +
                                          QStringLiteral(".sqlite_schema WHERE name = ?1 COLLATE "
                                                         "NOCASE AND type = 'table'"),
                                      nombre);
        if (hay.isValid()) {
            yaExiste(nombre);
        }
        try {
            atomico(m.db(), [&] {
                ejecutarSql(m.db(), QStringLiteral("CREATE TABLE ") + esquema + QLatin1Char('.') +
                                        citar(nombre) + QStringLiteral(" (") +
                                        defs.join(QStringLiteral(", ")) + QLatin1Char(')'));
                prepararVersionFila(m.db(), nombre, cols, true);
                crearClavesTemporales(m, nombre, cols, restr);
                for (const DefColumna& c : cols) {
                    if (c.identidad) {
                        prepararIdentidad(m.db(), esquema, nombre, 0, c.semilla);
                    }
                }
            });
        } catch (const FalloSqlite& f) {
            lanzarDesdeSqlite(m, f, QString(), nombre);
        }
        if (esTemporalGlobal(nombre)) {
            m.temporalGlobal(nombre, true);
        }
        m.objetoCreado();
        return;
    }
    atomico(m.db(), [&] {
        try {
            ejecutarSql(m.db(), QStringLiteral("CREATE TABLE ") + citar(nombre) +
                                    QStringLiteral(" (") + defs.join(QStringLiteral(", ")) +
                                    QLatin1Char(')'));
        } catch (const FalloSqlite& f) {
            if (nombreEnUso(f)) {
                yaExiste(nombre);
            }
            lanzarDesdeSqlite(m, f, QString(), nombre);
        }
        prepararVersionFila(m.db(), nombre, cols);
        Objeto tabla;
        tabla.nombre = nombre;
        tabla.xtype = QStringLiteral("U");
        tabla.id = registrarObjeto(m.db(), nombre, QStringLiteral("U"), 0, QString());
        std::vector<ColumnaDeclarada> declaradas;
        declaradas.reserve(cols.size());
        for (const DefColumna& c : cols) {
            declaradas.push_back({c.nombre, c.tipo.texto(), c.identidad});
        }
        registrarColumnas(m.db(), nombre, declaradas);
        registrarCalculadas(m.db(), tabla.id, cols);
        for (const DefColumna& c : cols) {
            if (c.identidad) {
                prepararIdentidad(m.db(), QStringLiteral("main"), nombre, tabla.id, c.semilla);
            }
            registrarDefecto(m, tabla, c);
            if (c.pk || c.unico) {
                crearClave(m, tabla, c.pk ? QStringLiteral("PK") : QStringLiteral("UQ"),
                           c.nombreClave, {c.nombre});
            }
            if (!c.checkTsql.isEmpty()) {
                registrarObjeto(m.db(), c.nombreCheck, QStringLiteral("C"), tabla.id, c.checkTsql,
                                c.nombre);
            }
        }
        for (const auto& [nc, texto] : checks) {
            registrarObjeto(m.db(), nc, QStringLiteral("C"), tabla.id, texto);
        }
        for (const Restriccion& r : restr) {
            if (r.clase == QLatin1String("PK") || r.clase == QLatin1String("UQ")) {
                crearClave(m, tabla, r.clase, r.nombre, r.columnas);
            }
        }
        // After the keys: a table may reference itself.
        for (const DefColumna& c : cols) {
            if (c.referencia) {
                fk::crear(m, tabla, c.nombreReferencia, {c.nombre}, *c.referencia, true);
            }
        }
        for (const Restriccion& r : restr) {
            if (r.clase == QLatin1String("F")) {
                fk::crear(m, tabla, r.nombre, r.columnas, r.referencia, true);
            }
        }
    });
    m.objetoCreado();
}

}  // namespace

void ejecutarCreate(Motor& m, const Lote& l, const Nodo& n) {
    const auto& t = l.tokens;
    int i = n.desde + 1;
    if (i < n.hasta && t[i].es("TABLE")) {
        return crearTabla(m, l, n, i + 1);
    }
    if (i < n.hasta && t[i].es("LOGIN")) {
        return crearLoginSql(m, l, n);
    }
    if (i < n.hasta && t[i].es("TYPE")) {
        return crearTipoAlias(m, l, n);
    }
    if (i < n.hasta && (t[i].es("USER") || t[i].es("ROLE"))) {
        return crearPrincipalSql(m, l, n);
    }
    int j = i;
    while (j < n.hasta && (t[j].es("UNIQUE") || t[j].es("CLUSTERED") || t[j].es("NONCLUSTERED")))
        ++j;
    if (j < n.hasta && t[j].es("INDEX")) {
        return crearIndice(m, l, n);
    }
    if (i < n.hasta && t[i].es("VIEW")) {
        return crearVista(m, l, n);
    }
    if (i < n.hasta && t[i].es("TRIGGER")) {
        return crearDisparador(m, l, n);
    }
    if (i + 2 < n.hasta && t[i].es("OR") && t[i + 1].es("ALTER") && t[i + 2].es("TRIGGER")) {
        return alterarDisparador(m, l, n);
    }
    lanzarSintaxis(i < n.hasta ? t[i].texto : t[n.desde].texto);
}

void ejecutarDrop(Motor& m, const Lote& l, const Nodo& n) {
    const auto& t = l.tokens;
    int i = n.desde + 1;
    if (i >= n.hasta)
        lanzarSintaxis(t[n.desde].texto);
    const Token& clase = t[i++];
    if (clase.es("TYPE")) {
        return borrarTipoAliasSql(m, l, n, i);
    }
    if (clase.es("LOGIN")) {
        return borrarLoginSql(m, l, n);
    }
    if (clase.es("USER") || clase.es("ROLE")) {
        return borrarPrincipalSql(m, l, n);
    }
    if (clase.es("INDEX")) {
        while (i < n.hasta) {
            // "DROP INDEX T.IX" or "DROP INDEX IX ON T"
            QString primero;
            QString segundo;
            if (i < n.hasta && esDboNombre(t[i]) && i + 1 < n.hasta && t[i + 1].simbolo('.'))
                i += 2;
            if (i >= n.hasta)
                lanzarSintaxis(t[n.hasta - 1].texto);
            primero = t[i++].texto;
            if (i + 1 < n.hasta && t[i].simbolo('.')) {
                segundo = t[i + 1].texto;
                i += 2;
                borrarIndice(m, primero, segundo);
            } else if (i < n.hasta && t[i].es("ON")) {
                ++i;
                const QString tabla = leerNombreObjeto(t, i, n.hasta);
                borrarIndice(m, tabla, primero);
            } else {
                borrarIndice(m, QString(), primero);
            }
            if (i < n.hasta && t[i].simbolo(','))
                ++i;
        }
        return;
    }
    const bool siExiste = i + 1 < n.hasta && t[i].es("IF") && t[i + 1].es("EXISTS");
    if (siExiste)
        i += 2;
    while (i < n.hasta) {
        const QString nombre = leerNombreObjeto(t, i, n.hasta);
        if (nombre.isEmpty())
            lanzarSintaxis(t[i].texto);
        if (clase.es("TABLE") && nombre.startsWith(QLatin1Char('#'))) {
            const QString esquema = esquemaTemporal(nombre);
            const QVariant hay =
                valorSql(m.db(),
                         QStringLiteral("SELECT 1 FROM ") + esquema +
                             QStringLiteral(".sqlite_schema WHERE name = ?1 COLLATE "
                                            "NOCASE AND type = 'table'"),
                         nombre);
            if (hay.isValid()) {
                ejecutarSql(m.db(), QStringLiteral("DROP TABLE ") + esquema + QLatin1Char('.') +
                                        citar(nombre));
                if (esTemporalGlobal(nombre)) {
                    m.temporalGlobal(nombre, false);
                }
                m.esquemaCambiado();
            } else if (!siExiste) {
                lanzarNativo(3701, QStringLiteral("Cannot drop the table '%1', because it does not "
                                                  "exist or you do not have permission.")
                                       .arg(nombre));
            }
        } else if (clase.es("TABLE")) {
            const auto o = buscarObjeto(m.db(), nombre);
            if (!o) {
                if (!siExiste)
                    lanzarNativo(3701, QStringLiteral("Cannot drop the table '%1', because it does "
                                                      "not exist or you do not have permission.")
                                           .arg(nombre));
            } else if (o->xtype != QLatin1String("U")) {
                lanzarNativo(
                    3705,
                    QStringLiteral(
                        "Cannot use DROP TABLE with '%1' because '%1' is a view. Use DROP VIEW.")
                        .arg(o->nombre));
            } else {
                if (const auto k = fk::referenciaDeOtra(m.db(), o->id)) {
                    lanzarNativo(3726, QStringLiteral("Could not drop object 'dbo.%1' because it "
                                                      "is referenced by a FOREIGN KEY constraint.")
                                           .arg(o->nombre));
                }
                atomico(m.db(), [&] {
                    for (const fk::ClaveForanea& k : fk::deTabla(m.db(), o->id)) {
                        fk::borrar(m.db(), k.id);  // its triggers on the referenced table
                    }
                    ejecutarSql(m.db(), QStringLiteral("DROP TABLE ") + citar(o->nombre));
                    borrarObjeto(m.db(), o->id);
                    borrarColumnas(m.db(), o->nombre);
                });
                m.esquemaCambiado();
            }
        } else if (clase.es("VIEW")) {
            if (!siExiste || buscarObjeto(m.db(), nombre))
                borrarVista(m, nombre);
        } else if (clase.es("TRIGGER")) {
            if (!siExiste || buscarCualquiera(m.db(), nombre))
                borrarDisparador(m, nombre);
        } else if (clase.es("PROCEDURE") || clase.es("PROC") || clase.es("FUNCTION")) {
            if (!siExiste)
                lanzarNativo(3701, QStringLiteral("Cannot drop the procedure '%1', because it does "
                                                  "not exist or you do not have permission.")
                                       .arg(nombre));
        } else {
            lanzarSintaxis(clase.texto);
        }
        if (i < n.hasta && t[i].simbolo(',')) {
            ++i;
        } else if (i < n.hasta) {
            lanzarSintaxis(t[i].texto);
        }
    }
}

void ejecutarTruncate(Motor& m, const Lote& l, const Nodo& n) {
    const auto& t = l.tokens;
    int i = n.desde + 1;
    if (!(i < n.hasta && t[i].es("TABLE")))
        lanzarSintaxis(i < n.hasta ? t[i].texto : t[n.desde].texto);
    ++i;
    const QString nombre = leerNombreObjeto(t, i, n.hasta);
    if (nombre.startsWith(QLatin1Char('#'))) {
        try {
            ejecutarSql(m.db(), QStringLiteral("DELETE FROM ") + esquemaTemporal(nombre) +
                                    QLatin1Char('.') + citar(nombre));
            reiniciarIdentidad(m.db(), esquemaTemporal(nombre), nombre, 0);
        } catch (const FalloSqlite& f) {
            lanzarDesdeSqlite(m, f, QStringLiteral("DELETE"), nombre);
        }
        return;
    }
    const Objeto tabla = tablaExistente(m, nombre, 208);
    if (fk::referenciaDeOtra(m.db(), tabla.id)) {
        lanzarNativo(4712, QStringLiteral("Cannot truncate table '%1' because it is being "
                                          "referenced by a FOREIGN KEY constraint.")
                               .arg(tabla.nombre));
    }
    try {
        atomico(m.db(), [&] {
            ejecutarSql(m.db(), QStringLiteral("DELETE FROM ") + citar(tabla.nombre));
            reiniciarIdentidad(m.db(), QStringLiteral("main"), tabla.nombre, tabla.id);
        });
    } catch (const FalloSqlite& f) {
        lanzarDesdeSqlite(m, f, QStringLiteral("DELETE"), tabla.nombre);
    }
}

}  // namespace ado::embedded
