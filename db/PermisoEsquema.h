#pragma once

// Whether the login of a connection may change its database's schema, asked
// of the server before the designer or the upgrade changes anything.
#include <QString>

namespace db {

class DB_Dll;

// Empty when the login of `base` is sysadmin of the server or a member of
// db_owner or db_ddladmin in its database; otherwise the message that says so,
// naming `tarea` ("cambiar los campos de las tablas"). A server that cannot
// answer the question (another kind of database) is not stopped here: its
// own statements then fail with its own error.
QString faltaPermisoEsquema(DB_Dll& base, const QString& tarea);

}  // namespace db
