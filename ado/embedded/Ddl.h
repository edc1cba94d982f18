#pragma once

// What the schema-change handlers share: SQL Server's errors for names in use or
// missing, keys as unique indexes, defaults recorded in the catalogue.
#include "ado/embedded/Catalogo.h"
#include "ado/embedded/Definiciones.h"

namespace ado::embedded {

// Indexes, views and validation triggers (DdlObjetos.cpp).
void crearIndice(Motor& m, const Lote& l, const Nodo& n);
void crearVista(Motor& m, const Lote& l, const Nodo& n);
void borrarVista(Motor& m, const QString& nombre);
// A validation rule (IF <condition over inserted> RAISERROR ... [ROLLBACK]) made
// into SQLite row triggers; false, with nothing changed, for any other trigger.
// `registrar`: a new trigger's catalogue row, else one being turned on again.
bool crearReglaValidacion(Motor& m, const Lote& l, const Nodo& n, bool registrar);
// CREATE / ALTER / DROP TRIGGER, DISABLE / ENABLE TRIGGER (Disparadores.cpp).
void crearDisparador(Motor& m, const Lote& l, const Nodo& n);
void alterarDisparador(Motor& m, const Lote& l, const Nodo& n);
void borrarDisparador(Motor& m, const QString& nombre);
void habilitarDisparadores(Motor& m, const Lote& l, const Nodo& n);
void borrarIndice(Motor& m, const QString& tabla, const QString& indice);
// CREATE / ALTER / DROP LOGIN and ALTER SERVER ROLE (Logins.cpp): sysadmin
// only, but for a login's own password and language.
void crearLoginSql(Motor& m, const Lote& l, const Nodo& n);
void alterarLoginSql(Motor& m, const Lote& l, const Nodo& n);
void borrarLoginSql(Motor& m, const Lote& l, const Nodo& n);
void alterarRolServidorSql(Motor& m, const Lote& l, const Nodo& n);

}  // namespace ado::embedded

namespace ado::embedded::ddl {

bool esDboNombre(const Token& t);
[[noreturn]] void yaExiste(const QString& nombre);
void exigirNombreLibre(Motor& m, const QString& nombre);
// A name SQLite holds outside the catalogue (a table, or the update twin of a
// validation trigger), without reading the whole schema.
bool nombreEnSqlite(sqlite3* db, const QString& nombre);
// SQLite refused a CREATE because the name is taken (by a view or an index).
bool nombreEnUso(const FalloSqlite& f);
// The table `nombre`; throws 4902 (or `nativo`) when there is none.
Objeto tablaExistente(Motor& m, const QString& nombre, long nativo = 4902);
// CREATE [UNIQUE] INDEX `nombre` ON `tabla` (`columnas`, quoted and ordered as
// written), partial when `filtro` (SQLite's condition) is given. A duplicate key
// among the rows of a unique one throws 1505; other
// failures throw FalloSqlite.
void crearIndiceSqlite(sqlite3* db, const QString& tabla, const QString& nombre,
                       const QStringList& columnas, bool unico, const QString& filtro = {});
// A PRIMARY KEY or UNIQUE constraint, kept as a unique index named after it.
void crearClave(Motor& m, const Objeto& tabla, const QString& clase, QString nombre,
                const QStringList& cols);
void registrarDefecto(Motor& m, const Objeto& tabla, const DefColumna& c);
// ALTER TABLE ... ADD CHECK: the table is rebuilt with it; WITH NOCHECK
// (`comprobar` false) leaves the rows already there unchecked and the
// constraint not trusted.
void agregarCheck(Motor& m, const Objeto& tabla, QString nombre, const QString& texto,
                  const QString& columna, bool comprobar);
// ALTER TABLE ... [WITH CHECK | WITH NOCHECK] CHECK | NOCHECK CONSTRAINT over
// `nombres` (a name, or ALL): CHECK and FOREIGN KEY constraints.
void cambiarComprobacion(Motor& m, const Objeto& tabla, const QStringList& nombres, bool habilitar,
                         bool comprobar);

// The suffix of the SQLite trigger that checks updates for a T-SQL trigger.
inline const QString kSufijoUpdate = QStringLiteral("$upd");
// Re-creates a SQLite object under a new name; its SQL begins with `prefijo` and
// the quoted old name.
void renombrarSqlite(sqlite3* db, const QString& viejo, const QString& nuevo, const char* tipo,
                     const QString& prefijo);
// A SQLite object of type `tipo` ("index", "view", "trigger") whose name matches
// `nombre` without regard to case: its name as stored and its SQL.
struct ObjetoSqlite {
    QString nombre;
    QString sql;
};
std::optional<ObjetoSqlite> objetoSqlite(sqlite3* db, const QString& nombre, const char* tipo);
// The index called `indice` of table `tabla` (id `idTabla`): a plain one under
// its derived name, or a key's (or one made before names were scoped by table)
// under its own.
std::optional<ObjetoSqlite> indiceDeTabla(sqlite3* db, const QString& tabla, qint64 idTabla,
                                          const QString& indice);
// The first index of any table that SQL Server would call `indice`: its name in
// SQLite and its table.
struct IndiceHallado {
    QString guardado;
    QString tabla;
};
std::optional<IndiceHallado> indiceDeAlgunaTabla(sqlite3* db, const QString& indice);

}  // namespace ado::embedded::ddl
