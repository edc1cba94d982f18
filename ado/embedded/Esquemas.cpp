// The schema rowsets of OpenSchema: tables (adSchemaTables) and columns
// (adSchemaColumns) with OLE DB's columns and restriction order.
#include "ado/Constantes.h"
#include "ado/embedded/ConexionEmbebida.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/Tipos.h"

#include <QDateTime>

namespace ado::embedded {

namespace {

constexpr int kSinSignoCorto = 18;  // adUnsignedSmallInt

struct ColumnaRowset {
    const char* nombre;
    int tipo;
};

Filas leer(sqlite3* db, const QString& sql, const std::vector<ColumnaRowset>& cols,
           const std::vector<QVariant>& restricciones, const QString& tabla = QString()) {
    Filas f;
    for (const auto& c : cols) {
        Columna col;
        col.name = QString::fromLatin1(c.nombre);
        col.type = c.tipo;
        col.definedSize = c.tipo == adVarWChar ? 128 : 8;
        f.columns.push_back(col);
    }
    Sentencia s(db, sql);
    if (!tabla.isEmpty()) {
        s.bind(1, tabla);
    }
    while (s.step()) {
        bool vale = true;
        for (std::size_t r = 0; r < restricciones.size() && r < cols.size(); ++r) {
            const QVariant& v = restricciones[r];
            if (v.isNull() || !v.isValid() || v.toString().isEmpty()) {
                continue;
            }
            if (s.texto(static_cast<int>(r)).compare(v.toString(), Qt::CaseInsensitive) != 0) {
                vale = false;
                break;
            }
        }
        if (!vale) {
            continue;
        }
        std::vector<QVariant> fila;
        for (std::size_t i = 0; i < cols.size(); ++i) {
            const int k = static_cast<int>(i);
            if (s.esNulo(k)) {
                fila.emplace_back();
                continue;
            }
            switch (cols[i].tipo) {
                case adBoolean:
                    fila.emplace_back(s.entero(k) != 0);
                    break;
                case adInteger:
                case kSinSignoCorto:
                case adSmallInt:
                    fila.emplace_back(static_cast<int>(s.entero(k)));
                    break;
                case adDBTimeStamp:
                    fila.emplace_back(fechaHoraIso(s.texto(k)));
                    break;
                default:
                    fila.emplace_back(s.texto(k));
            }
        }
        f.rows.push_back(std::move(fila));
    }
    return f;
}

}  // namespace

Filas ConexionEmbebida::schema(int schema, const std::vector<QVariant>& restrictions) try {
    comprobarEnlace();
    try {
        if (schema == adSchemaTables) {
            return leer(
                db_.get(),
                QStringLiteral(
                    "SELECT t.TABLE_CATALOG, t.TABLE_SCHEMA, t.TABLE_NAME, "
                    "CASE t.TABLE_TYPE WHEN 'BASE TABLE' THEN 'TABLE' ELSE 'VIEW' END AS tt, "
                    "NULL, NULL, NULL, o.crdate, o.crdate FROM \"INFORMATION_SCHEMA.TABLES\" t "
                    "JOIN qx_objetos o ON o.name = t.TABLE_NAME AND o.xtype IN ('U','V') "
                    "ORDER BY tt, t.TABLE_NAME"),
                {{"TABLE_CATALOG", adVarWChar},
                 {"TABLE_SCHEMA", adVarWChar},
                 {"TABLE_NAME", adVarWChar},
                 {"TABLE_TYPE", adVarWChar},
                 {"TABLE_GUID", adGUID},
                 {"DESCRIPTION", adVarWChar},
                 {"TABLE_PROPID", adInteger},
                 {"DATE_CREATED", adDBTimeStamp},
                 {"DATE_MODIFIED", adDBTimeStamp}},
                restrictions);
        }
        if (schema == adSchemaColumns) {
            // One table's columns are read from that table alone: the catalogue
            // of the whole database is not walked to keep a handful of rows.
            const QString tabla =
                restrictions.size() > 2 && restrictions[2].isValid() && !restrictions[2].isNull()
                    ? restrictions[2].toString()
                    : QString();
            const QString donde =
                tabla.isEmpty() ? QString() : QStringLiteral("WHERE TABLE_NAME = ?1 COLLATE QXCI ");
            return leer(
                db_.get(),
                QStringLiteral(
                    "SELECT TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, NULL, NULL, "
                    "ORDINAL_POSITION, COLUMN_DEFAULT IS NOT NULL, COLUMN_DEFAULT, "
                    "qx_tipo_banderas(DATA_TYPE || coalesce('(' || CHARACTER_MAXIMUM_LENGTH || "
                    "')', '')) + CASE WHEN IS_NULLABLE = 'YES' THEN 96 ELSE 0 END, IS_NULLABLE = "
                    "'YES', "
                    "qx_oledb, NULL, CHARACTER_MAXIMUM_LENGTH, CHARACTER_OCTET_LENGTH, "
                    "NUMERIC_PRECISION, NUMERIC_SCALE, DATETIME_PRECISION, NULL, NULL, "
                    "CHARACTER_SET_NAME, NULL, NULL, COLLATION_NAME "
                    "FROM \"INFORMATION_SCHEMA.COLUMNS\" ") +
                    donde + QStringLiteral("ORDER BY TABLE_NAME, ORDINAL_POSITION"),
                {{"TABLE_CATALOG", adVarWChar},
                 {"TABLE_SCHEMA", adVarWChar},
                 {"TABLE_NAME", adVarWChar},
                 {"COLUMN_NAME", adVarWChar},
                 {"COLUMN_GUID", adGUID},
                 {"COLUMN_PROPID", adInteger},
                 {"ORDINAL_POSITION", adInteger},
                 {"COLUMN_HASDEFAULT", adBoolean},
                 {"COLUMN_DEFAULT", adVarWChar},
                 {"COLUMN_FLAGS", adInteger},
                 {"IS_NULLABLE", adBoolean},
                 {"DATA_TYPE", kSinSignoCorto},
                 {"TYPE_GUID", adGUID},
                 {"CHARACTER_MAXIMUM_LENGTH", adInteger},
                 {"CHARACTER_OCTET_LENGTH", adInteger},
                 {"NUMERIC_PRECISION", kSinSignoCorto},
                 {"NUMERIC_SCALE", adSmallInt},
                 {"DATETIME_PRECISION", adInteger},
                 {"CHARACTER_SET_CATALOG", adVarWChar},
                 {"CHARACTER_SET_SCHEMA", adVarWChar},
                 {"CHARACTER_SET_NAME", adVarWChar},
                 {"COLLATION_CATALOG", adVarWChar},
                 {"COLLATION_SCHEMA", adVarWChar},
                 {"COLLATION_NAME", adVarWChar}},
                restrictions, tabla);
        }
    } catch (const FalloSqlite& f) {
        lanzarDesdeSqlite(*this, f);
    }
    lanzarNativo(
        0, QStringLiteral("Object or provider is not capable of performing requested operation."));
} catch (...) {
    relanzarComoFallo(db_.get(), sesion_.base);
}

}  // namespace ado::embedded
