#include "db/PermisoEsquema.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "db/DB_Dll.h"
#include "platform/RunError.h"

namespace db {

namespace {

// The same question on SQL Server and on the embedded engine.
constexpr const char* kConsulta = "SELECT IS_SRVROLEMEMBER('sysadmin') AS sysadmin, "
                                  "IS_MEMBER('db_owner') AS duenio, "
                                  "IS_MEMBER('db_ddladmin') AS ddl";

}  // namespace

QString faltaPermisoEsquema(DB_Dll& base, const QString& tarea) {
    try {
        auto rs = base.gCnn->Execute(QString::fromLatin1(kConsulta));
        if (!rs || rs->State() != ado::adStateOpen || rs->EOF_()) {
            return QString();
        }
        for (int i = 0; i < 3; ++i) {
            if ((*rs)[i].Value().toInt() == 1) {
                return QString();
            }
        }
    } catch (const platform::RunError&) {
        return QString();
    }
    return QStringLiteral("El usuario \"%1\" no tiene permiso para %2 en la base \"%3\": hace "
                          "falta ser administrador del servidor (sysadmin) o miembro de db_owner "
                          "o db_ddladmin en esa base. No se ha cambiado nada.")
        .arg(base.gUsuario, tarea, base.gDBName);
}

}  // namespace db
