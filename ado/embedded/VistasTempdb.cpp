#include "ado/embedded/VistasTempdb.h"

#include "ado/embedded/ErroresNativos.h"

namespace ado::embedded {

namespace {

// Each temporary table once: the session's own (SQL Server pads their names to
// 116 characters with '_' and adds a 12-digit suffix) and the global ones, with
// the ids OBJECT_ID gives them. Table variables, function rows and the engine's
// work tables are left out.
constexpr const char* kTablasTemporales = R"SQL(
SELECT printf('%s%.*c%012X', name, 116 - length(name), '_', rowid) AS name,
  -1000 - rowid AS object_id, name AS nombre, 'temp' AS esquema
FROM temp.sqlite_schema WHERE type = 'table' AND name LIKE '#%' AND name NOT LIKE '#@%'
  AND name NOT LIKE '#fn$%' AND name NOT LIKE '#qx$%'
UNION ALL
SELECT name, -1000000000 - rowid, name, 'qx_global' FROM qx_global.sqlite_schema
WHERE type = 'table')SQL";

struct Vista {
    const char* nombre;
    const char* sql;
};

// Columns are read with table_xinfo, as every reader of a table's columns:
// table_info leaves computed (generated) columns out.
const Vista kVistas[] = {
    {"tempdb.sys.objects",
     "SELECT name COLLATE QXCI AS name, object_id, NULL AS principal_id, 1 AS schema_id, "
     "0 AS parent_object_id, 'U ' COLLATE QXCI AS type, 'USER_TABLE' COLLATE QXCI AS type_desc, "
     "NULL AS create_date, NULL AS modify_date, 0 AS is_ms_shipped, 0 AS is_published, "
     "0 AS is_schema_published FROM \"tempdb.qx_tablas\""},
    {"tempdb.sys.tables",
     "SELECT name COLLATE QXCI AS name, object_id, NULL AS principal_id, 1 AS schema_id, "
     "0 AS parent_object_id, 'U ' COLLATE QXCI AS type, 'USER_TABLE' COLLATE QXCI AS type_desc, "
     "NULL AS create_date, NULL AS modify_date, 0 AS is_ms_shipped FROM \"tempdb.qx_tablas\""},
    {"tempdb.sysobjects",
     "SELECT name COLLATE QXCI AS name, object_id AS id, 'U ' COLLATE QXCI AS xtype, 1 AS uid, "
     "0 AS parent_obj, NULL AS crdate, 'U ' COLLATE QXCI AS type FROM \"tempdb.qx_tablas\""},
    {"tempdb.sys.columns",
     "SELECT t.object_id, p.name COLLATE QXCI AS name, p.cid + 1 AS column_id, "
     "qx_col_tipo(p.type, 0) AS system_type_id, qx_col_tipo(p.type, 1) AS user_type_id, "
     "qx_col_tipo(p.type, 2) AS max_length, qx_col_tipo(p.type, 3) AS precision, "
     "qx_col_tipo(p.type, 4) AS scale, 1 - p.\"notnull\" AS is_nullable, "
     "CASE WHEN p.hidden >= 2 THEN 1 ELSE 0 END AS is_computed "
     "FROM \"tempdb.qx_tablas\" t JOIN pragma_table_xinfo(t.nombre, t.esquema) p"},
    {"tempdb.INFORMATION_SCHEMA.TABLES",
     "SELECT 'tempdb' AS TABLE_CATALOG, 'dbo' AS TABLE_SCHEMA, name COLLATE QXCI AS TABLE_NAME, "
     "'BASE TABLE' AS TABLE_TYPE FROM \"tempdb.qx_tablas\""},
    {"tempdb.INFORMATION_SCHEMA.COLUMNS",
     "SELECT 'tempdb' AS TABLE_CATALOG, 'dbo' AS TABLE_SCHEMA, t.name COLLATE QXCI AS "
     "TABLE_NAME, p.name COLLATE QXCI AS COLUMN_NAME, p.cid + 1 AS ORDINAL_POSITION, "
     "CASE WHEN p.\"notnull\" THEN 'NO' ELSE 'YES' END AS IS_NULLABLE "
     "FROM \"tempdb.qx_tablas\" t JOIN pragma_table_xinfo(t.nombre, t.esquema) p"},
};

bool esPalabra(const Token& t, const char* texto) {
    return (t.clase == Clase::Palabra || t.clase == Clase::Nombre) &&
           t.texto.compare(QLatin1String(texto), Qt::CaseInsensitive) == 0;
}

}  // namespace

void crearVistasTempdb(sqlite3* db) {
    ejecutarSql(db, QStringLiteral("CREATE TEMP VIEW IF NOT EXISTS \"tempdb.qx_tablas\" AS") +
                        QString::fromLatin1(kTablasTemporales));
    for (const Vista& v : kVistas) {
        ejecutarSql(db, QStringLiteral("CREATE TEMP VIEW IF NOT EXISTS ") +
                            citar(QString::fromLatin1(v.nombre)) + QStringLiteral(" AS ") +
                            QString::fromLatin1(v.sql));
    }
}

int nombreEnTempdb(const std::vector<Token>& t, int i, int b, QString& sql) {
    if (i + 3 >= b || !esPalabra(t[i], "tempdb") || !t[i + 1].simbolo('.')) {
        return -1;
    }
    int k = i + 2;
    QString esquema;
    if (!t[k].simbolo('.')) {
        esquema = t[k].texto.toLower();
        ++k;
        if (k + 1 >= b || !t[k].simbolo('.')) {
            return -1;
        }
    }
    const Token& nombre = t[k + 1];
    if (nombre.texto.startsWith(QLatin1Char('#'))) {
        sql = citar(nombre.texto);  // "tempdb..#t" is the table itself
        return k + 1;
    }
    const QString completo =
        esquema == QLatin1String("information_schema")
            ? QStringLiteral("tempdb.INFORMATION_SCHEMA.") + nombre.texto.toUpper()
        : esquema == QLatin1String("sys") ? QStringLiteral("tempdb.sys.") + nombre.texto.toLower()
                                          : QStringLiteral("tempdb.") + nombre.texto.toLower();
    for (const Vista& v : kVistas) {
        if (completo == QLatin1String(v.nombre)) {
            sql = citar(completo);
            return k + 1;
        }
    }
    lanzarNoSoportado(completo);
}

}  // namespace ado::embedded
