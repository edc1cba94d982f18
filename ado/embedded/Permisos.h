#pragma once

// What a login's statements may touch, enforced by SQLite's authorizer on
// every statement compiled from a client's text: the engine's own tables
// (the catalogue and, in master, the logins) are out of reach of any login;
// only the catalogue views read them. The engine's own statements are compiled
// with the check off.
#include "ado/embedded/Principales.h"
#include "ado/embedded/Sqlite.h"

#include <QSet>
#include <QString>

namespace ado::embedded {

class Guardia {
  public:
    // Installs the check on `db` (once per opened file) for `sesion`'s login.
    void instalar(sqlite3* db, const Sesion* sesion);
    // Compiles a statement made from a client's text; a table it may not touch
    // is SQL Server's 208, as for an object the login cannot see. Other
    // failures are thrown as FalloSqlite.
    Sentencia preparar(sqlite3* db, const QString& sql);
    // How many statements compiled on the file so far make or drop a trigger
    // or drop or rename a table (which takes its triggers along), whoever sent
    // them: what is known of the file's triggers is stale once it moves.
    quint64 cambiosDeDisparadores() const { return cambiosDeDisparadores_; }

    // While a procedure's or function's body runs, the objects its statements
    // name need no permission of their own: every object is dbo's, so the
    // ownership chain holds. Dynamic SQL (EXEC('...'), sp_executesql) breaks
    // it, as SQL Server's does: its statements are checked again.
    class Cadena {
      public:
        Cadena(Guardia& g, bool encadenado) : g_(g), antes_(g.encadenado_) {
            g.encadenado_ = encadenado;
        }
        ~Cadena() { g_.encadenado_ = antes_; }
        Cadena(const Cadena&) = delete;
        Cadena& operator=(const Cadena&) = delete;

      private:
        Guardia& g_;
        bool antes_;
    };

  private:
    static int autorizar(void* yo, int accion, const char* a, const char* b, const char* base,
                         const char* contexto);
    int decidir(int accion, const char* tabla, const char* columna, const char* contexto);

    bool permisoDeObjeto(int accion, const char* tabla, const char* columna,
                         const char* contexto);
    bool nombradaEnTexto(const QString& tabla) const;
    bool funcionPermitida(const QString& funcion);

    const Sesion* sesion_ = nullptr;
    std::optional<Politica> politica_;  // the restricted user's, for the statement compiling
    QSet<QString> leidasEnVista_;       // tables read inside a view or trigger in it
    QString permisoNegado_;
    bool vigilando_ = false;
    QString negado_;  // the first table refused while compiling
    QSet<QString> leidasPorCatalogo_;  // engine tables read by catalogue views in it
    QString texto_;                    // the statement compiling
    bool encadenado_ = false;          // compiling a module's own statement
    quint64 cambiosDeDisparadores_ = 0;
};

// Whether `nombre` is one of the engine's own tables or views (qx_objetos,
// qx_logins...), which no client statement names.
bool tablaDelMotor(const char* nombre);

}  // namespace ado::embedded
