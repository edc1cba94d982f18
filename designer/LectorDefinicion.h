#pragma once

#include "designer/Reconstruccion.h"

namespace db {
class DB_Dll;
}

namespace designer {

// Reads a table's real definition from the database of `base`: its columns in
// order (type, size, nullability, default and its constraint's name, identity),
// primary key and indexes, the foreign keys it holds and those that point at
// it, and the stored text of its triggers. An unknown table gives a definition
// without columns. Throws platform::RunError when the catalogue cannot be read.
DefinicionTabla leerDefinicion(db::DB_Dll& base, const QString& tabla);

// The two readers it chooses between: SQL Server's catalogue views, and the
// embedded engine's catalogue (a local server).
DefinicionTabla leerDefinicionSqlServer(db::DB_Dll& base, const QString& tabla);
DefinicionTabla leerDefinicionEmbebida(db::DB_Dll& base, const QString& tabla);

// The statements that re-create the restricted view SS_MA_CUENTAS from its
// stored definition (dropped, then created again, so that it lists the table's
// columns as they are now); none when the view does not exist.
QStringList recrearVistaCuentas(db::DB_Dll& base);

// The catalogue queries, one per kind, for tests and for showing them.
namespace consultas {
QString columnas(const QString& tabla);
QString indices(const QString& tabla);
QString foraneas(const QString& tabla);
QString referencias(const QString& tabla);
QString checks(const QString& tabla);
QString triggers(const QString& tabla);
}  // namespace consultas

}  // namespace designer
