#pragma once

// What both table-definition readers (SQL Server's catalogue and the embedded
// engine's) share: walking a catalogue query's rows, reading a column as text,
// and gathering a table's triggers.
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "db/DB_Dll.h"
#include "designer/Reconstruccion.h"

namespace designer::lectura {

inline QString texto(ado::Recordset& rs, const char* campo) {
    return rs[QString::fromLatin1(campo)].Value().toString();
}

// Catalogue reads go straight to the connection: a failure is the caller's to
// report, and must not retry or re-connect half-way through a definition.
template <typename Fila>
void recorrer(db::DB_Dll& base, const QString& sql, Fila fila) {
    auto rs = base.gCnn->Execute(sql);
    if (!rs || rs->State() != ado::adStateOpen) {
        return;
    }
    while (!rs->EOF_()) {
        fila(*rs);
        rs->MoveNext();
    }
}

// The triggers of `sql`'s rows ("nombre", "texto"); a long trigger is stored in
// several pieces, in order.
inline void leerTriggers(db::DB_Dll& base, const QString& sql, DefinicionTabla& t) {
    recorrer(base, sql, [&](ado::Recordset& rs) {
        const QString nombre = texto(rs, "nombre");
        if (t.nombresTriggers.isEmpty() || t.nombresTriggers.last() != nombre) {
            t.nombresTriggers << nombre;
            t.triggers << QString();
        }
        t.triggers.last() += texto(rs, "texto");
    });
}

}  // namespace designer::lectura
