#include "ado/embedded/Mantenimiento.h"

#include "ado/embedded/Catalogo.h"
#include "ado/embedded/Ddl.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/Servidor.h"
#include "ado/embedded/Traductor.h"

namespace ado::embedded {

namespace {

bool es(const Lote& l, int k, int b, const char* palabra) {
    return k < b && l.tokens[k].es(palabra);
}

[[noreturn]] void sintaxis(const Lote& l, int k, int b) {
    lanzarSintaxis(l.tokens[qMin(k, b - 1)].texto);
}

// The table `nombre`, or SQL Server's error for statistics on a missing one.
Objeto tablaConEstadisticas(Motor& m, const QString& nombre) {
    const auto o = buscarObjeto(m.db(), nombre);
    if (!o || o->xtype.compare(QLatin1String("U"), Qt::CaseInsensitive) != 0) {
        lanzarNativo(1088, QStringLiteral("Cannot find the object \"%1\" because it does not "
                                          "exist or you do not have permissions.")
                               .arg(nombre));
    }
    return *o;
}

// SQLite's statistics are what SQL Server's are for: the planner's estimates.
void analizar(Motor& m, const Objeto& tabla) {
    ejecutarSql(m.db(), QStringLiteral("ANALYZE ") + citar(tabla.nombre));
    m.esquemaCambiado();
}

// UPDATE STATISTICS T [index | (stats, ...)] [WITH ...]
void actualizarEstadisticas(Motor& m, const Lote& l, const Nodo& n) {
    int i = n.desde + 2;
    const QString nombre = leerNombreObjeto(l.tokens, i, n.hasta);
    if (nombre.isEmpty()) {
        sintaxis(l, i, n.hasta);
    }
    analizar(m, tablaConEstadisticas(m, nombre));
}

// CREATE STATISTICS s ON T (c, ...) [WHERE ...] [WITH ...]: the columns are
// checked as SQL Server checks them; the statistics object itself is not kept.
void crearEstadisticas(Motor& m, const Lote& l, const Nodo& n) {
    const auto& t = l.tokens;
    int i = n.desde + 3;
    if (!es(l, i, n.hasta, "ON")) {
        sintaxis(l, i, n.hasta);
    }
    ++i;
    const QString nombre = leerNombreObjeto(t, i, n.hasta);
    if (nombre.isEmpty() || i >= n.hasta || !t[i].simbolo('(')) {
        sintaxis(l, i, n.hasta);
    }
    const Objeto tabla = tablaConEstadisticas(m, nombre);
    const int cierre = cierreParentesis(t, i, n.hasta);
    for (int k = i + 1; k < cierre; ++k) {
        if (t[k].simbolo(',')) {
            continue;
        }
        const QVariant hay = valorSql(m.db(),
                                      QStringLiteral("SELECT 1 FROM pragma_table_xinfo(?1) WHERE "
                                                     "name = ?2 COLLATE QXCI"),
                                      tabla.nombre, t[k].texto);
        if (!hay.isValid()) {
            lanzarNativo(207, QStringLiteral("Invalid column name '%1'.").arg(t[k].texto));
        }
    }
    analizar(m, tabla);
}

void checkpoint(Motor& m) {
    // Writes what the log holds into the database file, as SQL Server's does.
    sqlite3_wal_checkpoint_v2(m.db(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

// The problems SQLite's integrity check finds, none when the file is sound.
QStringList problemas(sqlite3* db, const QString& tabla) {
    Sentencia s(db, tabla.isEmpty() ? QStringLiteral("PRAGMA integrity_check")
                                    : QStringLiteral("PRAGMA integrity_check(") + citar(tabla) +
                                          QLatin1Char(')'));
    QStringList out;
    while (s.step()) {
        if (s.texto(0) != QLatin1String("ok")) {
            out << s.texto(0);
        }
    }
    return out;
}

// DBCC CHECKDB [(db [, NOINDEX])] / DBCC CHECKTABLE ('T') [WITH NO_INFOMSGS, ...]:
// SQLite's own integrity check of the database file or the table's pages.
void dbcc(Motor& m, const Lote& l, const Nodo& n) {
    const auto& t = l.tokens;
    const int i = n.desde + 1;
    if (i >= n.hasta) {
        sintaxis(l, n.desde, n.hasta);
    }
    const QString orden = t[i].texto.toUpper();
    if (orden == QLatin1String("CHECKIDENT")) {
        return dbccCheckident(m, l, n);
    }
    if (orden != QLatin1String("CHECKDB") && orden != QLatin1String("CHECKTABLE")) {
        lanzarNoSoportado(QStringLiteral("DBCC ") + orden);
    }
    QString objeto;
    int k = i + 1;
    if (k < n.hasta && t[k].simbolo('(')) {
        const int cierre = cierreParentesis(t, k, n.hasta);
        if (k + 1 < cierre) {
            objeto = t[k + 1].texto;
        }
        k = cierre + 1;
    }
    bool sinInformes = false;
    if (es(l, k, n.hasta, "WITH")) {
        for (++k; k < n.hasta; ++k) {
            sinInformes = sinInformes || t[k].es("NO_INFOMSGS");
        }
    }
    if (k < n.hasta) {
        sintaxis(l, k, n.hasta);
    }
    const QString base = m.sesion().base;
    QString tabla;
    if (orden == QLatin1String("CHECKTABLE")) {
        const auto o = buscarObjeto(m.db(), objeto);
        if (objeto.isEmpty() || !o) {
            lanzarNativo(2501, QStringLiteral("Cannot find a table or object with the name \"%1\". "
                                              "Check the system catalog.")
                                   .arg(objeto));
        }
        tabla = o->nombre;
    } else if (!objeto.isEmpty() && objeto != QLatin1String("0") &&
               objeto.compare(base, Qt::CaseInsensitive) != 0) {
        lanzarNoSoportado(QStringLiteral("DBCC CHECKDB of another database"));
    }
    const QStringList malos = problemas(m.db(), tabla);
    if (!malos.isEmpty()) {
        std::vector<Error> errores;
        for (const QString& p : malos) {
            errores.push_back(errorNativo(8939, QStringLiteral("Table error: %1").arg(p)));
        }
        errores.push_back(errorNativo(
            8989, QStringLiteral("CHECKDB found 0 allocation errors and %1 consistency errors in "
                                 "database '%2'.")
                      .arg(malos.size())
                      .arg(base)));
        throw FalloProveedor{std::move(errores)};
    }
    if (sinInformes) {
        return;
    }
    if (orden == QLatin1String("CHECKDB")) {
        m.mensaje(mensajeInformativo(
            8989,
            QStringLiteral("CHECKDB found 0 allocation errors and 0 consistency errors in "
                           "database '%1'.")
                .arg(base),
            0));
    }
    m.mensaje(mensajeInformativo(2528,
                                 QStringLiteral("DBCC execution completed. If DBCC printed error "
                                                "messages, contact your system administrator."),
                                 10));
}

// ALTER TABLE T SET (LOCK_ESCALATION = x) and ENABLE / DISABLE CHANGE_TRACKING:
// recorded for sys.tables; the engine's locks are the whole database's anyway.
bool opcionesTabla(Motor& m, const Lote& l, const Nodo& n) {
    const auto& t = l.tokens;
    int i = n.desde + 2;
    const QString nombre = leerNombreObjeto(t, i, n.hasta);
    const bool set = es(l, i, n.hasta, "SET");
    const bool seguimiento = (es(l, i, n.hasta, "ENABLE") || es(l, i, n.hasta, "DISABLE")) &&
                             es(l, i + 1, n.hasta, "CHANGE_TRACKING");
    if (!set && !seguimiento) {
        return false;
    }
    const Objeto tabla = ddl::tablaExistente(m, nombre);
    if (set) {
        if (!(i + 5 < n.hasta && t[i + 1].simbolo('(') && t[i + 2].es("LOCK_ESCALATION") &&
              t[i + 3].simbolo('=') && t[i + 5].simbolo(')'))) {
            sintaxis(l, i + 2, n.hasta);
        }
        const QString valor = t[i + 4].texto.toUpper();
        if (!esUnoDe(valor.toLower(), {"table", "auto", "disable"}) || i + 6 < n.hasta) {
            sintaxis(l, i + 4, n.hasta);
        }
        guardarOpcion(m.db(), tabla.id, QStringLiteral("LOCK_ESCALATION"), valor);
        return true;
    }
    const bool activar = t[i].es("ENABLE");
    const bool activo = leerOpcion(m.db(), tabla.id, QStringLiteral("CHANGE_TRACKING")).isValid();
    if (activar && !leerOpcion(m.db(), 0, QStringLiteral("CHANGE_TRACKING"))
                        .toString()
                        .startsWith(QLatin1String("ON"), Qt::CaseInsensitive)) {
        lanzarNativo(4997, QStringLiteral("Cannot enable change tracking on table '%1'. Change "
                                          "tracking must be enabled on the database '%2' before "
                                          "it can be enabled on a table.")
                               .arg(tabla.nombre, m.sesion().base));
    }
    if (activar && activo) {
        lanzarNativo(
            4996,
            QStringLiteral("Change tracking is already enabled for table '%1'.").arg(tabla.nombre));
    }
    if (!activar && !activo) {
        lanzarNativo(
            4998,
            QStringLiteral("Change tracking is not enabled on table '%1'.").arg(tabla.nombre));
    }
    guardarOpcion(m.db(), tabla.id, QStringLiteral("CHANGE_TRACKING"),
                  activar ? QVariant(textoDe(l, i + 2, n.hasta).isEmpty()
                                         ? QStringLiteral("ON")
                                         : QStringLiteral("ON ") + textoDe(l, i + 2, n.hasta))
                          : QVariant());
    return true;
}

// The database options a script may set that describe the database without
// changing what its statements do here: recorded, and shown where the
// catalogue has them (compatibility_level).
bool opcionAceptada(const QString& o) {
    return esUnoDe(o.toLower(), {"compatibility_level",
                                 "recovery",
                                 "page_verify",
                                 "auto_close",
                                 "auto_shrink",
                                 "auto_create_statistics",
                                 "auto_update_statistics",
                                 "auto_update_statistics_async",
                                 "ansi_null_default",
                                 "ansi_nulls",
                                 "ansi_padding",
                                 "ansi_warnings",
                                 "arithabort",
                                 "concat_null_yields_null",
                                 "quoted_identifier",
                                 "numeric_roundabort",
                                 "recursive_triggers",
                                 "cursor_close_on_commit",
                                 "cursor_default",
                                 "torn_page_detection",
                                 "db_chaining",
                                 "trustworthy",
                                 "allow_snapshot_isolation",
                                 "read_committed_snapshot",
                                 "multi_user",
                                 "read_write",
                                 "online",
                                 "parameterization",
                                 "date_correlation_optimization",
                                 "honor_broker_priority",
                                 "disable_broker",
                                 "enable_broker",
                                 "new_broker",
                                 "target_recovery_time",
                                 "delayed_durability",
                                 "query_store",
                                 "change_tracking",
                                 "filestream",
                                 "containment",
                                 "mixed_page_allocation",
                                 "accelerated_database_recovery"});
}

// ALTER DATABASE name|CURRENT SET option [=] value [(...)] [, ...] [WITH ...]
void alterarBase(Motor& m, const Lote& l, const Nodo& n) {
    const auto& t = l.tokens;
    int i = n.desde + 2;
    if (i >= n.hasta) {
        sintaxis(l, i, n.hasta);
    }
    const QString base = t[i].texto;
    ++i;
    if (!t[i - 1].es("CURRENT") && base.compare(m.sesion().base, Qt::CaseInsensitive) != 0) {
        const QString carpeta = carpetaServidor(m.sesion().servidor);
        if (archivoBase(carpeta, base).isEmpty()) {
            lanzarNativo(5011, QStringLiteral("User does not have permission to alter database "
                                              "'%1', the database does not exist, or the database "
                                              "is not in a state that allows access checks.")
                                   .arg(base));
        }
        lanzarNoSoportado(QStringLiteral("ALTER DATABASE of another database than the current"));
    }
    if (!es(l, i, n.hasta, "SET")) {
        lanzarNoSoportado(QStringLiteral("ALTER DATABASE ") +
                          (i < n.hasta ? t[i].texto.toUpper() : QString()));
    }
    ++i;
    std::vector<std::pair<QString, QString>> opciones;
    while (i < n.hasta && !t[i].es("WITH")) {
        const QString nombre = t[i].texto.toUpper();
        int fin = buscarEnNivel(t, i + 1, n.hasta,
                                [&](int k) { return t[k].simbolo(',') || t[k].es("WITH"); });
        if (!opcionAceptada(nombre)) {
            lanzarNoSoportado(QStringLiteral("ALTER DATABASE SET ") + textoDe(l, i, fin));
        }
        int desde = i + 1;
        if (desde < fin && t[desde].simbolo('=')) {
            ++desde;
        }
        opciones.push_back({nombre, textoDe(l, desde, fin)});
        i = fin < n.hasta && t[fin].simbolo(',') ? fin + 1 : fin;
    }
    if (opciones.empty()) {
        sintaxis(l, i, n.hasta);
    }
    atomico(m.db(), [&] {
        for (const auto& [nombre, valor] : opciones) {
            guardarOpcion(m.db(), 0, nombre, valor);
        }
    });
}

// CREATE OR ALTER VIEW and ALTER VIEW: the view is made again under its own
// id, creation date and extended properties, as SQL Server keeps them; when
// the new text fails, the old view stays.
void vista(Motor& m, const Lote& l, const Nodo& n, int palabraVista, bool debeExistir) {
    int i = palabraVista + 1;
    const QString nombre = leerNombreObjeto(l.tokens, i, n.hasta);
    if (nombre.isEmpty()) {
        sintaxis(l, i, n.hasta);
    }
    const auto vieja = buscarObjeto(m.db(), nombre);
    const bool esVista =
        vieja && vieja->xtype.compare(QLatin1String("V"), Qt::CaseInsensitive) == 0;
    if (vieja && !esVista) {
        ddl::yaExiste(nombre);
    }
    if (!esVista && debeExistir) {
        lanzarNativo(208, QStringLiteral("Invalid object name '%1'.").arg(nombre));
    }
    Nodo crear = n;
    crear.desde = palabraVista - 1;  // crearVista reads the name two tokens on
    atomico(m.db(), [&] {
        QVariant fecha;
        if (esVista) {
            fecha = valorSql(m.db(), QStringLiteral("SELECT crdate FROM qx_objetos WHERE id = ?1"),
                             vieja->id);
            ejecutarSql(m.db(), QStringLiteral("DROP VIEW ") + citar(vieja->nombre));
            Sentencia s(m.db(), QStringLiteral("DELETE FROM qx_objetos WHERE id = ?1"));
            s.bind(1, vieja->id);
            s.step();
        }
        crearVista(m, l, crear);
        if (esVista) {
            Sentencia s(m.db(), QStringLiteral("UPDATE qx_objetos SET id = ?1, crdate = ?2 WHERE "
                                               "name = ?3 AND xtype = 'V'"));
            s.bind(1, vieja->id);
            s.bind(2, fecha);
            s.bind(3, nombre);
            s.step();
        }
    });
    m.esquemaCambiado();
}

// DROP INDEX IF EXISTS ix ON T [, ...]: nothing for an index that is not there.
void borrarIndicesSiExisten(Motor& m, const Lote& l, const Nodo& n) {
    const auto& t = l.tokens;
    int i = n.desde + 4;
    while (i < n.hasta) {
        QString tabla;
        QString indice = t[i++].texto;
        if (i + 1 < n.hasta && t[i].simbolo('.')) {
            tabla = indice;  // the old form "T.ix"
            indice = t[i + 1].texto;
            i += 2;
        } else if (es(l, i, n.hasta, "ON")) {
            ++i;
            tabla = leerNombreObjeto(t, i, n.hasta);
        }
        if (tabla.isEmpty()) {
            sintaxis(l, i, n.hasta);
        }
        const auto o = buscarObjeto(m.db(), tabla);
        if (o && o->xtype == QLatin1String("U") &&
            ddl::indiceDeTabla(m.db(), o->nombre, o->id, indice)) {
            borrarIndice(m, tabla, indice);
        }
        if (i < n.hasta) {
            if (!t[i].simbolo(',')) {
                sintaxis(l, i, n.hasta);
            }
            ++i;
        }
    }
}

}  // namespace

bool correrMantenimiento(Motor& m, const Lote& l, const Nodo& n) {
    const int a = n.desde;
    const int b = n.hasta;
    switch (n.tipo) {
        case Tipo::Mantenimiento:
            if (es(l, a, b, "CHECKPOINT")) {
                if (a + 1 < b) {
                    sintaxis(l, a + 1, b);
                }
                checkpoint(m);
            } else if (es(l, a, b, "UPDATE")) {
                actualizarEstadisticas(m, l, n);
            } else {
                dbcc(m, l, n);
            }
            return true;
        case Tipo::Create:
            if (es(l, a + 1, b, "STATISTICS")) {
                crearEstadisticas(m, l, n);
                return true;
            }
            if (es(l, a + 1, b, "OR") && es(l, a + 2, b, "ALTER") && es(l, a + 3, b, "VIEW")) {
                vista(m, l, n, a + 3, false);
                return true;
            }
            return false;
        case Tipo::Alter:
            if (es(l, a + 1, b, "VIEW")) {
                vista(m, l, n, a + 1, true);
                return true;
            }
            if (es(l, a + 1, b, "DATABASE")) {
                alterarBase(m, l, n);
                return true;
            }
            return es(l, a + 1, b, "TABLE") && opcionesTabla(m, l, n);
        case Tipo::Drop:
            if (es(l, a + 1, b, "INDEX") && es(l, a + 2, b, "IF") && es(l, a + 3, b, "EXISTS")) {
                borrarIndicesSiExisten(m, l, n);
                return true;
            }
            return false;
        default:
            return false;
    }
}

}  // namespace ado::embedded
