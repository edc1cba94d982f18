// A table's primary key for a driver's catalogue call (sp_pkeys): drivers find
// the rows they write back by it.
#include "ado/embedded/ConexionEmbebida.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/Sqlite.h"

namespace ado::embedded {

ClavePrimaria ConexionEmbebida::clavePrimaria(const QString& tabla) try {
    comprobarEnlace();
    // A key constraint is a unique index named after it; an identity key is
    // the table's rowid column instead, which has no index.
    static const char* kConsultas[] = {
        "SELECT k.name, i.name FROM qx_objetos t JOIN qx_objetos k ON k.parent_obj = t.id AND "
        "k.xtype = 'PK' JOIN pragma_index_info(k.name) i WHERE t.xtype = 'U' AND t.name = ?1 "
        "COLLATE NOCASE ORDER BY i.seqno",
        "SELECT k.name, c.name FROM qx_objetos t JOIN qx_objetos k ON k.parent_obj = t.id AND "
        "k.xtype = 'PK' JOIN pragma_table_info(t.name) c WHERE c.pk > 0 AND t.xtype = 'U' AND "
        "t.name = ?1 COLLATE NOCASE ORDER BY c.pk",
    };
    ClavePrimaria r;
    for (const char* sql : kConsultas) {
        Sentencia s(db_.get(), QString::fromLatin1(sql));
        s.bind(1, tabla);
        while (s.step()) {
            r.nombre = s.texto(0);
            r.columnas << s.texto(1);
        }
        if (!r.columnas.isEmpty()) {
            break;
        }
    }
    return r;
} catch (...) {
    relanzarComoFallo(db_.get(), sesion_.base);
}

ClavePrimaria clavePrimaria(ConexionProveedor& conexion, const QString& tabla) {
    if (auto* c = dynamic_cast<ConexionEmbebida*>(&conexion)) {
        return c->clavePrimaria(tabla);
    }
    return {};
}

}  // namespace ado::embedded
