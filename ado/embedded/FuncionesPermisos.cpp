// What a session may ask about its own rights: IS_MEMBER, HAS_PERMS_BY_NAME,
// USER_NAME() (the database user, dbo for sysadmin) and the logins the server
// principal views list (read from master at each call).
#include "ado/embedded/FuncionesSql.h"
#include "ado/embedded/Principales.h"
#include "ado/embedded/Servidor.h"
#include "ado/embedded/Sqlite.h"
#include "platform/RunError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ado::embedded {

namespace {

using sql::arg;
using sql::nulo;
using sql::resultado;
using sql::sesionDe;

void fallar(sqlite3_context* ctx, const QString& m) {
    sqlite3_result_error16(ctx, m.utf16(), static_cast<int>(m.size() * 2));
}

// Runs `cuerpo`; a failure of the catalogue becomes the function's error.
template <typename F>
void protegido(sqlite3_context* ctx, F cuerpo) {
    try {
        cuerpo();
    } catch (const FalloSqlite& f) {
        fallar(ctx, f.mensaje);
    } catch (const platform::RunError& e) {
        fallar(ctx, e.description());
    }
}

// "dbo.[Tabla]" or "[Tabla]" as the name the catalogue keeps.
QString nombreSimple(QString nombre) {
    nombre = nombre.trimmed();
    const qsizetype punto = nombre.lastIndexOf(QLatin1Char('.'));
    if (punto >= 0) {
        nombre = nombre.mid(punto + 1);
    }
    if (nombre.startsWith(QLatin1Char('[')) && nombre.endsWith(QLatin1Char(']'))) {
        nombre = nombre.mid(1, nombre.size() - 2);
    }
    return nombre;
}

// IS_MEMBER('role'): 1 when the session's user is a member (directly or
// through other roles), 0 when not, NULL for a role the database lacks.
QX_FN(fnEsMiembroBase) {
    if (nulo(argv[0])) {
        return sqlite3_result_null(ctx);
    }
    protegido(ctx, [&] {
        sqlite3* db = sqlite3_context_db_handle(ctx);
        const QString rol = arg(argv[0]).trimmed();
        if (principalesDe(db, *sesionDe(ctx)).contains(rol.toCaseFolded())) {
            return sqlite3_result_int(ctx, 1);
        }
        if (!principalExiste(db, rol)) {
            return sqlite3_result_null(ctx);
        }
        sqlite3_result_int(ctx, 0);
    });
}

int permisoEnBase(sqlite3* db, const Sesion& sesion, const QString& permiso) {
    if (permiso == QLatin1String("CONNECT")) {
        return puedeEntrar(db, sesion) ? 1 : 0;
    }
    const auto p = politicaDe(db, sesion);
    if (!p) {
        return 1;
    }
    if (permiso.startsWith(QLatin1String("CREATE "))) {
        return p->ddl || p->objetos.value(QLatin1Char('|') + permiso, false) ? 1 : 0;
    }
    return 0;
}

// HAS_PERMS_BY_NAME(securable, class, permission): OBJECT, DATABASE (the
// current one) and SERVER; NULL for a securable or class it does not know.
QX_FN(fnTienePermiso) {
    if (nulo(argv[0]) || nulo(argv[1]) || nulo(argv[2])) {
        return sqlite3_result_null(ctx);
    }
    protegido(ctx, [&] {
        sqlite3* db = sqlite3_context_db_handle(ctx);
        const Sesion& sesion = *sesionDe(ctx);
        const QString segurable = nombreSimple(arg(argv[0]));
        const QString clase = arg(argv[1]).trimmed().toUpper();
        const QString permiso = arg(argv[2]).simplified().toUpper();
        if (clase == QLatin1String("SERVER")) {
            return sqlite3_result_int(ctx, sesion.administrador ? 1 : 0);
        }
        if (clase == QLatin1String("DATABASE")) {
            if (segurable.compare(sesion.base, Qt::CaseInsensitive) != 0) {
                return sqlite3_result_null(ctx);
            }
            return sqlite3_result_int(ctx, permisoEnBase(db, sesion, permiso));
        }
        const QVariant objeto =
            valorSql(db, QStringLiteral("SELECT name FROM qx_objetos WHERE name = ?1 AND xtype "
                                        "IN ('U','V','P','FN')"),
                     segurable);
        if (clase != QLatin1String("OBJECT") || !objeto.isValid()) {
            return sqlite3_result_null(ctx);
        }
        const auto p = politicaDe(db, sesion);
        const QByteArray nombrePermiso = permiso.toLatin1();
        sqlite3_result_int(ctx, !p || p->permite(objeto.toString(), nombrePermiso.constData()));
    });
}

// USER_NAME(): the session's user in the current database.
QX_FN(fnUsuarioBase) {
    protegido(ctx, [&] {
        sqlite3* db = sqlite3_context_db_handle(ctx);
        const Sesion& sesion = *sesionDe(ctx);
        if (sesion.administrador) {
            return resultado(ctx, QStringLiteral("dbo"));
        }
        const QVariant usuario =
            valorSql(db, QStringLiteral("SELECT nombre FROM qx_principales WHERE login = ?1 AND "
                                        "rol = 0"),
                     sesion.usuario);
        resultado(ctx, usuario.isValid() ? usuario.toString() : QStringLiteral("guest"));
    });
}

// The server's logins as JSON for sys.server_principals and sys.sql_logins:
// sysadmin sees all of them with their password hashes, any other login only
// itself and no hash, as SQL Server shows them.
QX_FN(fnLoginsServidor) {
    protegido(ctx, [&] {
        const Sesion& sesion = *sesionDe(ctx);
        BasePtr master = abrirLogins(sesion.servidor);
        Sentencia s(master.get(), QStringLiteral("SELECT rowid, nombre, hash, administrador, "
                                                 "idioma, deshabilitado FROM qx_logins ORDER BY "
                                                 "rowid"));
        QJsonArray filas;
        while (s.step()) {
            const QString nombre = s.texto(1);
            if (!sesion.administrador &&
                nombre.compare(sesion.usuario, Qt::CaseInsensitive) != 0) {
                continue;
            }
            QJsonObject f;
            f[QStringLiteral("id")] = sqlite3_column_int64(s.get(), 0) + 256;
            f[QStringLiteral("nombre")] = nombre;
            f[QStringLiteral("hash")] = sesion.administrador ? QJsonValue(s.texto(2)) : QJsonValue();
            f[QStringLiteral("sysadmin")] = sqlite3_column_int(s.get(), 3);
            f[QStringLiteral("idioma")] = s.texto(4);
            f[QStringLiteral("deshabilitado")] = sqlite3_column_int(s.get(), 5);
            filas.append(f);
        }
        resultado(ctx, QString::fromUtf8(QJsonDocument(filas).toJson(QJsonDocument::Compact)));
    });
}

void crear(sqlite3* db, const char* nombre, int n, Sesion* sesion,
           void (*f)(sqlite3_context*, int, sqlite3_value**)) {
    sqlite3_create_function_v2(db, nombre, n, SQLITE_UTF16, sesion, f, nullptr, nullptr, nullptr);
}

}  // namespace

void registrarFuncionesPermisos(sqlite3* db, Sesion* sesion) {
    crear(db, "is_member", 1, sesion, fnEsMiembroBase);
    crear(db, "has_perms_by_name", 3, sesion, fnTienePermiso);
    crear(db, "qx_usuario_base", 0, sesion, fnUsuarioBase);
    crear(db, "qx_logins_servidor", 0, sesion, fnLoginsServidor);
}

}  // namespace ado::embedded
