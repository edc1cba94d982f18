#pragma once

// The types SQL Server gives the columns of a SELECT's result that are
// expressions (arithmetic, CASE, CAST, aggregates, functions, literals),
// worked out once, when the statement is prepared, by the typed pass over the
// statement's tree (tsql/TsqlTipos.h) with the names resolved against the
// statement's tables and the session's variables.
#include "ado/embedded/Analizador.h"
#include "ado/embedded/Sqlite.h"
#include "ado/embedded/Tipos.h"

#include <functional>
#include <map>

namespace ado::embedded {

struct Lote;

// The declared type of a variable in scope (unknown when none).
using TipoDeVariable = std::function<TipoSql(const QString& variable)>;

// Statement `n` of `lote`, a SELECT: its result columns' types by position, as
// "decimal(38,2)", "varchar(3)", "money"... for those the pass can tell; the
// others are left out (their values' types stand, as before).
// A column is given the type of what it names (the same as its declaration),
// and a UNION's column the common type of its operands'. `declaradas` says
// that SQLite declares a type for every column of the prepared statement:
// then only a UNION needs the pass, and nothing else is parsed again.
std::map<int, QString> tiposDelResultado(sqlite3* db, const Lote& lote, const Nodo& n,
                                         const TipoDeVariable& variable, bool declaradas);

// The type SQL Server gives `expresion` (T-SQL) over the columns of table
// `tabla` ("decimal(12,2)", "varchar(8)"), empty when the pass cannot tell: a
// computed column's type.
QString tipoDeExpresion(sqlite3* db, const QString& tabla, const QString& expresion);

// Whether column `columna` of `filas` holds only values of `tipo`, as a check
// on the pass: where the engine computed something else, the values' own types
// stand rather than a type that would change them.
bool valoresCaben(const TipoSql& tipo, const std::vector<std::vector<QVariant>>& filas,
                  std::size_t columna);

struct FilasCrudas;

// SET TEXTSIZE: each text, ntext, image and (max) value of `filas` cut to
// `bytes` (half as many characters of a Unicode one); 0 leaves them whole.
void recortarTextosLargos(FilasCrudas& filas, int bytes);

}  // namespace ado::embedded
