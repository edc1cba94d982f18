#include "ado/embedded/VistasSistema.h"

#include "ado/embedded/Sqlite.h"
#include "ado/embedded/TiposSistema.h"

#include <iterator>

namespace ado::embedded {

namespace {

struct Vista {
    const char* nombre;
    const char* sql;  // the SELECT
};

// Every object of qx_objetos with sys.objects' columns; the other object views
// are filters of it. Type codes are char(2), as SQL Server pads them.
constexpr const char* kObjetos = R"SQL(
SELECT o.name AS name, o.id AS object_id, NULL AS principal_id, 1 AS schema_id,
  o.parent_obj AS parent_object_id,
  substr(upper(o.xtype) || ' ', 1, 2) COLLATE QXCI AS type,
  CASE upper(o.xtype) WHEN 'U' THEN 'USER_TABLE' WHEN 'V' THEN 'VIEW'
    WHEN 'TR' THEN 'SQL_TRIGGER' WHEN 'PK' THEN 'PRIMARY_KEY_CONSTRAINT'
    WHEN 'UQ' THEN 'UNIQUE_CONSTRAINT' WHEN 'D' THEN 'DEFAULT_CONSTRAINT'
    WHEN 'C' THEN 'CHECK_CONSTRAINT' WHEN 'F' THEN 'FOREIGN_KEY_CONSTRAINT'
    WHEN 'P' THEN 'SQL_STORED_PROCEDURE' WHEN 'FN' THEN 'SQL_SCALAR_FUNCTION'
    ELSE upper(o.xtype) END COLLATE QXCI AS type_desc,
  o.crdate AS create_date, o.crdate AS modify_date, 0 AS is_ms_shipped, 0 AS is_published,
  0 AS is_schema_published
FROM qx_objetos o)SQL";

constexpr const char* kColumnas = R"SQL(
SELECT o.id AS object_id, p.name COLLATE QXCI AS name, p.cid + 1 AS column_id,
  qx_col_tipo(coalesce(c.tipo, p.type), 0) AS system_type_id,
  qx_col_tipo(coalesce(c.tipo, p.type), 1) AS user_type_id,
  qx_col_tipo(coalesce(c.tipo, p.type), 2) AS max_length,
  qx_col_tipo(coalesce(c.tipo, p.type), 3) AS precision,
  qx_col_tipo(coalesce(c.tipo, p.type), 4) AS scale,
  CASE WHEN qx_col_tipo(coalesce(c.tipo, p.type), 5) THEN 'SQL_Latin1_General_CP1_CI_AS'
    END AS collation_name,
  CASE WHEN p."notnull" OR coalesce(c.identidad, 0) THEN 0 ELSE 1 END AS is_nullable,
  1 AS is_ansi_padded, 0 AS is_rowguidcol, coalesce(c.identidad, 0) AS is_identity,
  CASE WHEN p.hidden >= 2 THEN 1 ELSE 0 END AS is_computed, 0 AS is_filestream, 0 AS is_replicated, 0 AS is_non_sql_subscribed,
  0 AS is_merge_published, 0 AS is_dts_replicated, 0 AS is_xml_document,
  0 AS xml_collection_id, coalesce(d.id, 0) AS default_object_id, 0 AS rule_object_id,
  0 AS is_sparse, 0 AS is_column_set
FROM qx_objetos o JOIN pragma_table_xinfo(o.name) p
LEFT JOIN qx_columnas c ON c.tabla = o.name AND c.columna = p.name
LEFT JOIN qx_objetos d ON d.xtype = 'D' AND d.parent_obj = o.id AND d.columna = p.name
WHERE o.xtype IN ('U','V'))SQL";

// A computed column's expression as SQL Server shows it, kept by the catalogue.
constexpr const char* kColumnasCalculadas = R"SQL(
SELECT c.*, k.valor AS definition, 1 AS uses_database_collation,
  CASE WHEN EXISTS (SELECT 1 FROM qx_objetos t JOIN pragma_table_xinfo(t.name) p
    WHERE t.id = c.object_id AND p.name = c.name AND p.hidden = 3) THEN 1 ELSE 0 END
    AS is_persisted
FROM "sys.columns" c JOIN qx_opciones k ON k.objeto = c.object_id
  AND k.opcion = 'CALCULADA:' || c.name
WHERE c.is_computed = 1)SQL";

// Tables are heaps (index 0) and every index is nonclustered (2 on, in the
// order they were made): the engine keeps no clustered order.
constexpr const char* kIndices = R"SQL(
SELECT o.id AS object_id, NULL AS name, 0 AS index_id, 0 AS type, 'HEAP' AS type_desc,
  0 AS is_unique, 1 AS data_space_id, 0 AS ignore_dup_key, 0 AS is_primary_key,
  0 AS is_unique_constraint, 0 AS fill_factor, 0 AS is_padded, 0 AS is_disabled,
  0 AS is_hypothetical, 1 AS allow_row_locks, 1 AS allow_page_locks, 0 AS has_filter,
  NULL AS filter_definition
FROM qx_objetos o WHERE o.xtype = 'U'
UNION ALL
SELECT o.id, CASE WHEN s.name LIKE 'qx$%$%' THEN substr(s.name, instr(substr(s.name, 4), '$') + 4)
  ELSE s.name END COLLATE QXCI, 1 + row_number() OVER (PARTITION BY o.id ORDER BY s.rowid),
  2, 'NONCLUSTERED', l."unique", 1, 0, coalesce(upper(k.xtype) = 'PK', 0),
  coalesce(upper(k.xtype) = 'UQ', 0), 0, 0, 0, 0, 1, 1, l.partial,
  CASE WHEN l.partial THEN '(' || substr(s.sql, instr(upper(s.sql), ' WHERE ') + 7) || ')' END
FROM qx_objetos o JOIN sqlite_schema s ON o.name = s.tbl_name AND s.type = 'index'
  AND s.sql IS NOT NULL
JOIN pragma_index_list(o.name) l ON l.name = s.name
LEFT JOIN qx_objetos k ON k.name = s.name AND k.xtype IN ('PK','UQ') AND k.parent_obj = o.id
WHERE o.xtype = 'U')SQL";

// One row per key column, then one per INCLUDE column (key_ordinal 0). A
// single SELECT over a JSON list of both: as a UNION ALL, SQLite 3.40 gives no
// rows to a join of this view that is sorted.
constexpr const char* kColumnasIndice = R"SQL(
SELECT i.object_id AS object_id, i.index_id AS index_id, k.key + 1 AS index_column_id,
  k.value ->> '$[0]' AS column_id,
  CASE WHEN k.value ->> '$[2]' THEN 0 ELSE k.key + 1 END AS key_ordinal,
  0 AS partition_ordinal, k.value ->> '$[1]' AS is_descending_key,
  k.value ->> '$[2]' AS is_included_column
FROM "sys.indexes" i JOIN json_each((SELECT json_group_array(json(v)) FROM (
  SELECT json_array(x.cid + 1, x."desc", 0) AS v FROM pragma_index_xinfo(coalesce((SELECT
    s.name FROM sqlite_schema s WHERE s.name = 'qx$' || i.object_id || '$' || i.name), i.name)) x
  WHERE x.key = 1
  UNION ALL
  SELECT json_array(c.column_id, 0, 1) FROM qx_opciones e JOIN json_each(e.valor) j
  JOIN "sys.columns" c ON c.object_id = e.objeto AND c.name = j.value COLLATE NOCASE
  WHERE e.objeto = i.object_id AND e.opcion = 'INCLUDE:' || i.name))) k
WHERE i.index_id > 0)SQL";

constexpr const char* kTablas = R"SQL(
SELECT o.*, 0 AS lob_data_space_id, NULL AS filestream_data_space_id,
  (SELECT count(*) FROM pragma_table_xinfo(o.name)) AS max_column_id_used,
  0 AS lock_on_bulk_load, 1 AS uses_ansi_nulls, 0 AS is_replicated,
  0 AS has_replication_filter, 0 AS is_merge_published, 0 AS is_sync_tran_subscribed,
  0 AS has_unchecked_assembly_data, 0 AS text_in_row_limit,
  0 AS large_value_types_out_of_row, 0 AS is_tracked_by_cdc,
  CASE e.valor WHEN 'DISABLE' THEN 1 WHEN 'AUTO' THEN 2 ELSE 0 END AS lock_escalation,
  coalesce(e.valor, 'TABLE') AS lock_escalation_desc, 0 AS is_filetable,
  0 AS is_memory_optimized, 0 AS durability, 'SCHEMA_AND_DATA' AS durability_desc,
  0 AS temporal_type, 'NON_TEMPORAL_TABLE' AS temporal_type_desc, NULL AS history_table_id,
  0 AS is_remote_data_archive_enabled, 0 AS is_external
FROM "sys.objects" o
LEFT JOIN qx_opciones e ON e.objeto = o.object_id AND e.opcion = 'LOCK_ESCALATION'
WHERE o.type = 'U')SQL";

constexpr const char* kVistas = R"SQL(
SELECT o.*, 0 AS is_replicated, 0 AS has_replication_filter, 0 AS has_opaque_metadata,
  0 AS has_unchecked_assembly_data, 0 AS with_check_option, 0 AS is_date_correlation_view,
  0 AS is_tracked_by_cdc
FROM "sys.objects" o WHERE o.type = 'V')SQL";

constexpr const char* kClaves = R"SQL(
SELECT o.*, i.index_id AS unique_index_id,
  CASE WHEN o.name GLOB '[A-Z][A-Z]__*' THEN 1 ELSE 0 END AS is_system_named,
  1 AS is_enforced
FROM "sys.objects" o LEFT JOIN "sys.indexes" i ON i.object_id = o.parent_object_id
  AND i.name = o.name
WHERE o.type IN ('PK','UQ'))SQL";

constexpr const char* kDefectos = R"SQL(
SELECT o.*, (SELECT p.cid + 1 FROM qx_objetos t JOIN pragma_table_xinfo(t.name) p
    WHERE t.id = d.parent_obj AND p.name = d.columna COLLATE QXCI) AS parent_column_id,
  d.texto AS definition,
  CASE WHEN o.name GLOB 'DF__*' THEN 1 ELSE 0 END AS is_system_named
FROM "sys.objects" o JOIN qx_objetos d ON d.id = o.object_id WHERE o.type = 'D')SQL";

constexpr const char* kChecks = R"SQL(
SELECT o.*, 0 AS is_disabled, 0 AS is_not_for_replication, 0 AS is_not_trusted,
  coalesce((SELECT p.cid + 1 FROM qx_objetos t JOIN pragma_table_xinfo(t.name) p
    WHERE t.id = d.parent_obj AND p.name = d.columna COLLATE QXCI), 0) AS parent_column_id,
  CASE WHEN substr(d.texto, 1, 1) = '(' THEN d.texto ELSE '(' || d.texto || ')' END AS definition,
  1 AS uses_database_collation,
  CASE WHEN o.name GLOB 'CK__*' THEN 1 ELSE 0 END AS is_system_named
FROM "sys.objects" o JOIN qx_objetos d ON d.id = o.object_id WHERE o.type = 'C')SQL";

constexpr const char* kDisparadores = R"SQL(
SELECT o.name AS name, o.object_id AS object_id, 1 AS parent_class,
  'OBJECT_OR_COLUMN' AS parent_class_desc, o.parent_object_id AS parent_id, o.type AS type,
  o.type_desc AS type_desc, o.create_date AS create_date, o.modify_date AS modify_date,
  0 AS is_ms_shipped,
  EXISTS (SELECT 1 FROM qx_opciones x WHERE x.objeto = o.object_id
    AND x.opcion = 'DESHABILITADO') AS is_disabled, 0 AS is_not_for_replication,
  EXISTS (SELECT 1 FROM qx_opciones x WHERE x.objeto = o.object_id
    AND x.opcion = 'INSTEAD_OF') AS is_instead_of_trigger
FROM "sys.objects" o WHERE o.type = 'TR')SQL";

constexpr const char* kProcedimientos = R"SQL(
SELECT o.*, 0 AS is_auto_executed, 0 AS is_execution_replicated,
  0 AS is_repl_serializable_safe, 0 AS skips_repl_constraints
FROM "sys.objects" o WHERE o.type = 'P')SQL";

constexpr const char* kModulos = R"SQL(
SELECT o.id AS object_id, o.texto AS definition, 1 AS uses_ansi_nulls,
  1 AS uses_quoted_identifier, 0 AS is_schema_bound, 0 AS uses_database_collation,
  0 AS is_recompiled, 0 AS null_on_null_input, NULL AS execute_as_principal_id,
  0 AS uses_native_compilation
FROM qx_objetos o WHERE o.xtype IN ('V','TR','P','FN','IF','TF') AND o.texto IS NOT NULL)SQL";

constexpr const char* kForaneas = R"SQL(
SELECT o.*, f.referida AS referenced_object_id,
  (SELECT i.index_id FROM "sys.indexes" i JOIN qx_objetos k ON k.parent_obj = f.referida
     AND k.name = i.name AND k.xtype IN ('PK','UQ')
   WHERE i.object_id = f.referida ORDER BY upper(k.xtype) = 'PK' DESC LIMIT 1) AS key_index_id,
  coalesce(e.deshabilitada, 0) AS is_disabled, 0 AS is_not_for_replication,
  coalesce(e.no_confiable, 0) AS is_not_trusted,
  f.al_borrar AS delete_referential_action,
  CASE f.al_borrar WHEN 1 THEN 'CASCADE' WHEN 2 THEN 'SET_NULL' WHEN 3 THEN 'SET_DEFAULT'
    ELSE 'NO_ACTION' END AS delete_referential_action_desc,
  f.al_actualizar AS update_referential_action,
  CASE f.al_actualizar WHEN 1 THEN 'CASCADE' WHEN 2 THEN 'SET_NULL' WHEN 3 THEN 'SET_DEFAULT'
    ELSE 'NO_ACTION' END AS update_referential_action_desc,
  CASE WHEN o.name GLOB 'FK__*' THEN 1 ELSE 0 END AS is_system_named
FROM "sys.objects" o JOIN qx_claves_foraneas f ON f.id = o.object_id
LEFT JOIN qx_estado_restricciones e ON e.id = o.object_id)SQL";

constexpr const char* kColumnasForaneas = R"SQL(
SELECT c.clave AS constraint_object_id, c.orden AS constraint_column_id,
  t.id AS parent_object_id,
  (SELECT p.cid + 1 FROM pragma_table_xinfo(t.name) p WHERE p.name = c.columna COLLATE QXCI)
    AS parent_column_id,
  r.id AS referenced_object_id,
  (SELECT p.cid + 1 FROM pragma_table_xinfo(r.name) p WHERE p.name = c.referida COLLATE QXCI)
    AS referenced_column_id
FROM qx_columnas_foraneas c JOIN qx_claves_foraneas f ON f.id = c.clave
JOIN qx_objetos k ON k.id = c.clave JOIN qx_objetos t ON t.id = k.parent_obj
JOIN qx_objetos r ON r.id = f.referida)SQL";

// class 0: the database; 1: an object or a column (minor_id); 3: a schema; 7: an index.
constexpr const char* kPropiedades = R"SQL(
SELECT p.clase AS class,
  CASE p.clase WHEN 0 THEN 'DATABASE' WHEN 3 THEN 'SCHEMA' WHEN 7 THEN 'INDEX'
    ELSE 'OBJECT_OR_COLUMN' END
    AS class_desc,
  p.objeto AS major_id,
  CASE WHEN p.clase = 1 AND p.parte <> '' THEN
      (SELECT c.cid + 1 FROM pragma_table_xinfo(o.name) c WHERE c.name = p.parte COLLATE QXCI)
    WHEN p.clase = 7 THEN
      (SELECT i.index_id FROM "sys.indexes" i WHERE i.object_id = p.objeto AND i.name = p.parte)
    ELSE 0 END AS minor_id,
  p.nombre AS name, p.valor AS value
FROM qx_propiedades p LEFT JOIN qx_objetos o ON o.id = p.objeto)SQL";

// The rows fn_listextendedproperty picks from: each property with the names of
// its three levels, as the procedures that store them name the levels.
constexpr const char* kNivelesPropiedad = R"SQL(
SELECT p.nombre AS nombre, p.valor AS valor,
  CASE WHEN p.clase = 0 THEN NULL ELSE 'SCHEMA' END COLLATE QXCI AS t0,
  CASE WHEN p.clase = 0 THEN NULL ELSE 'dbo' END COLLATE QXCI AS n0,
  CASE WHEN p.clase IN (0, 3) THEN NULL
    WHEN upper(coalesce(dueno.xtype, o.xtype)) = 'U' THEN 'TABLE'
    WHEN upper(coalesce(dueno.xtype, o.xtype)) = 'V' THEN 'VIEW'
    WHEN upper(coalesce(dueno.xtype, o.xtype)) = 'P' THEN 'PROCEDURE'
    ELSE 'FUNCTION' END COLLATE QXCI AS t1,
  CASE WHEN p.clase IN (0, 3) THEN NULL ELSE coalesce(dueno.name, o.name) END
    COLLATE QXCI AS n1,
  CASE WHEN p.clase = 7 THEN 'INDEX' WHEN dueno.id IS NOT NULL THEN
      CASE WHEN upper(o.xtype) = 'TR' THEN 'TRIGGER' ELSE 'CONSTRAINT' END
    WHEN p.parte <> '' THEN 'COLUMN' END COLLATE QXCI AS t2,
  CASE WHEN dueno.id IS NOT NULL THEN o.name WHEN p.parte <> '' THEN p.parte END
    COLLATE QXCI AS n2
FROM qx_propiedades p LEFT JOIN qx_objetos o ON o.id = p.objeto
LEFT JOIN qx_objetos dueno ON dueno.id = o.parent_obj AND o.parent_obj <> 0)SQL";

constexpr const char* kBases = R"SQL(
SELECT json_extract(b.value, '$.name') COLLATE QXCI AS name, json_extract(b.value, '$.id') AS database_id,
  NULL AS source_database_id, x'01' AS owner_sid, json_extract(b.value, '$.crdate') AS create_date,
  CASE WHEN json_extract(b.value, '$.name') = qx_db() THEN coalesce(
    (SELECT valor FROM qx_opciones WHERE objeto = 0 AND opcion = 'COMPATIBILITY_LEVEL'), 150)
    ELSE 150 END AS compatibility_level,
  'SQL_Latin1_General_CP1_CI_AS' AS collation_name, 0 AS user_access,
  'MULTI_USER' AS user_access_desc, 0 AS is_read_only, 0 AS is_auto_close_on,
  0 AS is_auto_shrink_on, 0 AS state, 'ONLINE' AS state_desc, 0 AS is_in_standby,
  0 AS is_cleanly_shutdown, 0 AS is_supplemental_logging_enabled, 0 AS snapshot_isolation_state,
  'OFF' AS snapshot_isolation_state_desc, 0 AS is_read_committed_snapshot_on,
  3 AS recovery_model, 'SIMPLE' AS recovery_model_desc, 0 AS page_verify_option,
  'NONE' AS page_verify_option_desc, 1 AS is_auto_create_stats_on,
  1 AS is_auto_update_stats_on, 0 AS is_ansi_null_default_on, 0 AS is_ansi_nulls_on,
  0 AS is_ansi_padding_on, 0 AS is_ansi_warnings_on, 0 AS is_arithabort_on,
  0 AS is_concat_null_yields_null_on, 0 AS is_quoted_identifier_on,
  0 AS is_recursive_triggers_on, 0 AS is_broker_enabled, 0 AS is_fulltext_enabled,
  0 AS is_trustworthy_on
FROM json_each(qx_bases()) b)SQL";

constexpr const char* kEsquemas = R"SQL(
SELECT column1 COLLATE QXCI AS name, column2 AS schema_id, column3 AS principal_id
FROM (VALUES ('dbo', 1, 1), ('guest', 2, 2), ('INFORMATION_SCHEMA', 3, 3), ('sys', 4, 4)))SQL";

// SQL Server 2000's views, kept for the scripts written then.
constexpr const char* kSysObjects = R"SQL(
SELECT name, id, xtype, 1 AS uid, 0 AS info, 0 AS status, 0 AS base_schema_ver,
  0 AS replinfo, parent_obj, crdate, 0 AS ftcatid, 0 AS schema_ver, 0 AS stats_schema_ver,
  substr(upper(xtype) || ' ', 1, 2) COLLATE QXCI AS type, 0 AS userstat,
  0 AS sysstat, 0 AS indexdel, crdate AS refdate, 0 AS version, 0 AS deltrig, 0 AS instrig,
  0 AS updtrig, 0 AS seltrig,
  CASE WHEN xtype IN ('PK','UQ','C','D','F') THEN 2 ELSE 0 END AS category, 0 AS cache
FROM qx_objetos)SQL";

constexpr const char* kSysComments = R"SQL(
SELECT id, 0 AS number, 1 AS colid, 0 AS status, texto AS ctext, texto AS text,
  0 AS texttype, 0 AS language, 0 AS encrypted, 0 AS compressed
FROM qx_objetos WHERE texto IS NOT NULL AND xtype IN ('V','TR','D','C','P','FN'))SQL";

constexpr const char* kSysColumns = R"SQL(
SELECT c.name AS name, c.object_id AS id, c.system_type_id AS xtype, 0 AS typestat,
  c.user_type_id AS xusertype, c.max_length AS length, c.precision AS xprec,
  c.scale AS xscale, c.column_id AS colid, 0 AS xoffset, 0 AS bitpos, 0 AS reserved,
  0 AS colstat, c.default_object_id AS cdefault, 0 AS domain, 0 AS number,
  c.column_id AS colorder, NULL AS autoval, 0 AS offset, NULL AS collationid,
  (CASE WHEN c.is_nullable THEN 8 ELSE 0 END) + (CASE WHEN c.is_identity THEN 128 ELSE 0 END)
    AS status,
  c.system_type_id AS type, c.user_type_id AS usertype, NULL AS printfmt,
  c.precision AS prec, c.scale AS scale, c.is_computed AS iscomputed, 0 AS isoutparam,
  c.is_nullable AS isnullable, c.collation_name AS collation, NULL AS tdscollation
FROM "sys.columns" c)SQL";

constexpr const char* kSysIndexes = R"SQL(
SELECT i.object_id AS id, 0 AS status, NULL AS first, i.index_id AS indid, NULL AS root,
  0 AS minlen, (SELECT count(*) FROM "sys.index_columns" k WHERE k.object_id = i.object_id
    AND k.index_id = i.index_id) AS keycnt,
  1 AS groupid, 0 AS dpages, 0 AS reserved, 0 AS used, 0 AS rowcnt, 0 AS rowmodctr,
  0 AS xmaxlen, 0 AS maxirow, 0 AS OrigFillFactor, 0 AS StatVersion, NULL AS keys,
  NULL AS statblob, 0 AS maxlen, 0 AS rows,
  coalesce(i.name, o.name) COLLATE QXCI AS name
FROM "sys.indexes" i JOIN qx_objetos o ON o.id = i.object_id)SQL";

constexpr const char* kSysDatabases = R"SQL(
SELECT name, database_id AS dbid, owner_sid AS sid, 0 AS mode, 0 AS status, 0 AS status2,
  create_date AS crdate, create_date AS reserved, 0 AS category, compatibility_level AS cmptlevel,
  name || '.sqlite' AS filename, 0 AS version
FROM "sys.databases")SQL";

constexpr const char* kTablasIs = R"SQL(
SELECT qx_db() AS TABLE_CATALOG, 'dbo' AS TABLE_SCHEMA, name AS TABLE_NAME,
  CASE xtype WHEN 'U' THEN 'BASE TABLE' ELSE 'VIEW' END AS TABLE_TYPE
FROM qx_objetos WHERE xtype IN ('U','V'))SQL";

constexpr const char* kVistasIs = R"SQL(
SELECT qx_db() AS TABLE_CATALOG, 'dbo' AS TABLE_SCHEMA, name AS TABLE_NAME,
  texto AS VIEW_DEFINITION, 'NONE' AS CHECK_OPTION, 'NO' AS IS_UPDATABLE
FROM qx_objetos WHERE xtype = 'V')SQL";

constexpr const char* kColumnasIs = R"SQL(
SELECT qx_db() AS TABLE_CATALOG, 'dbo' AS TABLE_SCHEMA, o.name AS TABLE_NAME,
  p.name COLLATE QXCI AS COLUMN_NAME, p.cid + 1 AS ORDINAL_POSITION,
  d.texto AS COLUMN_DEFAULT,
  CASE WHEN p."notnull" OR coalesce(c.identidad, 0) THEN 'NO' ELSE 'YES' END AS IS_NULLABLE,
  qx_tipo_base(coalesce(c.tipo, p.type)) AS DATA_TYPE,
  qx_tipo_largo(coalesce(c.tipo, p.type)) AS CHARACTER_MAXIMUM_LENGTH,
  qx_tipo_octetos(coalesce(c.tipo, p.type)) AS CHARACTER_OCTET_LENGTH,
  qx_tipo_precision(coalesce(c.tipo, p.type)) AS NUMERIC_PRECISION,
  CASE WHEN qx_tipo_precision(coalesce(c.tipo, p.type)) IS NULL THEN NULL
       WHEN qx_tipo_base(coalesce(c.tipo, p.type)) IN ('float','real') THEN 2
       ELSE 10 END AS NUMERIC_PRECISION_RADIX,
  qx_tipo_escala(coalesce(c.tipo, p.type)) AS NUMERIC_SCALE,
  qx_tipo_fecha(coalesce(c.tipo, p.type)) AS DATETIME_PRECISION,
  CASE WHEN qx_tipo_largo(coalesce(c.tipo, p.type)) IS NOT NULL
       AND qx_tipo_base(coalesce(c.tipo, p.type)) NOT IN ('image','varbinary','binary')
       THEN CASE WHEN qx_tipo_base(coalesce(c.tipo, p.type)) LIKE 'n%'
                 THEN 'UNICODE' ELSE 'iso_1' END END AS CHARACTER_SET_NAME,
  CASE WHEN qx_tipo_largo(coalesce(c.tipo, p.type)) IS NOT NULL
       AND qx_tipo_base(coalesce(c.tipo, p.type)) NOT IN ('image','varbinary','binary')
       THEN 'SQL_Latin1_General_CP1_CI_AS' END AS COLLATION_NAME,
  qx_tipo_oledb(coalesce(c.tipo, p.type)) AS qx_oledb,
  o.xtype AS qx_xtype
FROM qx_objetos o JOIN pragma_table_xinfo(o.name) p
LEFT JOIN qx_columnas c ON c.tabla = o.name AND c.columna = p.name
LEFT JOIN qx_objetos d ON d.xtype = 'D' AND d.parent_obj = o.id AND d.columna = p.name
WHERE o.xtype IN ('U','V'))SQL";

constexpr const char* kRutinas = R"SQL(
SELECT o.name AS SPECIFIC_NAME, qx_db() AS SPECIFIC_CATALOG, 'dbo' AS SPECIFIC_SCHEMA,
  qx_db() AS ROUTINE_CATALOG, 'dbo' AS ROUTINE_SCHEMA, o.name AS ROUTINE_NAME,
  CASE WHEN o.xtype = 'P' THEN 'PROCEDURE' ELSE 'FUNCTION' END AS ROUTINE_TYPE,
  NULL AS DATA_TYPE, 'SQL' AS ROUTINE_BODY, o.texto AS ROUTINE_DEFINITION,
  'NO' AS IS_DETERMINISTIC, 'MODIFIES' AS SQL_DATA_ACCESS, o.crdate AS CREATED,
  o.crdate AS LAST_ALTERED
FROM qx_objetos o WHERE o.xtype IN ('P','FN','IF','TF'))SQL";

constexpr const char* kRestriccionesIs = R"SQL(
SELECT qx_db() AS CONSTRAINT_CATALOG, 'dbo' AS CONSTRAINT_SCHEMA, k.name AS CONSTRAINT_NAME,
  qx_db() AS TABLE_CATALOG, 'dbo' AS TABLE_SCHEMA, t.name AS TABLE_NAME,
  CASE upper(k.xtype) WHEN 'PK' THEN 'PRIMARY KEY' WHEN 'UQ' THEN 'UNIQUE'
    WHEN 'C' THEN 'CHECK' ELSE 'FOREIGN KEY' END AS CONSTRAINT_TYPE,
  'NO' AS IS_DEFERRABLE, 'NO' AS INITIALLY_DEFERRED
FROM qx_objetos k JOIN qx_objetos t ON t.id = k.parent_obj
WHERE k.xtype IN ('PK','UQ','C','F'))SQL";

// The columns of keys, in key order (foreign keys' are added with them).
constexpr const char* kUsoClaves = R"SQL(
SELECT qx_db() AS CONSTRAINT_CATALOG, 'dbo' AS CONSTRAINT_SCHEMA, k.name AS CONSTRAINT_NAME,
  qx_db() AS TABLE_CATALOG, 'dbo' AS TABLE_SCHEMA, t.name AS TABLE_NAME,
  c.name AS COLUMN_NAME, ic.key_ordinal AS ORDINAL_POSITION
FROM qx_objetos k JOIN qx_objetos t ON t.id = k.parent_obj
JOIN "sys.indexes" i ON i.object_id = t.id AND i.name = k.name
JOIN "sys.index_columns" ic ON ic.object_id = i.object_id AND ic.index_id = i.index_id
JOIN "sys.columns" c ON c.object_id = t.id AND c.column_id = ic.column_id
WHERE k.xtype IN ('PK','UQ')
UNION ALL
SELECT qx_db(), 'dbo', k.name, qx_db(), 'dbo', t.name, c.columna, c.orden
FROM qx_columnas_foraneas c JOIN qx_objetos k ON k.id = c.clave
JOIN qx_objetos t ON t.id = k.parent_obj)SQL";

constexpr const char* kReferencias = R"SQL(
SELECT qx_db() AS CONSTRAINT_CATALOG, 'dbo' AS CONSTRAINT_SCHEMA, f.name AS CONSTRAINT_NAME,
  qx_db() AS UNIQUE_CONSTRAINT_CATALOG, 'dbo' AS UNIQUE_CONSTRAINT_SCHEMA,
  (SELECT i.name FROM "sys.indexes" i WHERE i.object_id = f.referenced_object_id
    AND i.index_id = f.key_index_id) AS UNIQUE_CONSTRAINT_NAME,
  'SIMPLE' AS MATCH_OPTION, replace(f.update_referential_action_desc, '_', ' ') AS UPDATE_RULE,
  replace(f.delete_referential_action_desc, '_', ' ') AS DELETE_RULE
FROM "sys.foreign_keys" f)SQL";

constexpr const char* kChecksIs = R"SQL(
SELECT qx_db() AS CONSTRAINT_CATALOG, 'dbo' AS CONSTRAINT_SCHEMA, name AS CONSTRAINT_NAME,
  definition AS CHECK_CLAUSE
FROM "sys.check_constraints")SQL";

constexpr const char* kUsoColumnas = R"SQL(
SELECT TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, CONSTRAINT_CATALOG,
  CONSTRAINT_SCHEMA, CONSTRAINT_NAME
FROM "INFORMATION_SCHEMA.KEY_COLUMN_USAGE"
UNION ALL
SELECT qx_db(), 'dbo', t.name, c.name, qx_db(), 'dbo', k.name
FROM "sys.check_constraints" k JOIN qx_objetos t ON t.id = k.parent_object_id
JOIN "sys.columns" c ON c.object_id = t.id AND c.column_id = k.parent_column_id
WHERE k.parent_column_id > 0)SQL";

// In creation order: a view is made after those it reads.
const Vista kVistasSistema[] = {
    {"sys.objects", kObjetos},
    {"sys.columns", kColumnas},
    {"sys.computed_columns", kColumnasCalculadas},
    {"sys.indexes", kIndices},
    {"sys.index_columns", kColumnasIndice},
    {"sys.tables", kTablas},
    {"sys.views", kVistas},
    {"sys.key_constraints", kClaves},
    {"sys.foreign_keys", kForaneas},
    {"sys.foreign_key_columns", kColumnasForaneas},
    {"sys.default_constraints", kDefectos},
    {"sys.check_constraints", kChecks},
    {"sys.triggers", kDisparadores},
    {"sys.procedures", kProcedimientos},
    {"sys.sql_modules", kModulos},
    {"sys.extended_properties", kPropiedades},
    {"qx_propiedades_niveles", kNivelesPropiedad},
    {"sys.databases", kBases},
    {"sys.schemas", kEsquemas},
    {"sysobjects", kSysObjects},
    {"syscomments", kSysComments},
    {"syscolumns", kSysColumns},
    {"sysindexes", kSysIndexes},
    {"sysdatabases", kSysDatabases},
    {"INFORMATION_SCHEMA.TABLES", kTablasIs},
    {"INFORMATION_SCHEMA.VIEWS", kVistasIs},
    {"INFORMATION_SCHEMA.COLUMNS", kColumnasIs},
    {"INFORMATION_SCHEMA.ROUTINES", kRutinas},
    {"INFORMATION_SCHEMA.TABLE_CONSTRAINTS", kRestriccionesIs},
    {"INFORMATION_SCHEMA.KEY_COLUMN_USAGE", kUsoClaves},
    {"INFORMATION_SCHEMA.REFERENTIAL_CONSTRAINTS", kReferencias},
    {"INFORMATION_SCHEMA.CHECK_CONSTRAINTS", kChecksIs},
    {"INFORMATION_SCHEMA.CONSTRAINT_COLUMN_USAGE", kUsoColumnas},
};

// sys.types and systypes: the rows of the type table.
QString filasTipos() {
    int n = 0;
    const TipoSistema* tipos = tiposSistema(&n);
    QStringList filas;
    for (int i = 0; i < n; ++i) {
        const TipoSistema& t = tipos[i];
        filas << QStringLiteral("('%1', %2, %3, %4, %5, %6, %7)")
                     .arg(QString::fromLatin1(t.nombre))
                     .arg(t.id)
                     .arg(t.usuario)
                     .arg(t.largo)
                     .arg(t.precision)
                     .arg(t.escala)
                     .arg(t.texto ? 1 : 0);
    }
    return QStringLiteral("(VALUES ") + filas.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString sqlTipos() {
    return QStringLiteral(
               "SELECT column1 COLLATE QXCI AS name, column2 AS system_type_id, "
               "column3 AS user_type_id, 4 AS schema_id, NULL AS principal_id, "
               "column4 AS max_length, column5 AS precision, column6 AS scale, "
               "CASE WHEN column7 THEN '%1' END AS collation_name, "
               "CASE WHEN column3 = 256 THEN 0 ELSE 1 END AS is_nullable, "
               "0 AS is_user_defined, 0 AS is_assembly_type, 0 AS default_object_id, "
               "0 AS rule_object_id, 0 AS is_table_type FROM ")
               .arg(QString::fromLatin1(kColacionServidor)) +
           filasTipos() +
           QStringLiteral(
               " UNION ALL SELECT nombre COLLATE QXCI, qx_col_tipo(base, 0), id, 1, NULL, "
               "qx_col_tipo(base, 2), qx_col_tipo(base, 3), qx_col_tipo(base, 4), "
               "CASE WHEN qx_col_tipo(base, 5) THEN '%1' END, 1 - no_nulo, 1, 0, 0, 0, 0 "
               "FROM qx_tipos")
               .arg(QString::fromLatin1(kColacionServidor));
}

QString sqlSysTypes() {
    return QStringLiteral(
        "SELECT name, system_type_id AS xtype, 0 AS status, user_type_id AS xusertype, "
        "max_length AS length, precision AS xprec, scale AS xscale, 1 AS tdefault, "
        "0 AS domain, 1 AS uid, 0 AS reserved, NULL AS collationid, user_type_id AS usertype, "
        "1 AS variable, is_nullable AS allownulls, system_type_id AS type, NULL AS printfmt, "
        "precision AS prec, scale AS scale, collation_name AS collation FROM \"sys.types\"");
}

}  // namespace

void crearTablaTiposUsuario(sqlite3* db) {
    ejecutarSql(db, QStringLiteral("CREATE TABLE IF NOT EXISTS qx_tipos (nombre TEXT PRIMARY KEY "
                                   "COLLATE NOCASE, base TEXT NOT NULL, no_nulo INTEGER NOT NULL, "
                                   "id INTEGER NOT NULL)"));
    ejecutarSql(db, QStringLiteral("DROP VIEW IF EXISTS systypes; DROP VIEW IF EXISTS "
                                   "\"sys.types\""));
    ejecutarSql(db, QStringLiteral("CREATE VIEW \"sys.types\" AS ") + sqlTipos());
    ejecutarSql(db, QStringLiteral("CREATE VIEW systypes AS ") + sqlSysTypes());
}

void crearVistasSistema(sqlite3* db) {
    ejecutarSql(db, QStringLiteral("DROP VIEW IF EXISTS \"sys.types\"; DROP VIEW IF EXISTS "
                                   "systypes"));
    for (auto it = std::rbegin(kVistasSistema); it != std::rend(kVistasSistema); ++it) {
        ejecutarSql(
            db, QStringLiteral("DROP VIEW IF EXISTS ") + citar(QString::fromLatin1(it->nombre)));
    }
    for (const Vista& v : kVistasSistema) {
        ejecutarSql(db, QStringLiteral("CREATE VIEW ") + citar(QString::fromLatin1(v.nombre)) +
                            QStringLiteral(" AS") + QString::fromLatin1(v.sql));
    }
    crearTablaTiposUsuario(db);
}

QString vistaSistema(const QString& esquema, const QString& nombre) {
    const QString e = esquema.toLower();
    const QString n = nombre.toLower();
    if (e == QLatin1String("sys")) {
        if (n == QLatin1String("types")) {
            return QStringLiteral("sys.types");
        }
        for (const char* compatible : {"sysobjects", "syscolumns", "sysindexes", "syscomments",
                                       "sysdatabases", "systypes"}) {
            if (n == QLatin1String(compatible)) {
                return n;
            }
        }
    }
    const QString completo = e + QLatin1Char('.') + n;
    for (const Vista& v : kVistasSistema) {
        if (completo.compare(QLatin1String(v.nombre), Qt::CaseInsensitive) == 0) {
            return QString::fromLatin1(v.nombre);
        }
    }
    return vistaPrincipales(completo);
}

QString listaPropiedades(const QStringList& a) {
    // The levels are named from the top down; the deepest level named by its
    // type is the one listed, all of its objects when its name is NULL.
    const QString& nombre = a[0];
    const QString& t0 = a[1];
    const QString& n0 = a[2];
    const QString& t1 = a[3];
    const QString& n1 = a[4];
    const QString& t2 = a[5];
    const QString& n2 = a[6];
    return QStringLiteral(
               "(SELECT CASE WHEN %6 IS NOT NULL THEN t2 WHEN %4 IS NOT NULL THEN t1 "
               "WHEN %2 IS NOT NULL THEN t0 END AS objtype, "
               "CASE WHEN %6 IS NOT NULL THEN n2 WHEN %4 IS NOT NULL THEN n1 "
               "WHEN %2 IS NOT NULL THEN n0 END AS objname, nombre AS name, valor AS value "
               "FROM qx_propiedades_niveles WHERE (%1 IS NULL OR nombre = %1) AND "
               "CASE WHEN %2 IS NULL THEN t0 IS NULL "
               "ELSE upper(%2) IN ('SCHEMA', 'USER') AND t0 IS NOT NULL "
               "AND (%3 IS NULL OR n0 = %3) AND "
               "CASE WHEN %4 IS NULL THEN t1 IS NULL "
               "ELSE t1 = %4 AND (%5 IS NULL OR n1 = %5) AND "
               "CASE WHEN %6 IS NULL THEN t2 IS NULL "
               "ELSE t2 = %6 AND (%7 IS NULL OR n2 = %7) END END END)")
        .arg(nombre, t0, n0, t1, n1, t2, n2);
}

}  // namespace ado::embedded
