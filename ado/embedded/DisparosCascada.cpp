// The triggers that a foreign key's cascade sets off. SQL Server runs every
// cascading action of a DELETE or UPDATE first; then the AFTER triggers of
// each table the actions changed, farthest from the statement's table first,
// and the statement's own table's triggers last.
#include "ado/embedded/Disparadores.h"

namespace ado::embedded {

std::vector<Cascada> cascadasDe(sqlite3* db, const QString& tabla, char verbo) {
    // A second cascading path to one table is refused when the key is made
    // (1785), so each table is reached once; the level bound only guards
    // against a catalogue changed by hand.
    Sentencia s(db, QStringLiteral(
                        "WITH RECURSIVE c(tabla, verbo, clave, nivel) AS ("
                        " SELECT id, ?2, 0, 0 FROM qx_objetos WHERE name = ?1 AND xtype = 'U'"
                        " UNION ALL"
                        " SELECT f.parent_obj, CASE WHEN c.verbo = 'D' AND k.al_borrar = 1 THEN 'D'"
                        " ELSE 'U' END, k.id, c.nivel + 1 FROM c"
                        " JOIN qx_claves_foraneas k ON k.referida = c.tabla"
                        " JOIN qx_objetos f ON f.id = k.id"
                        " WHERE c.nivel < 32 AND f.parent_obj <> c.tabla AND"
                        " ((c.verbo = 'D' AND k.al_borrar <> 0) OR"
                        "  (c.verbo = 'U' AND k.al_actualizar <> 0)))"
                        " SELECT c.tabla, o.name, c.verbo, c.clave, c.nivel,"
                        " (SELECT group_concat(columna, char(1)) FROM"
                        "  (SELECT columna FROM qx_columnas_foraneas WHERE clave = c.clave"
                        "   ORDER BY orden))"
                        " FROM c JOIN qx_objetos o ON o.id = c.tabla"
                        " WHERE c.nivel > 0 AND EXISTS (SELECT 1 FROM qx_objetos d"
                        "  JOIN qx_opciones e ON e.objeto = d.id AND e.opcion = 'EVENTOS'"
                        "  WHERE d.parent_obj = c.tabla AND d.xtype = 'TR'"
                        "  AND instr(e.valor, c.verbo) > 0)"
                        " ORDER BY c.nivel"));
    s.bind(1, tabla);
    s.bind(2, QString(QLatin1Char(verbo)));
    std::vector<Cascada> out;
    while (s.step()) {
        Cascada c;
        c.objeto = Objeto{s.entero(0), s.texto(1), QStringLiteral("U"), 0};
        c.verbo = s.texto(2).at(0).toLatin1();
        c.nivel = static_cast<int>(s.entero(4));
        c.columnasClave = s.texto(5).split(QChar(1), Qt::SkipEmptyParts);
        out.push_back(std::move(c));
    }
    return out;
}

}  // namespace ado::embedded
