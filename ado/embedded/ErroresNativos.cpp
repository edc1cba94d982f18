#include "ado/embedded/ErroresNativos.h"

#include "ado/embedded/valores/FalloValor.h"

#include "ado/embedded/ClavesForaneas.h"
#include "ado/embedded/FuncionesAjenas.h"

#include "ado/Constantes.h"
#include "ado/ErroresConocidos.h"
#include "ado/embedded/Lexico.h"
#include "platform/RunError.h"

#include <cerrno>
#include <cstring>
#include <new>

namespace ado::embedded {

namespace {

QString archivoDe(sqlite3* db) {
    const char* f = db ? sqlite3_db_filename(db, "main") : nullptr;
    return f && *f ? QString::fromLocal8Bit(f) : QStringLiteral("(desconocido)");
}

QString sinEsquema(QString nombre) {
    if (nombre.startsWith(QLatin1String("main."))) {
        nombre = nombre.mid(5);
    }
    return nombre;
}

// The index behind a UNIQUE failure on "T.a, T.b": its name and whether it is a
// primary key constraint.
std::pair<QString, QString> indiceUnico(sqlite3* db, const QString& tabla,
                                        const QStringList& cols) {
    if (!db) {
        return {};
    }
    try {
        Sentencia s(db,
                    QStringLiteral(
                        "SELECT il.name, coalesce((SELECT xtype FROM qx_objetos o WHERE o.name = "
                        "il.name AND o.xtype IN ('PK','UQ')), '') FROM pragma_index_list(?1) il "
                        "WHERE il.\"unique\" = 1 AND (SELECT group_concat(name, ',') FROM "
                        "pragma_index_info(il.name)) = ?2"));
        s.bind(1, tabla);
        s.bind(2, cols.join(QLatin1Char(',')));
        if (s.step()) {
            // A temporary table's key: "qx$PK$name" (see crearClavesTemporales).
            const QString indice = s.texto(0);
            for (const char* clase : {"PK", "UQ"}) {
                const QString marca = QStringLiteral("qx$%1$").arg(QLatin1String(clase));
                if (indice.startsWith(marca)) {
                    return {indice.mid(marca.size()), QString::fromLatin1(clase)};
                }
            }
            return {nombreLogicoIndice(indice), s.texto(1)};
        }
    } catch (const FalloSqlite&) {
    }
    return {};
}

}  // namespace

Error errorNativo(long nativo, const QString& texto) {
    return Error{ado::numeroAdoDe(nativo), texto,   nativo, ado::sqlStateDe(nativo), kFuente,
                 ado::severidadDe(nativo), ado::estadoDe(nativo)};
}

Error mensajeInformativo(long nativo, const QString& texto, int severidad, int estado) {
    return Error{0, texto, nativo, QStringLiteral("01000"), kFuente, severidad, estado};
}

Error errorCabeceraInvalida(const QString& archivo, const QString& propiedad) {
    return errorNativo(5172, QStringLiteral("The header for file '%1' is not a valid database file "
                                            "header. The %2 property is incorrect.")
                                 .arg(archivo, propiedad));
}

Error errorArchivoDanado(const QString& archivo) {
    return errorNativo(
        824, QStringLiteral("SQL Server detected a logical consistency-based I/O error: the "
                            "database file is damaged. It occurred in file '%1'. This is a severe "
                            "error condition that threatens database integrity and must be "
                            "corrected immediately: restore the database from a backup.")
                 .arg(archivo));
}

void relanzarComoFallo(sqlite3* db, const QString& base) {
    try {
        throw;
    } catch (const FalloProveedor&) {
        throw;
    } catch (const FalloSqlite& f) {
        throw FalloProveedor{{traducirFallo(f, ContextoError{base, {}, {}, db})}};
    } catch (const ErrorLexico& e) {
        lanzarSintaxis(e.cerca);
    } catch (const std::bad_alloc&) {
        lanzarNativo(701, QStringLiteral("There is insufficient system memory in resource pool "
                                         "'default' to run this query."));
    } catch (const platform::RunError& e) {
        Error r{e.number(), e.description(), e.nativeError(), QStringLiteral("HY000"), kFuente,
                16, 1};
        throw FalloProveedor{{r}};
    } catch (const std::exception& e) {
        throw FalloProveedor{{Error{kProviderFailure, QString::fromLocal8Bit(e.what()), 0,
                                    QStringLiteral("HY000"), kFuente, 16, 1}}};
    } catch (...) {
        throw FalloProveedor{{Error{kProviderFailure, QStringLiteral("Unspecified error"), 0,
                                    QStringLiteral("HY000"), kFuente, 16, 1}}};
    }
}

void lanzarNativo(long nativo, const QString& texto) {
    throw FalloProveedor{{errorNativo(nativo, texto)}};
}

void lanzarSintaxis(const QString& cerca) {
    lanzarNativo(102, QStringLiteral("Incorrect syntax near '%1'.").arg(cerca));
}

Error errorNoSoportado(const QString& nombre) {
    // Never 208 or 2812: a script runner takes those for objects created later.
    return errorNativo(50000,
                       QStringLiteral("'%1' is not supported by the embedded engine.").arg(nombre));
}

void lanzarNoSoportado(const QString& nombre) {
    throw FalloProveedor{{errorNoSoportado(nombre)}};
}

void lanzarEnlacePerdido() {
    lanzarNativo(10054, QStringLiteral("[DBNETLIB][ConnectionWrite (send()).]General network "
                                       "error. Check your network documentation."));
}

Error traducirFallo(const FalloSqlite& f, const ContextoError& ctx) {
    const QString m = f.mensaje;
    const int primario = f.codigo & 0xff;
    auto tras = [&](const char* prefijo) {
        return m.mid(static_cast<int>(qstrlen(prefijo))).trimmed();
    };

    if (const auto v = valores::desdeMensajeSqlite(m)) {
        return errorNativo(v->nativo, v->mensaje);  // a conversion or arithmetic error
    }
    if (const auto clave = fk::errorDeMarca(ctx.db, m, ctx.verbo, ctx.base)) {
        return *clave;  // a foreign key's trigger
    }
    if (f.codigo == SQLITE_CONSTRAINT_TRIGGER) {
        QString texto = m;
        if (texto.startsWith(kMarcaRollback)) {
            texto = texto.mid(kMarcaRollback.size());
        }
        return errorNativo(50000, texto);
    }
    if (m.startsWith(QLatin1String("no such table:"))) {
        return errorNativo(
            208,
            QStringLiteral("Invalid object name '%1'.").arg(sinEsquema(tras("no such table:"))));
    }
    if (m.startsWith(QLatin1String("no such column:"))) {
        QString c = tras("no such column:");
        const int punto = c.lastIndexOf(QLatin1Char('.'));
        if (punto >= 0) {
            c = c.mid(punto + 1);
        }
        return errorNativo(207, QStringLiteral("Invalid column name '%1'.").arg(c));
    }
    // An INSERT's column list naming a column the table lacks.
    if (m.startsWith(QLatin1String("table ")) &&
        m.contains(QLatin1String(" has no column named "))) {
        return errorNativo(207, QStringLiteral("Invalid column name '%1'.")
                                    .arg(m.section(QLatin1String(" has no column named "), 1)));
    }
    if (m.startsWith(QLatin1String("no such function:"))) {
        const QString nombre = tras("no such function:");
        if (funcionDeSqlServer(nombre)) {
            return errorNoSoportado(nombre.toUpper());  // SQL Server has it; the engine not
        }
        return errorNativo(
            195, QStringLiteral("'%1' is not a recognized built-in function name.").arg(nombre));
    }
    if (m.startsWith(QLatin1String("wrong number of arguments to function "))) {
        QString f = tras("wrong number of arguments to function ");
        f.chop(2);  // "()"
        return errorNativo(
            174,
            QStringLiteral("The %1 function requires a different number of arguments.").arg(f));
    }
    if (m.startsWith(QLatin1String("near \""))) {
        const int fin = m.indexOf(QLatin1String("\": syntax error"));
        return errorNativo(102,
                           QStringLiteral("Incorrect syntax near '%1'.").arg(m.mid(6, fin - 6)));
    }
    if (m.contains(QLatin1String("incomplete input"))) {
        return errorNativo(102, QStringLiteral("Incorrect syntax near the end of the statement."));
    }
    if ((m.startsWith(QLatin1String("table ")) || m.startsWith(QLatin1String("view "))) &&
        m.endsWith(QLatin1String("already exists"))) {
        QString n = m.section(QLatin1Char(' '), 1, 1);
        n.remove(QLatin1Char('"'));
        return errorNativo(2714,
                           QStringLiteral("There is already an object named '%1' in the database.")
                               .arg(sinEsquema(n)));
    }
    if (m.startsWith(QLatin1String("index ")) && m.endsWith(QLatin1String("already exists"))) {
        QString n = m.section(QLatin1Char(' '), 1, 1);
        n.remove(QLatin1Char('"'));
        return errorNativo(1913,
                           QStringLiteral("The operation failed because an index or statistics "
                                          "with name '%1' already exists on table 'dbo.%2'.")
                               .arg(n, ctx.tabla));
    }
    if (m.startsWith(QLatin1String("duplicate column name:"))) {
        return errorNativo(2705,
                           QStringLiteral("Column names in each table must be unique. Column "
                                          "name '%1' in table '%2' is specified more than once.")
                               .arg(tras("duplicate column name:"), ctx.tabla));
    }
    if (m.startsWith(QLatin1String("NOT NULL constraint failed:"))) {
        const QString tc = tras("NOT NULL constraint failed:");
        const QString tabla = tc.section(QLatin1Char('.'), 0, 0);
        const QString col = tc.section(QLatin1Char('.'), 1);
        const QString verbo = ctx.verbo.isEmpty() ? QStringLiteral("INSERT") : ctx.verbo;
        return errorNativo(515,
                           QStringLiteral("Cannot insert the value NULL into column '%1', table "
                                          "'%2.dbo.%3'; column does not allow nulls. %4 fails.")
                               .arg(col, ctx.base, tabla, verbo));
    }
    if (m.startsWith(QLatin1String("UNIQUE constraint failed:"))) {
        const QStringList partes = tras("UNIQUE constraint failed:").split(QLatin1String(", "));
        QString tabla;
        QStringList cols;
        for (const QString& p : partes) {
            tabla = p.section(QLatin1Char('.'), 0, 0);
            cols << p.section(QLatin1Char('.'), 1);
        }
        const auto [indice, clase] = indiceUnico(ctx.db, tabla, cols);
        if (clase == QLatin1String("PK") || clase == QLatin1String("UQ")) {
            const char* que = clase == QLatin1String("PK") ? "PRIMARY KEY" : "UNIQUE KEY";
            // A table variable's table "#@t" is the variable "@t" to the client.
            const QString objeto = tabla.startsWith(QLatin1String("#@")) ? tabla.mid(1) : tabla;
            return errorNativo(2627,
                               QStringLiteral("Violation of %1 constraint '%2'. Cannot insert "
                                              "duplicate key in object 'dbo.%3'.")
                                   .arg(QLatin1String(que), indice, objeto));
        }
        return errorNativo(2601,
                           QStringLiteral("Cannot insert duplicate key row in object 'dbo.%1' "
                                          "with unique index '%2'.")
                               .arg(tabla, indice));
    }
    if (m.startsWith(QLatin1String("CHECK constraint failed:"))) {
        const QString nombre = tras("CHECK constraint failed:");
        if (nombre.startsWith(QLatin1String("qx_largo_"))) {
            return errorNativo(8152, QStringLiteral("String or binary data would be truncated."));
        }
        const QString verbo = ctx.verbo.isEmpty() ? QStringLiteral("INSERT") : ctx.verbo;
        return errorNativo(547,
                           QStringLiteral("The %1 statement conflicted with the CHECK constraint "
                                          "\"%2\". The conflict occurred in database \"%3\", "
                                          "table \"dbo.%4\".")
                               .arg(verbo, nombre, ctx.base, ctx.tabla));
    }
    if (m.startsWith(QLatin1String("FOREIGN KEY constraint failed"))) {
        const QString verbo = ctx.verbo.isEmpty() ? QStringLiteral("INSERT") : ctx.verbo;
        return errorNativo(547,
                           QStringLiteral("The %1 statement conflicted with the FOREIGN KEY "
                                          "constraint. The conflict occurred in database \"%2\", "
                                          "table \"dbo.%3\".")
                               .arg(verbo, ctx.base, ctx.tabla));
    }
    if (const auto e = errorDeMensajeSqlite(m, ctx)) {
        return *e;
    }
    if (primario == SQLITE_CORRUPT || primario == SQLITE_NOTADB) {
        return errorArchivoDanado(archivoDe(ctx.db));
    }
    // A full disk says so, as SQL Server's 1105 does, whichever call met it.
    const int sistema = ctx.db ? sqlite3_system_errno(ctx.db) : 0;
    if (primario == SQLITE_FULL || (primario == SQLITE_IOERR && sistema == ENOSPC)) {
        return errorNativo(1105, QStringLiteral("Could not allocate space in database '%1' because "
                                                "the disk is full (file '%2'). Create disk space "
                                                "by deleting unneeded files.")
                                     .arg(ctx.base, archivoDe(ctx.db)));
    }
    if (primario == SQLITE_IOERR) {
        return errorNativo(823, QStringLiteral("The operating system returned error %1(%2) to SQL "
                                               "Server during a read or write in file '%3'.")
                                    .arg(sistema)
                                    .arg(QString::fromLocal8Bit(std::strerror(sistema)),
                                         archivoDe(ctx.db)));
    }
    if (primario == SQLITE_BUSY || primario == SQLITE_LOCKED) {
        return errorNativo(1222, QStringLiteral("Lock request time out period exceeded."));
    }
    if (primario == SQLITE_INTERRUPT) {
        Error e{-2147217871, QStringLiteral("Timeout expired"), 0, QStringLiteral("HYT00"),
                kFuente, 16, 0};
        return e;
    }
    if (m.contains(QLatin1String("syntax error"))) {
        return errorNativo(102, QStringLiteral("Incorrect syntax near the end of the statement."));
    }
    // A message not known here: SQL Server's words around it, never SQLite's alone.
    return errorNativo(50000, QStringLiteral("The embedded engine could not run the statement "
                                             "(%1).")
                                  .arg(m));
}

}  // namespace ado::embedded
