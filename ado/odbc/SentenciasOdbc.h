#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// The statements the provider composes itself (writing a recordset's rows back),
// and the reading of a SELECT that tells which table its rows come from.
namespace ado::odbc {

enum class Dialecto { SqlServer, Sqlite, Access, Oracle, Otro };

// From the driver's SQL_DBMS_NAME.
Dialecto dialectoDe(const QString& dbms);

// A table or column name ready for a statement: each part of "owner.table" in
// the server's quotes ([x] or "x"), quotes inside doubled. Brackets or quotes
// already around a part are taken off first.
QString nombreCitado(const QString& nombre, Dialecto d);

// The parts of "owner.table" without their quotes: "[dbo].[Mi Tabla]" gives dbo, Mi Tabla.
QStringList partesSinCitas(const QString& nombre);

// The table of a one-table SELECT ("SELECT TOP 1 * FROM dbo.T with(nolock) WHERE ..."),
// as written in the statement; empty for joins, unions, aggregates, functions in
// the column list, or anything else whose rows cannot be written back.
QString tablaUnica(const QString& sql);

// INSERT INTO t (c1, c2) VALUES (?, ?)
QString sentenciaInsert(const QString& tabla, const QStringList& columnas, Dialecto d);

// A locator column and whether its value is null (compared with IS NULL).
using ClaveFila = std::pair<QString, bool>;

// UPDATE t SET c1 = ?, c2 = ? WHERE k1 = ? AND k2 IS NULL. `unaFila` limits the
// update to one row where the server can (a locator made of every column may
// match duplicate rows).
QString sentenciaUpdate(const QString& tabla, const QStringList& columnas,
                        const std::vector<ClaveFila>& claves, Dialecto d, bool unaFila);

// SELECT c1, c2 FROM t WHERE k1 = ? AND k2 IS NULL: one row read back by its locator.
QString sentenciaLeerFila(const QString& tabla, const QStringList& columnas,
                          const std::vector<ClaveFila>& claves, Dialecto d);

}  // namespace ado::odbc
