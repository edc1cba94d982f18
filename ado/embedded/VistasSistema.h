#pragma once

// SQL Server's catalogue views (sys.objects, sys.columns, sys.indexes...), its
// compatibility views (sysobjects, syscolumns...) and the INFORMATION_SCHEMA
// views, as SQLite views over the engine's catalogue tables and SQLite's own
// pragmas. SQLite holds them under their dotted names ("sys.objects").
#include <sqlite3.h>

#include <QString>
#include <QStringList>

namespace ado::embedded {

// Drops the views an earlier version made and creates the current ones.
void crearVistasSistema(sqlite3* db);
// The table of alias types (qx_tipos) and the type views that list it, made when
// a database that predates them gets its first alias type.
void crearTablaTiposUsuario(sqlite3* db);

// The catalogue view a two-part name stands for ("sys", "Objects" gives
// "sys.objects"); empty when the engine has none of that name.
QString vistaSistema(const QString& esquema, const QString& nombre);

// The views of principals and permissions (VistasPrincipales.cpp):
// sys.database_principals, sys.database_role_members, sys.database_permissions,
// sys.server_principals, sys.sql_logins, sys.server_role_members. They are
// made with the tables they read (adoptarPrincipales).
void crearVistasPrincipales(sqlite3* db);
bool hayVistasPrincipales(sqlite3* db);
// The stored name of one of them ("sys.sql_logins"), empty for none.
QString vistaPrincipales(const QString& completo);

// The subquery fn_listextendedproperty stands for, given its seven arguments
// as SQLite expressions (NULL for DEFAULT): objtype, objname, name, value.
QString listaPropiedades(const QStringList& args);

}  // namespace ado::embedded
