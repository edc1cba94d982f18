// Functions of the newer types: NEWID, SQL_VARIANT_PROPERTY, and the counter of
// timestamp columns.
#include "ado/embedded/FuncionesSql.h"
#include "ado/embedded/VersionFila.h"
#include "ado/embedded/valores/Binarios.h"

#include <limits>

namespace ado::embedded::sql {

namespace {

QX_FN(fnNewid) {
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    resultado(ctx, valores::guidNuevo());
}

// SQL_VARIANT_PROPERTY(value, property): what the engine knows of a stored
// value is its class, which names its base type.
QX_FN(fnVariantePropiedad) {
    Q_UNUSED(argc);
    if (nulo(argv[0]) || nulo(argv[1])) {
        return sqlite3_result_null(ctx);
    }
    const QString propiedad = arg(argv[1]).trimmed().toLower();
    sqlite3_value* v = argv[0];
    QString base;
    int bytes = sqlite3_value_bytes(v);
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: {
            const qint64 n = sqlite3_value_int64(v);
            const bool corto =
                n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max();
            base = corto ? QStringLiteral("int") : QStringLiteral("bigint");
            bytes = corto ? 4 : 8;
            break;
        }
        case SQLITE_FLOAT:
            base = QStringLiteral("float");
            bytes = 8;
            break;
        case SQLITE_BLOB:
            base = QStringLiteral("varbinary");
            break;
        default:
            base = QStringLiteral("nvarchar");
            bytes = sqlite3_value_bytes16(v);
    }
    if (propiedad == QLatin1String("basetype")) {
        return resultado(ctx, base);
    }
    if (propiedad == QLatin1String("maxlength")) {
        return sqlite3_result_int(ctx, base == QLatin1String("nvarchar") ? 8000 : bytes);
    }
    if (propiedad == QLatin1String("totalbytes")) {
        return sqlite3_result_int(ctx, bytes + 2);
    }
    if (propiedad == QLatin1String("collation")) {
        return base == QLatin1String("nvarchar")
                   ? resultado(ctx, QStringLiteral("SQL_Latin1_General_CP1_CI_AS"))
                   : sqlite3_result_null(ctx);
    }
    if (propiedad == QLatin1String("precision")) {
        return sqlite3_result_int(ctx, base == QLatin1String("int")      ? 10
                                       : base == QLatin1String("bigint") ? 19
                                       : base == QLatin1String("float")  ? 53
                                                                         : 0);
    }
    if (propiedad == QLatin1String("scale")) {
        return sqlite3_result_int(ctx, 0);
    }
    sqlite3_result_null(ctx);  // an unknown property is NULL on the server too
}

}  // namespace

void registrarFuncionesTipos(sqlite3* db) {
    sqlite3_create_function_v2(db, "qx_newid", 0, SQLITE_UTF16, nullptr, fnNewid, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db, "sql_variant_property", 2, SQLITE_UTF16 | SQLITE_DETERMINISTIC,
                               nullptr, fnVariantePropiedad, nullptr, nullptr, nullptr);
    registrarFuncionesVersion(db);
}

}  // namespace ado::embedded::sql
