// A table's definition on the embedded engine, which keeps SQL Server's
// catalogue for columns, defaults, keys, foreign keys and triggers and leaves
// the indexes to its storage (read through its index lists, where a plain
// index carries its table's id before its name).
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "ado/embedded/Embebido.h"
#include "db/DB_Dll.h"
#include "designer/LectorDefinicion.h"
#include "designer/LecturaCatalogo.h"
#include "designer/TextosCampos.h"

namespace designer {

namespace {

using lectura::recorrer;
using textos::literal;
constexpr auto campo = lectura::texto;

QString idTabla(const QString& tabla) {
    return QStringLiteral("OBJECT_ID('") + literal(tabla) + QStringLiteral("')");
}

void leerColumnas(db::DB_Dll& base, DefinicionTabla& t) {
    recorrer(
        base,
        QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, "
                       "NUMERIC_PRECISION, NUMERIC_SCALE, IS_NULLABLE, COLUMN_DEFAULT FROM "
                       "INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = '") +
            literal(t.nombre) + QStringLiteral("' ORDER BY ORDINAL_POSITION"),
        [&](ado::Recordset& rs) {
            ColumnaTabla c;
            c.nombre = campo(rs, "COLUMN_NAME");
            c.tipo = campo(rs, "DATA_TYPE");
            const QString tipo = c.tipo.toLower();
            if (tipo.contains(QLatin1String("char")) || tipo.contains(QLatin1String("binary"))) {
                c.largo = rs[QStringLiteral("CHARACTER_MAXIMUM_LENGTH")].Value().toInt();
            }
            if (tipo == QLatin1String("decimal") || tipo == QLatin1String("numeric")) {
                c.precision = rs[QStringLiteral("NUMERIC_PRECISION")].Value().toInt();
                c.escala = rs[QStringLiteral("NUMERIC_SCALE")].Value().toInt();
            }
            c.nulos =
                campo(rs, "IS_NULLABLE").compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0;
            c.porDefecto = campo(rs, "COLUMN_DEFAULT");
            t.columnas.push_back(c);
        });
    // Computed columns, identity flags and default names, which INFORMATION_SCHEMA leaves out.
    recorrer(base,
             QStringLiteral("SELECT name, definition, is_persisted FROM sys.computed_columns "
                            "WHERE object_id = ") +
                 idTabla(t.nombre),
             [&](ado::Recordset& rs) {
                 if (ColumnaTabla* c = t.columna(campo(rs, "name"))) {
                     c->calculo = campo(rs, "definition");
                     c->persistida = rs[QStringLiteral("is_persisted")].Value().toInt() != 0;
                 }
             });
    recorrer(base,
             QStringLiteral("SELECT name FROM sys.columns WHERE is_identity = 1 AND object_id = ") +
                 idTabla(t.nombre),
             [&](ado::Recordset& rs) {
                 if (ColumnaTabla* c = t.columna(campo(rs, "name"))) {
                     c->identidad = true;
                 }
             });
    recorrer(base,
             QStringLiteral("SELECT d.name AS name, c.name AS columna FROM sys.default_constraints "
                            "d JOIN sys.columns c ON c.object_id = d.parent_object_id AND "
                            "c.column_id = d.parent_column_id WHERE d.parent_object_id = ") +
                 idTabla(t.nombre),
             [&](ado::Recordset& rs) {
                 if (ColumnaTabla* c = t.columna(campo(rs, "columna"))) {
                     c->nombrePorDefecto = campo(rs, "name");
                 }
             });
}

void leerIndices(db::DB_Dll& base, DefinicionTabla& t) {
    QStringList primarias;
    recorrer(base,
             QStringLiteral("SELECT name FROM sysobjects WHERE xtype = 'PK' AND parent_obj = ") +
                 idTabla(t.nombre),
             [&](ado::Recordset& rs) { primarias << campo(rs, "name"); });
    std::vector<IndiceTabla> indices;
    QStringList guardados;  // each index's name in the storage
    recorrer(base,
             QStringLiteral("SELECT * FROM pragma_index_list('") + literal(t.nombre) +
                 QStringLiteral("')"),
             [&](ado::Recordset& rs) {
                 if (campo(rs, "origin") != QLatin1String("c")) {
                     return;  // the storage's own, not one the table was given
                 }
                 IndiceTabla i;
                 guardados << campo(rs, "name");
                 i.nombre = ado::embedded::nombreIndice(guardados.last());
                 i.clavePrimaria = primarias.contains(i.nombre, Qt::CaseInsensitive);
                 i.unico = !i.clavePrimaria && rs[QStringLiteral("unique")].Value().toInt() != 0;
                 indices.push_back(i);
             });
    for (std::size_t k = 0; k < indices.size(); ++k) {
        IndiceTabla& i = indices[k];
        recorrer(base,
                 QStringLiteral("SELECT * FROM pragma_index_xinfo('") +
                     literal(guardados[static_cast<int>(k)]) +
                     QStringLiteral("') WHERE key = 1 ORDER BY seqno"),
                 [&](ado::Recordset& rs) {
                     i.columnas << campo(rs, "name");
                     i.descendente << (rs[QStringLiteral("desc")].Value().toInt() != 0);
                 });
    }
    // Oldest first, as they were created (the storage lists the newest first).
    t.indices.assign(indices.rbegin(), indices.rend());
}

// Keys of the table (`condicion` over f, sys.foreign_keys).
void leerForaneas(db::DB_Dll& base, const QString& condicion, std::vector<ClaveForanea>& destino) {
    recorrer(base,
             QStringLiteral(
                 "SELECT f.name AS clave, (SELECT o.name FROM sys.objects o WHERE o.object_id = "
                 "f.parent_object_id) AS tabla, (SELECT c.name FROM sys.columns c WHERE "
                 "c.object_id = k.parent_object_id AND c.column_id = k.parent_column_id) AS "
                 "columna, (SELECT o.name FROM sys.objects o WHERE o.object_id = "
                 "f.referenced_object_id) AS referida, (SELECT c.name FROM sys.columns c WHERE "
                 "c.object_id = k.referenced_object_id AND c.column_id = k.referenced_column_id) "
                 "AS columna_referida FROM sys.foreign_keys f JOIN sys.foreign_key_columns k ON "
                 "k.constraint_object_id = f.object_id WHERE ") +
                 condicion + QStringLiteral(" ORDER BY f.name, k.constraint_column_id"),
             [&](ado::Recordset& rs) {
                 const QString nombre = campo(rs, "clave");
                 if (destino.empty() || destino.back().nombre != nombre) {
                     destino.push_back({nombre, campo(rs, "tabla"), {}, campo(rs, "referida"), {}});
                 }
                 destino.back().columnas << campo(rs, "columna");
                 destino.back().columnasReferidas << campo(rs, "columna_referida");
             });
}

}  // namespace

DefinicionTabla leerDefinicionEmbebida(db::DB_Dll& base, const QString& tabla) {
    DefinicionTabla t;
    t.nombre = tabla;
    leerColumnas(base, t);
    if (t.columnas.empty()) {
        return t;
    }
    leerIndices(base, t);
    recorrer(
        base,
        QStringLiteral("SELECT name, definition FROM sys.check_constraints WHERE "
                       "parent_object_id = ") +
            idTabla(tabla) + QStringLiteral(" ORDER BY name"),
        [&](ado::Recordset& rs) {
            t.checks.push_back({campo(rs, "name"), campo(rs, "definition")});
        });
    leerForaneas(base, QStringLiteral("f.parent_object_id = ") + idTabla(tabla), t.foraneas);
    // A key of the table on itself goes with the table and is not a reference.
    leerForaneas(base,
                 QStringLiteral("f.referenced_object_id = ") + idTabla(tabla) +
                     QStringLiteral(" AND f.parent_object_id <> f.referenced_object_id"),
                 t.referencias);
    lectura::leerTriggers(base, consultas::triggers(tabla), t);
    return t;
}

}  // namespace designer
