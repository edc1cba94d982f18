#pragma once

// Alias types: sp_addtype / CREATE TYPE ... FROM give a name to a system type
// with its length and a nullability; columns and variables declared with the
// name take the base type. They live in the database's qx_tipos table (made
// with the first one) and show in sys.types and systypes (is_user_defined 1,
// user_type_id from 257).
#include "ado/embedded/Motor.h"
#include "ado/embedded/Procedimientos.h"

#include <optional>

namespace ado::embedded {

struct TipoAlias {
    QString base;  // "nvarchar(20)"
    bool noNulo = false;
};

// The alias `nombre` of the database the running statement works on.
std::optional<TipoAlias> buscarTipoAlias(const QString& nombre);

// Makes `db` the database whose aliases buscarTipoAlias reads while it lives.
class AmbitoTipos {
  public:
    explicit AmbitoTipos(sqlite3* db);
    ~AmbitoTipos();
    AmbitoTipos(const AmbitoTipos&) = delete;
    AmbitoTipos& operator=(const AmbitoTipos&) = delete;

  private:
    sqlite3* anterior_;
};

// CREATE TYPE name FROM base [NULL | NOT NULL]; DROP TYPE [IF EXISTS] name.
void crearTipoAlias(Motor& m, const Lote& l, const Nodo& n);
void borrarTipoAliasSql(Motor& m, const Lote& l, const Nodo& n, int i);

// sp_addtype and sp_droptype; false for another procedure.
bool correrProcedimientoTipo(Motor& m, const QString& proc, const std::vector<ArgumentoExec>& args);

}  // namespace ado::embedded
