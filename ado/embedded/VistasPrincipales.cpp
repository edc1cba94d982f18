// SQL Server's views of principals and permissions over the database's users,
// roles, members and permissions (qx_principales, qx_miembros, qx_permisos)
// and, for the server's, over the logins of master read at each query.
#include "ado/embedded/Sqlite.h"
#include "ado/embedded/VistasSistema.h"

#include <iterator>

namespace ado::embedded {

namespace {

struct Vista {
    const char* nombre;
    const char* sql;
};

// SQL Server's ids: public 0, dbo 1, guest 2, INFORMATION_SCHEMA 3, sys 4,
// users and roles from 5, the fixed roles from 16384.
constexpr const char* kPrincipales = R"SQL(
SELECT x.name COLLATE QXCI AS name, x.principal_id AS principal_id, x.type AS type,
  CASE x.type WHEN 'R' THEN 'DATABASE_ROLE' ELSE 'SQL_USER' END AS type_desc,
  CASE WHEN x.type = 'S' AND x.principal_id NOT IN (3, 4) THEN 'dbo' END AS default_schema_name,
  NULL AS create_date, NULL AS modify_date,
  CASE WHEN x.type = 'R' AND x.principal_id <> 0 THEN 1 END AS owning_principal_id,
  NULL AS sid, x.fijo AS is_fixed_role,
  CASE WHEN x.login IS NOT NULL THEN 1 ELSE 0 END AS authentication_type,
  CASE WHEN x.login IS NOT NULL THEN 'INSTANCE' ELSE 'NONE' END AS authentication_type_desc,
  NULL AS default_language_name, NULL AS default_language_lcid,
  0 AS allow_encrypted_value_modifications
FROM (
  SELECT 'public' AS name, 0 AS principal_id, 'R' AS type, 0 AS fijo, NULL AS login
  UNION ALL SELECT 'INFORMATION_SCHEMA', 3, 'S', 0, NULL
  UNION ALL SELECT 'sys', 4, 'S', 0, NULL
  UNION ALL SELECT 'db_owner', 16384, 'R', 1, NULL
  UNION ALL SELECT 'db_accessadmin', 16385, 'R', 1, NULL
  UNION ALL SELECT 'db_securityadmin', 16386, 'R', 1, NULL
  UNION ALL SELECT 'db_ddladmin', 16387, 'R', 1, NULL
  UNION ALL SELECT 'db_backupoperator', 16389, 'R', 1, NULL
  UNION ALL SELECT 'db_datareader', 16390, 'R', 1, NULL
  UNION ALL SELECT 'db_datawriter', 16391, 'R', 1, NULL
  UNION ALL SELECT 'db_denydatareader', 16392, 'R', 1, NULL
  UNION ALL SELECT 'db_denydatawriter', 16393, 'R', 1, NULL
  UNION ALL SELECT p.nombre,
    CASE lower(p.nombre) WHEN 'dbo' THEN 1 WHEN 'guest' THEN 2 ELSE p.rowid + 4 END,
    CASE WHEN p.rol THEN 'R' ELSE 'S' END, 0, p.login
  FROM qx_principales p) x)SQL";

// dbo belongs to db_owner, as in every database of SQL Server.
constexpr const char* kMiembros = R"SQL(
SELECT 16384 AS role_principal_id, 1 AS member_principal_id
UNION ALL
SELECT r.principal_id, m.principal_id FROM qx_miembros x
JOIN "sys.database_principals" r ON r.name = x.rol COLLATE NOCASE
JOIN "sys.database_principals" m ON m.name = x.miembro COLLATE NOCASE)SQL";

// Every user with a login holds CONNECT, as CREATE USER grants it. A column's
// permission is kept as "object<char(31)>column": minor_id is its column_id.
constexpr const char* kPermisos = R"SQL(
SELECT CASE WHEN p.objeto = '' THEN 0 WHEN p.objeto LIKE 'SCHEMA::%' THEN 3 ELSE 1 END AS class,
  CASE WHEN p.objeto = '' THEN 'DATABASE' WHEN p.objeto LIKE 'SCHEMA::%' THEN 'SCHEMA'
    ELSE 'OBJECT_OR_COLUMN' END AS class_desc,
  CASE WHEN p.objeto = '' THEN 0 WHEN p.objeto LIKE 'SCHEMA::%' THEN 1
    ELSE (SELECT o.id FROM qx_objetos o WHERE o.name = p.objeto COLLATE NOCASE
          AND o.xtype IN ('U','V','P','FN')) END AS major_id,
  CASE WHEN p.columna IS NULL THEN 0 ELSE (SELECT c.cid + 1 FROM pragma_table_xinfo(p.objeto) c
    WHERE c.name = p.columna COLLATE NOCASE) END AS minor_id,
  g.principal_id AS grantee_principal_id, 1 AS grantor_principal_id,
  substr(CASE p.permiso WHEN 'SELECT' THEN 'SL' WHEN 'INSERT' THEN 'IN' WHEN 'UPDATE' THEN 'UP'
    WHEN 'DELETE' THEN 'DL' WHEN 'EXECUTE' THEN 'EX' WHEN 'REFERENCES' THEN 'RF'
    WHEN 'ALTER' THEN 'AL' WHEN 'CONTROL' THEN 'CL' WHEN 'CONNECT' THEN 'CO'
    WHEN 'CREATE TABLE' THEN 'CRTB' WHEN 'CREATE VIEW' THEN 'CRVW'
    WHEN 'CREATE PROCEDURE' THEN 'CRPR' WHEN 'CREATE FUNCTION' THEN 'CRFN' END || '    ', 1, 4)
    COLLATE QXCI AS type,
  p.permiso COLLATE QXCI AS permission_name, p.estado COLLATE QXCI AS state,
  CASE p.estado WHEN 'G' THEN 'GRANT' ELSE 'DENY' END COLLATE QXCI AS state_desc
FROM (SELECT CASE WHEN instr(objeto, char(31)) > 0 THEN substr(objeto, 1, instr(objeto, char(31)) - 1)
        ELSE objeto END AS objeto,
      CASE WHEN instr(objeto, char(31)) > 0 THEN substr(objeto, instr(objeto, char(31)) + 1) END
        AS columna, permiso, principal, estado FROM qx_permisos) p
JOIN "sys.database_principals" g ON g.name = p.principal COLLATE NOCASE
UNION ALL
SELECT 0, 'DATABASE', 0, 0, principal_id, 1, 'CO  ', 'CONNECT', 'G', 'GRANT'
FROM "sys.database_principals" WHERE authentication_type = 1 OR principal_id = 1)SQL";

// The logins, then the server roles the engine keeps (public and sysadmin).
constexpr const char* kPrincipalesServidor = R"SQL(
SELECT json_extract(j.value, '$.nombre') COLLATE QXCI AS name,
  json_extract(j.value, '$.id') AS principal_id, NULL AS sid, 'S' AS type,
  'SQL_LOGIN' AS type_desc, json_extract(j.value, '$.deshabilitado') AS is_disabled,
  NULL AS create_date, NULL AS modify_date, 'master' AS default_database_name,
  json_extract(j.value, '$.idioma') AS default_language_name, NULL AS credential_id,
  NULL AS owning_principal_id, 0 AS is_fixed_role
FROM json_each(qx_logins_servidor()) j
UNION ALL SELECT 'public', 2, NULL, 'R', 'SERVER_ROLE', 0, NULL, NULL, NULL, NULL, NULL, 1, 0
UNION ALL SELECT 'sysadmin', 3, NULL, 'R', 'SERVER_ROLE', 0, NULL, NULL, NULL, NULL, NULL, 1, 1)SQL";

// Password hashes only to sysadmin (the function gives no hash to others).
constexpr const char* kLoginsSql = R"SQL(
SELECT s.*, 0 AS is_policy_checked, 0 AS is_expiration_checked,
  CAST(json_extract(j.value, '$.hash') AS BLOB) AS password_hash
FROM "sys.server_principals" s JOIN json_each(qx_logins_servidor()) j
  ON json_extract(j.value, '$.id') = s.principal_id
WHERE s.type = 'S')SQL";

constexpr const char* kMiembrosServidor = R"SQL(
SELECT 3 AS role_principal_id, json_extract(j.value, '$.id') AS member_principal_id
FROM json_each(qx_logins_servidor()) j WHERE json_extract(j.value, '$.sysadmin') = 1)SQL";

// In creation order: each view may read the ones before it.
const Vista kVistas[] = {
    {"sys.database_principals", kPrincipales},
    {"sys.database_role_members", kMiembros},
    {"sys.database_permissions", kPermisos},
    {"sys.server_principals", kPrincipalesServidor},
    {"sys.sql_logins", kLoginsSql},
    {"sys.server_role_members", kMiembrosServidor},
};

}  // namespace

void crearVistasPrincipales(sqlite3* db) {
    for (auto it = std::rbegin(kVistas); it != std::rend(kVistas); ++it) {
        ejecutarSql(db, QStringLiteral("DROP VIEW IF EXISTS ") +
                            citar(QString::fromLatin1(it->nombre)));
    }
    for (const Vista& v : kVistas) {
        ejecutarSql(db, QStringLiteral("CREATE VIEW ") + citar(QString::fromLatin1(v.nombre)) +
                            QStringLiteral(" AS") + QString::fromLatin1(v.sql));
    }
}

QString vistaPrincipales(const QString& completo) {
    for (const Vista& v : kVistas) {
        if (completo.compare(QLatin1String(v.nombre), Qt::CaseInsensitive) == 0) {
            return QString::fromLatin1(v.nombre);
        }
    }
    return QString();
}

bool hayVistasPrincipales(sqlite3* db) {
    // Views made before column permissions and the other fixed roles are made again.
    return valorSql(db, QStringLiteral("SELECT 1 FROM sqlite_schema WHERE name = ?1"),
                    QString::fromLatin1(std::rbegin(kVistas)->nombre))
               .isValid() &&
           valorSql(db, QStringLiteral("SELECT 1 FROM sqlite_schema WHERE name = "
                                       "'sys.database_permissions' AND instr(sql, 'char(31)') > 0"))
               .isValid();
}

}  // namespace ado::embedded
