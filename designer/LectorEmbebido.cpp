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
    // The engine's own catalogue tables: identity flags and default names.
    recorrer(base,
             QStringLiteral("SELECT columna FROM qx_columnas WHERE identidad <> 0 AND tabla = '") +
                 literal(t.nombre) + QStringLiteral("'"),
             [&](ado::Recordset& rs) {
                 if (ColumnaTabla* c = t.columna(campo(rs, "columna"))) {
                     c->identidad = true;
                 }
             });
    recorrer(base,
             QStringLiteral("SELECT name, columna FROM qx_objetos WHERE xtype = 'D' AND "
                            "parent_obj = ") +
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

// Keys of the table (`condicion` over o, the key, and k, its references).
void leerForaneas(db::DB_Dll& base, const QString& condicion, std::vector<ClaveForanea>& destino) {
    recorrer(base,
             QStringLiteral("SELECT o.name AS clave, t.name AS tabla, c.columna AS columna, r.name "
                            "AS referida, c.referida AS columna_referida FROM qx_claves_foraneas "
                            "k JOIN qx_objetos o ON o.id = k.id JOIN qx_objetos t ON t.id = "
                            "o.parent_obj JOIN qx_objetos r ON r.id = k.referida JOIN "
                            "qx_columnas_foraneas c ON c.clave = k.id WHERE ") +
                 condicion + QStringLiteral(" ORDER BY o.name, c.orden"),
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
        QStringLiteral("SELECT name, texto FROM qx_objetos WHERE xtype = 'C' AND parent_obj = ") +
            idTabla(tabla) + QStringLiteral(" ORDER BY name"),
        [&](ado::Recordset& rs) {
            t.checks.push_back({campo(rs, "name"), campo(rs, "texto")});
        });
    leerForaneas(base, QStringLiteral("o.parent_obj = ") + idTabla(tabla), t.foraneas);
    // A key of the table on itself goes with the table and is not a reference.
    leerForaneas(base,
                 QStringLiteral("k.referida = ") + idTabla(tabla) +
                     QStringLiteral(" AND o.parent_obj <> k.referida"),
                 t.referencias);
    lectura::leerTriggers(base, consultas::triggers(tabla), t);
    return t;
}

}  // namespace designer
