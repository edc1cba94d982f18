#pragma once

// Computed columns ("c AS expression [PERSISTED]"). Each is SQLite's generated
// column (VIRTUAL, or STORED when persisted) over the translated expression,
// declared with the type SQL Server gives the expression; the catalogue keeps
// the expression in SQL Server's form ("([Precio]*(2))") in qx_opciones
// ("CALCULADA:<column>", `objeto` the table), from which sys.computed_columns
// shows it and a rebuild makes the column again.
#include "ado/embedded/Catalogo.h"
#include "ado/embedded/Definiciones.h"

namespace ado::embedded {

// The computed columns of `cols` (the whole table, the others as they are or
// will be) get their expression's type; 207 for a column the table lacks, 1759
// for another computed column, 4936 / not supported for a nondeterministic one.
void tiparCalculadas(Motor& m, const QString& tabla, std::vector<DefColumna>& cols);
// ALTER TABLE ... ADD of a computed column.
void agregarCalculada(Motor& m, const Objeto& tabla, DefColumna c);
void registrarCalculadas(sqlite3* db, qint64 tabla, const std::vector<DefColumna>& cols);
void olvidarCalculada(sqlite3* db, qint64 tabla, const QString& columna);
// A rename of a column follows into the computed columns' expressions and the
// table's CHECK constraints, whose texts a rebuild makes the table from again.
void renombrarEnCalculadas(sqlite3* db, qint64 tabla, const QString& vieja, const QString& nueva);
void renombrarEnRestricciones(sqlite3* db, qint64 tabla, const QString& vieja,
                              const QString& nueva);
// The table's CHECK constraint whose text names `columna`, or empty.
QString restriccionQueUsa(sqlite3* db, qint64 tabla, const QString& columna);
// Whether a stored expression names `columna`, and the expression with every
// such name written as [nueva].
bool nombraColumna(const QString& expresion, const QString& columna);
QString conColumnaRenombrada(const QString& expresion, const QString& vieja, const QString& nueva);
// The computed column whose expression names `columna`, or empty.
QString calculadaQueUsa(sqlite3* db, qint64 tabla, const QString& columna);
// A computed column's expression written for SQLite's generated column: the
// conversions and date functions that read the session's settings for texts
// are called through their deterministic twins ("qx_convert_c").
QString expresionCalculada(const QString& tsql);
// SQL Server's text of an expression: names in brackets, numbers in
// parentheses, no blanks around operators, the whole in parentheses.
QString textoCalculado(const QString& expresion);

}  // namespace ado::embedded
