// fn_my_permissions(securable, class): the permissions the session holds on
// the server, the database or one of its objects (and that object's columns),
// as SQL Server names them, worked out from the same policy the statements are
// checked against.
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/Principales.h"

namespace ado::embedded {

namespace {

struct Fila {
    QString entidad;
    QString subentidad;
    QString permiso;
};

const char* const kServidorAdministrador[] = {
    "CONNECT SQL",          "SHUTDOWN",          "CREATE ANY DATABASE", "ALTER ANY LOGIN",
    "ALTER ANY DATABASE",   "ALTER SERVER STATE", "ALTER SETTINGS",     "VIEW SERVER STATE",
    "VIEW ANY DEFINITION",  "VIEW ANY DATABASE", "CONTROL SERVER"};
const char* const kServidorLogin[] = {"CONNECT SQL", "VIEW ANY DATABASE"};

const char* const kBaseDueno[] = {
    "CREATE TABLE",     "CREATE VIEW",    "CREATE PROCEDURE", "CREATE FUNCTION",
    "CREATE ROLE",      "CREATE TYPE",    "BACKUP DATABASE",  "CONNECT",
    "SELECT",           "INSERT",         "UPDATE",           "DELETE",
    "EXECUTE",          "REFERENCES",     "ALTER ANY USER",   "ALTER ANY ROLE",
    "ALTER ANY SCHEMA", "VIEW DEFINITION", "SHOWPLAN",        "ALTER",
    "CONTROL"};

// The object's permissions in SQL Server's order: its columns' come after.
const char* const kTabla[] = {"SELECT", "INSERT",  "UPDATE",         "DELETE",
                              "REFERENCES", "ALTER", "CONTROL", "TAKE OWNERSHIP",
                              "VIEW DEFINITION"};
const char* const kModulo[] = {"EXECUTE", "ALTER", "CONTROL", "TAKE OWNERSHIP", "VIEW DEFINITION"};
const char* const kColumna[] = {"SELECT", "UPDATE", "REFERENCES"};

std::vector<Fila> deServidor(const Sesion& sesion) {
    std::vector<Fila> out;
    if (sesion.administrador) {
        for (const char* p : kServidorAdministrador) {
            out.push_back({QStringLiteral("server"), QString(), QString::fromLatin1(p)});
        }
        return out;
    }
    for (const char* p : kServidorLogin) {
        out.push_back({QStringLiteral("server"), QString(), QString::fromLatin1(p)});
    }
    return out;
}

std::vector<Fila> deBase(sqlite3* db, const Sesion& sesion) {
    std::vector<Fila> out;
    const std::optional<Politica> p = politicaDe(db, sesion);
    auto poner = [&](const char* permiso) {
        out.push_back({QStringLiteral("database"), QString(), QString::fromLatin1(permiso)});
    };
    if (!p) {
        for (const char* permiso : kBaseDueno) {
            poner(permiso);
        }
        return out;
    }
    const auto concedido = [&](const char* permiso) {
        return p->objetos.value(QLatin1Char('|') + QString::fromLatin1(permiso), false);
    };
    for (const char* permiso : kBaseDueno) {
        const QString w = QString::fromLatin1(permiso);
        const bool crea = w.startsWith(QLatin1String("CREATE ")) && w != QLatin1String("CREATE ROLE");
        const bool si =
            concedido(permiso) || (w == QLatin1String("CONNECT")) ||
            (crea && p->ddl) || (w == QLatin1String("CREATE ROLE") && p->seguridad) ||
            (w == QLatin1String("ALTER ANY ROLE") && p->seguridad) ||
            (w == QLatin1String("ALTER ANY USER") && p->acceso) ||
            (w == QLatin1String("SELECT") && p->lector && !p->sinLectura) ||
            ((w == QLatin1String("INSERT") || w == QLatin1String("UPDATE") ||
              w == QLatin1String("DELETE")) &&
             p->escritor && !p->sinEscritura);
        if (si) {
            poner(permiso);
        }
    }
    return out;
}

std::vector<Fila> deObjeto(sqlite3* db, const Sesion& sesion, const QString& escrito) {
    // "dbo.T", "[dbo].[T]" or "T": every object is in dbo.
    QString nombre = escrito.section(QLatin1Char('.'), -1).trimmed();
    if (nombre.startsWith(QLatin1Char('[')) && nombre.endsWith(QLatin1Char(']'))) {
        nombre = nombre.mid(1, nombre.size() - 2);
    }
    Sentencia s(db, QStringLiteral("SELECT name, xtype FROM qx_objetos WHERE name = ?1 AND "
                                   "xtype IN ('U', 'V', 'P', 'FN', 'IF', 'TF')"));
    s.bind(1, nombre);
    if (!s.step()) {
        return {};  // no such object, as for one the login cannot see
    }
    const QString objeto = s.texto(0);
    const bool tabla = s.texto(1).trimmed() == QLatin1String("U") ||
                       s.texto(1).trimmed() == QLatin1String("V");
    const std::optional<Politica> p = politicaDe(db, sesion);
    const auto tiene = [&](const char* permiso) {
        const QString w = QString::fromLatin1(permiso);
        if (!p) {
            return true;
        }
        if (w == QLatin1String("TAKE OWNERSHIP") || w == QLatin1String("VIEW DEFINITION")) {
            return p->permite(objeto, "CONTROL") || p->permite(objeto, permiso);
        }
        return p->permite(objeto, permiso);
    };
    std::vector<Fila> out;
    for (const char* permiso : tabla ? std::vector<const char*>(std::begin(kTabla), std::end(kTabla))
                                     : std::vector<const char*>(std::begin(kModulo), std::end(kModulo))) {
        if (tiene(permiso)) {
            out.push_back({objeto, QString(), QString::fromLatin1(permiso)});
        }
    }
    if (!tabla) {
        return out;
    }
    Sentencia c(db, QStringLiteral("SELECT name FROM pragma_table_xinfo(?1) ORDER BY cid"));
    c.bind(1, objeto);
    while (c.step()) {
        const QString columna = c.texto(0);
        for (const char* permiso : kColumna) {
            const std::optional<bool> propio = p ? p->columna(objeto, columna, permiso) : std::nullopt;
            if (propio ? *propio : tiene(permiso)) {
                out.push_back({objeto, columna, QString::fromLatin1(permiso)});
            }
        }
    }
    return out;
}

}  // namespace

void llenarMisPermisos(sqlite3* db, const Sesion& sesion, const QVariant& asegurable,
                       const QString& clase, const QString& tabla) {
    const QString c = clase.trimmed().toUpper();
    std::vector<Fila> filas;
    if (c == QLatin1String("SERVER")) {
        filas = deServidor(sesion);
    } else if (c == QLatin1String("DATABASE")) {
        filas = deBase(db, sesion);
    } else if (c == QLatin1String("OBJECT")) {
        filas = deObjeto(db, sesion, asegurable.toString());
    } else {
        lanzarNoSoportado(QStringLiteral("fn_my_permissions of class %1").arg(clase));
    }
    ejecutarSql(db, QStringLiteral("DROP TABLE IF EXISTS temp.") + citar(tabla));
    ejecutarSql(db, QStringLiteral("CREATE TEMP TABLE ") + citar(tabla) +
                        QStringLiteral(" (entity_name nvarchar(128) COLLATE QXCI, subentity_name "
                                       "nvarchar(128) COLLATE QXCI, permission_name "
                                       "nvarchar(60) COLLATE QXCI)"));
    Sentencia poner(db, QStringLiteral("INSERT INTO temp.") + citar(tabla) +
                            QStringLiteral(" VALUES (?1, ?2, ?3)"));
    for (const Fila& f : filas) {
        poner.bind(1, f.entidad);
        poner.bind(2, f.subentidad);  // SQL Server's is empty, not NULL, for the whole object
        poner.bind(3, f.permiso);
        poner.step();
        poner.reset();
    }
}

}  // namespace ado::embedded
