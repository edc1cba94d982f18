#include "ado/embedded/FuncionesAjenas.h"

#include <QSet>

namespace ado::embedded {

namespace {

QSet<QString> conjunto(std::initializer_list<const char*> nombres) {
    QSet<QString> s;
    for (const char* n : nombres) {
        s.insert(QString::fromLatin1(n));
    }
    return s;
}

}  // namespace

bool funcionSoloDelMotor(const QString& nombre) {
    // SQLite's core, date, math, JSON, full-text and R-tree functions whose
    // names T-SQL does not have (LOG, LEFT, REPLACE... it shares and the
    // translator maps; these it would pass through as they are). Not date(),
    // time() and datetime(): their names are also types, as in CONVERT(time(0), x).
    static const QSet<QString> kSqlite = conjunto({
        "acosh", "asinh", "atan2", "atanh", "bm25", "ceil", "changes", "cosh", "fts3_tokenizer", "fts5", "fts5_source_id", "glob", "group_concat", "hex",
        "highlight", "ifnull", "instr", "json", "json_array", "json_array_length",
        "json_extract", "json_group_array", "json_group_object", "json_insert", "json_object",
        "json_patch", "json_quote", "json_remove", "json_replace", "json_set", "json_type",
        "json_valid", "julianday", "last_insert_rowid", "length", "like", "likelihood",
        "likely", "ln", "load_extension", "log2", "match", "matchinfo", "mod", "nth_value",
        "offsets", "optimize", "pow", "printf", "quote", "random", "randomblob", "rtreecheck",
        "rtreedepth", "rtreenode", "sinh", "snippet", "strftime", "substr", "subtype", "tanh",
        "total", "total_changes", "trunc", "typeof", "unixepoch", "unlikely",
        "zeroblob",
    });
    const QString n = nombre.toLower();
    // Not the engine's own qx_ names: a trigger's body reaches the translator
    // with UPDATE(col) already written as one of them.
    return n.startsWith(QLatin1String("sqlite_")) || kSqlite.contains(n);
}

bool funcionDeSqlServer(const QString& nombre) {
    // SQL Server 2019's built-in scalar, aggregate, ranking and rowset
    // functions, as its documentation lists them.
    static const QSet<QString> kSqlServer = conjunto({
        // aggregates and ranking
        "approx_count_distinct", "avg", "checksum_agg", "count", "count_big", "grouping",
        "grouping_id", "max", "min", "stdev", "stdevp", "string_agg", "sum", "var", "varp",
        "cume_dist", "first_value", "lag", "last_value", "lead", "percentile_cont",
        "percentile_disc", "percent_rank", "dense_rank", "ntile", "rank", "row_number",
        // conversion
        "cast", "convert", "parse", "try_cast", "try_convert", "try_parse",
        // date and time
        "current_timestamp", "dateadd", "datediff", "datediff_big", "datefromparts",
        "datename", "datepart", "datetime2fromparts", "datetimefromparts",
        "datetimeoffsetfromparts", "day", "eomonth", "getdate", "getutcdate", "isdate",
        "month", "smalldatetimefromparts", "switchoffset", "sysdatetime", "sysdatetimeoffset",
        "sysutcdatetime", "timefromparts", "todatetimeoffset", "year",
        // logical, JSON, math
        "choose", "iif", "isjson", "json_modify", "json_query", "json_value", "openjson",
        "abs", "acos", "asin", "atan", "atn2", "ceiling", "cos", "cot", "degrees", "exp",
        "floor", "log", "log10", "pi", "power", "radians", "rand", "round", "sign", "sin",
        "sqrt", "square", "tan",
        // string
        "ascii", "char", "charindex", "concat", "concat_ws", "difference", "format", "left",
        "len", "lower", "ltrim", "nchar", "patindex", "quotename", "replace", "replicate",
        "reverse", "right", "rtrim", "soundex", "space", "str", "string_escape",
        "string_split", "stuff", "substring", "translate", "trim", "unicode", "upper",
        // system, metadata, security
        "app_name", "binary_checksum", "checksum", "compress", "connectionproperty",
        "context_info", "current_request_id", "current_transaction_id", "decompress",
        "error_line", "error_message", "error_number", "error_procedure", "error_severity",
        "error_state", "formatmessage", "get_filestream_transaction_context", "getansinull",
        "host_id", "host_name", "isnull", "isnumeric", "min_active_rowversion", "newid",
        "newsequentialid", "rowcount_big", "session_context", "xact_state", "coalesce",
        "nullif", "hashbytes", "app_name", "col_length", "col_name", "columnproperty",
        "databasepropertyex", "db_id", "db_name", "file_id", "file_idex", "file_name",
        "filegroup_id", "filegroup_name", "filegroupproperty", "fileproperty",
        "fulltextcatalogproperty", "fulltextserviceproperty", "index_col", "indexkey_property",
        "indexproperty", "object_definition", "object_id", "object_name",
        "object_schema_name", "objectproperty", "objectpropertyex", "original_db_name",
        "parsename", "schema_id", "schema_name", "scope_identity", "serverproperty",
        "stats_date", "type_id", "type_name", "typeproperty", "ident_current", "ident_incr",
        "ident_seed", "identity", "certencoded", "certprivatekey", "current_user",
        "database_principal_id", "has_dbaccess", "has_perms_by_name", "is_member",
        "is_rolemember", "is_srvrolemember", "loginproperty", "original_login",
        "permissions", "pwdencrypt", "pwdcompare", "session_user", "sessionproperty",
        "suser_id", "suser_name", "suser_sid", "suser_sname", "system_user", "user",
        "user_id", "user_name", "collationproperty", "cursor_status", "fn_listextendedproperty",
        "opendatasource", "openquery", "openrowset", "openxml", "containstable",
        "freetexttable", "contains", "freetext", "textptr", "textvalid", "encryptbykey",
        "decryptbykey", "encryptbypassphrase", "decryptbypassphrase", "key_id", "key_guid",
        "sign_by_cert", "signbycert", "verifysignedbycert", "trigger_nestlevel", "update",
        "columns_updated", "eventdata", "sql_variant_property", "datalength",
    });
    return kSqlServer.contains(nombre.toLower());
}

}  // namespace ado::embedded
