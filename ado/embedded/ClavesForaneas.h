#pragma once

// FOREIGN KEY constraints: kept in the catalogue (qx_claves_foraneas,
// qx_columnas_foraneas) and enforced by SQLite triggers made from it, row by
// row, so that a violation names its constraint as SQL Server's 547 does.
// SQLite's own foreign keys are not used: they cannot be turned off one by
// one, they name no constraint when they fail, and they cannot be switched
// on or off inside a transaction, where a table rebuild would need them off.
#include "ado/Errores.h"
#include "ado/embedded/Catalogo.h"
#include "ado/embedded/Definiciones.h"

#include <optional>
#include <vector>

namespace ado::embedded::fk {

struct ClaveForanea {
    qint64 id = 0;
    QString nombre;
    qint64 tablaId = 0;
    QString tabla;  // the referencing table
    QStringList columnas;
    qint64 referidaId = 0;
    QString referida;
    QStringList columnasReferidas;
    Accion alBorrar = Accion::NoAction;
    Accion alActualizar = Accion::NoAction;
    bool deshabilitada = false;
};

// Adds the key `nombre` (empty: a generated name) of `tabla` on `columnas`.
// Refuses what SQL Server refuses (1767, 1769, 1770, 1776, 8139, 1785, each
// followed by 1750; 2714 for a name in use); with `comprobar`, the rows already
// there must satisfy it (547 for the ALTER TABLE), else it is recorded as not
// trusted.
void crear(Motor& m, const Objeto& tabla, QString nombre, const QStringList& columnas,
           const Referencia& r, bool comprobar);

// The keys held by table `tabla` or pointing to it, with their state.
std::vector<ClaveForanea> deTabla(sqlite3* db, qint64 tabla);
std::optional<ClaveForanea> leer(sqlite3* db, qint64 id);

// Drops and makes again the triggers of every key of or towards `tabla`, after
// its name, a column's name or a default changed.
void rehacerDisparadores(sqlite3* db, qint64 tabla);
// Makes every key's triggers again (a file whose triggers refused row by row).
void rehacerTodos(sqlite3* db);
// Drops a key's triggers and its rows in the catalogue (not its qx_objetos row).
void borrar(sqlite3* db, qint64 id);
// NOCHECK / CHECK CONSTRAINT. Turning a key on with `comprobar` checks the rows
// (547 for the ALTER TABLE) and trusts it again.
void habilitar(Motor& m, const ClaveForanea& k, bool habilitada, bool comprobar);

// A key of another table that references `tabla` (DROP TABLE's 3726, TRUNCATE's 4712).
std::optional<ClaveForanea> referenciaDeOtra(sqlite3* db, qint64 tabla);
// A key that uses column `columna` of `tabla` on either side.
std::optional<ClaveForanea> queUsaColumna(sqlite3* db, qint64 tabla, const QString& columna);
// After sp_rename of a column: the keys follow it.
void renombrarColumna(sqlite3* db, qint64 tabla, const QString& columna, const QString& nueva);

// SQL Server's 547 for the failure that a key's trigger raised (its message is
// the key's mark), with `verbo` the statement that ran; nothing for any other
// message.
std::optional<Error> errorDeMarca(sqlite3* db, const QString& mensaje, const QString& verbo,
                                  const QString& base);

}  // namespace ado::embedded::fk
