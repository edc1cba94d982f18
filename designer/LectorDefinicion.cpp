#include "designer/LectorDefinicion.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "ado/embedded/Embebido.h"
#include "db/DB_Dll.h"
#include "designer/LecturaCatalogo.h"
#include "designer/TextosCampos.h"

#include <map>

namespace designer {

namespace {

using lectura::recorrer;
using lectura::texto;
using textos::literal;

int entero(ado::Recordset& rs, const char* campo) {
    return rs[QString::fromLatin1(campo)].Value().toInt();
}
bool logico(ado::Recordset& rs, const char* campo) {
    const QVariant v = rs[QString::fromLatin1(campo)].Value();
    return v.toBool() || v.toString().compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0;
}

QString objeto(const QString& tabla) {
    return QStringLiteral("OBJECT_ID('dbo.") + literal(tabla) + QStringLiteral("')");
}

}  // namespace

namespace consultas {

QString columnas(const QString& tabla) {
    return QStringLiteral(
               "SELECT c.name AS columna, t.name AS tipo, c.max_length AS largo, "
               "c.precision AS precision_, c.scale AS escala, c.is_nullable AS nulos, "
               "c.is_identity AS identidad, "
               "CAST(ic.seed_value AS bigint) AS semilla, "
               "CAST(ic.increment_value AS bigint) AS incremento, "
               "dc.name AS nombre_defecto, dc.definition AS defecto, "
               "cc.definition AS calculo, cc.is_persisted AS persistida "
               "FROM sys.columns c "
               "JOIN sys.types t ON t.user_type_id = c.user_type_id "
               "LEFT JOIN sys.identity_columns ic ON ic.object_id = c.object_id "
               "AND ic.column_id = c.column_id "
               "LEFT JOIN sys.default_constraints dc ON dc.parent_object_id = c.object_id "
               "AND dc.parent_column_id = c.column_id "
               "LEFT JOIN sys.computed_columns cc ON cc.object_id = c.object_id "
               "AND cc.column_id = c.column_id "
               "WHERE c.object_id = ") +
           objeto(tabla) + QStringLiteral(" ORDER BY c.column_id");
}

QString indices(const QString& tabla) {
    return QStringLiteral(
               "SELECT i.name AS indice, i.is_primary_key AS primaria, i.is_unique AS unico, "
               "i.type AS tipo, c.name AS columna, ic.is_descending_key AS descendente, "
               "ic.is_included_column AS incluida, i.filter_definition AS filtro "
               "FROM sys.indexes i "
               "JOIN sys.index_columns ic ON ic.object_id = i.object_id "
               "AND ic.index_id = i.index_id "
               "JOIN sys.columns c ON c.object_id = ic.object_id AND c.column_id = ic.column_id "
               "WHERE i.object_id = ") +
           objeto(tabla) +
           // INCLUDE columns come after the keys (their key_ordinal is 0), in the
           // order they were declared.
           QStringLiteral(
               " AND i.name IS NOT NULL "
               "ORDER BY i.index_id, ic.is_included_column, ic.key_ordinal, "
               "ic.index_column_id");
}

namespace {
QString clavesForaneas(const QString& condicion) {
    return QStringLiteral(
               "SELECT f.name AS clave, OBJECT_NAME(f.parent_object_id) AS tabla, "
               "pc.name AS columna, OBJECT_NAME(f.referenced_object_id) AS referida, "
               "rc.name AS columna_referida "
               "FROM sys.foreign_keys f "
               "JOIN sys.foreign_key_columns k ON k.constraint_object_id = f.object_id "
               "JOIN sys.columns pc ON pc.object_id = k.parent_object_id "
               "AND pc.column_id = k.parent_column_id "
               "JOIN sys.columns rc ON rc.object_id = k.referenced_object_id "
               "AND rc.column_id = k.referenced_column_id WHERE ") +
           condicion + QStringLiteral(" ORDER BY f.name, k.constraint_column_id");
}
}  // namespace

QString foraneas(const QString& tabla) {
    return clavesForaneas(QStringLiteral("f.parent_object_id = ") + objeto(tabla));
}

QString referencias(const QString& tabla) {
    // A key of the table on itself goes with the table and is not a reference.
    return clavesForaneas(QStringLiteral("f.referenced_object_id = ") + objeto(tabla) +
                          QStringLiteral(" AND f.parent_object_id <> ") + objeto(tabla));
}

QString checks(const QString& tabla) {
    return QStringLiteral(
               "SELECT name AS nombre, definition AS definicion FROM sys.check_constraints "
               "WHERE parent_object_id = ") +
           objeto(tabla) + QStringLiteral(" ORDER BY name");
}

QString triggers(const QString& tabla) {
    return QStringLiteral(
               "SELECT o.name AS nombre, c.text AS texto FROM sysobjects o "
               "INNER JOIN syscomments c ON c.id = o.id "
               "WHERE o.xtype = 'TR' AND o.parent_obj = ") +
           objeto(tabla) + QStringLiteral(" ORDER BY o.name, c.colid");
}

}  // namespace consultas

QStringList recrearVistaCuentas(db::DB_Dll& base) {
    QStringList sql;
    ado::Recordset rs;
    base.AbrirRecordset(textos::consultaVistaCuentas(), rs);
    if (rs.State() == ado::adStateOpen && !rs.EOF_()) {
        sql << textos::sentenciaQuitarVistaCuentas()
            << textos::sentenciaRecrearVista(
                   rs[QStringLiteral("VIEW_DEFINITION")].Value().toString());
    }
    base.CierraRecordset(rs);
    return sql;
}

DefinicionTabla leerDefinicion(db::DB_Dll& base, const QString& tabla) {
    if (ado::embedded::esServidorLocal(base.gServidor)) {
        return leerDefinicionEmbebida(base, tabla);
    }
    return leerDefinicionSqlServer(base, tabla);
}

DefinicionTabla leerDefinicionSqlServer(db::DB_Dll& base, const QString& tabla) {
    DefinicionTabla t;
    t.nombre = tabla;
    recorrer(base, consultas::columnas(tabla), [&](ado::Recordset& rs) {
        ColumnaTabla c;
        c.nombre = texto(rs, "columna");
        c.tipo = texto(rs, "tipo");
        const int bytes = entero(rs, "largo");
        const QString tipo = c.tipo.toLower();
        if (tipo == QLatin1String("nvarchar") || tipo == QLatin1String("nchar")) {
            c.largo = bytes < 0 ? -1 : bytes / 2;  // two bytes a character
        } else if (tipo.contains(QLatin1String("char")) || tipo.contains(QLatin1String("binary"))) {
            c.largo = bytes;
        }
        c.precision = entero(rs, "precision_");
        c.escala = entero(rs, "escala");
        c.nulos = logico(rs, "nulos");
        c.identidad = logico(rs, "identidad");
        if (c.identidad) {
            c.semilla = rs[QStringLiteral("semilla")].Value().toLongLong();
            c.incremento = rs[QStringLiteral("incremento")].Value().toLongLong();
        }
        c.nombrePorDefecto = texto(rs, "nombre_defecto");
        c.porDefecto = texto(rs, "defecto");
        c.calculo = texto(rs, "calculo");
        c.persistida = logico(rs, "persistida");
        t.columnas.push_back(c);
    });
    if (t.columnas.empty()) {
        return t;
    }
    recorrer(base, consultas::indices(tabla), [&](ado::Recordset& rs) {
        const QString nombre = texto(rs, "indice");
        if (t.indices.empty() || t.indices.back().nombre != nombre) {
            IndiceTabla i;
            i.nombre = nombre;
            i.clavePrimaria = logico(rs, "primaria");
            i.unico = logico(rs, "unico");
            i.agrupado = entero(rs, "tipo") == 1;
            i.filtro = texto(rs, "filtro");
            t.indices.push_back(i);
        }
        if (logico(rs, "incluida")) {
            t.indices.back().incluidas << texto(rs, "columna");
        } else {
            t.indices.back().columnas << texto(rs, "columna");
            t.indices.back().descendente << logico(rs, "descendente");
        }
    });
    recorrer(base, consultas::checks(tabla), [&](ado::Recordset& rs) {
        t.checks.push_back({texto(rs, "nombre"), texto(rs, "definicion")});
    });
    auto leerClaves = [&](const QString& sql, std::vector<ClaveForanea>& destino) {
        recorrer(base, sql, [&](ado::Recordset& rs) {
            const QString nombre = texto(rs, "clave");
            if (destino.empty() || destino.back().nombre != nombre) {
                destino.push_back({nombre, texto(rs, "tabla"), {}, texto(rs, "referida"), {}});
            }
            destino.back().columnas << texto(rs, "columna");
            destino.back().columnasReferidas << texto(rs, "columna_referida");
        });
    };
    leerClaves(consultas::foraneas(tabla), t.foraneas);
    leerClaves(consultas::referencias(tabla), t.referencias);
    lectura::leerTriggers(base, consultas::triggers(tabla), t);
    return t;
}

}  // namespace designer
