#pragma once

// Triggers as the catalogue keeps them (qx_objetos, type 'TR', the text
// exactly as sent) and as the engine runs them: once per statement, with the
// statement's rows as `inserted` and `deleted`. What a trigger fires on is
// kept in qx_opciones under its id: EVENTOS ("IUD" letters), INSTEAD_OF,
// DESHABILITADO, and ORDEN_I / ORDEN_U / ORDEN_D ('First' or 'Last', from
// sp_settriggerorder). A validation rule made into SQLite row triggers (see
// crearReglaValidacion) has no EVENTOS: SQLite runs it inside the statement.
#include "ado/embedded/Catalogo.h"
#include "ado/embedded/Motor.h"
#include "ado/embedded/Procedimientos.h"

#include <memory>
#include <vector>

namespace ado::embedded {

// "[CREATE [OR ALTER] | ALTER] TRIGGER name ON object [WITH ...] {FOR | AFTER
// | INSTEAD OF} {INSERT, UPDATE, DELETE} [WITH APPEND] [NOT FOR REPLICATION]
// AS": a syntax error is 102; a trigger on the database or the server is
// refused by name.
struct CabeceraDisparador {
    QString nombre;
    QString objeto;
    bool enLugarDe = false;
    QString eventos;  // "I", "U", "D" in any combination
    int cuerpo = 0;   // the first token of the body
};
CabeceraDisparador leerCabecera(const std::vector<Token>& t, int desde, int hasta);

// The body of a trigger of table or view `objeto`, its statements read from
// its text: `inserted` and `deleted` name the temp tables that hold the
// statement's rows, and UPDATE(column) asks qx_actualizada('column').
std::shared_ptr<Lote> cuerpoDisparador(const QString& texto, qint64 objeto);

// A trigger that a statement sets off.
struct DisparadorActivo {
    qint64 id = 0;
    QString nombre;
    QString texto;
    bool enLugarDe = false;
};

// The enabled triggers of `objeto` for `verbo` ('I', 'U', 'D') that the engine
// runs, in SQL Server's order: the First one, the others as they were made,
// the Last one.
std::vector<DisparadorActivo> disparadoresDe(sqlite3* db, qint64 objeto, char verbo);

// A trigger running: which one, on what, and what UPDATE(column) answers
// (by the column's position).
struct Disparo {
    qint64 disparador = 0;
    qint64 objeto = 0;
    char verbo = 0;
    QStringList columnas;
    std::vector<bool> actualizadas;
};

// A table with triggers that a DELETE or UPDATE reaches through a foreign
// key's ON DELETE / ON UPDATE action: what the action does to it ('D' for
// CASCADE on delete, 'U' otherwise), the key's columns it writes, how many
// keys away from the statement's table it is; and, once the statement ran,
// its columns and the rows the action changed.
struct Cascada {
    Objeto objeto;
    char verbo = 'D';
    QStringList columnasClave;
    int nivel = 0;
    QStringList columnas;
    long filas = 0;
};

// The cascades of a `verbo` ('D' or 'U') statement on table `tabla`, nearest
// first; only tables with triggers for their verb are listed, the tables the
// chain passes through are not.
std::vector<Cascada> cascadasDe(sqlite3* db, const QString& tabla, char verbo);

// sp_settriggerorder; false for any other procedure.
bool correrProcedimientoDisparador(Motor& m, const QString& proc,
                                   const std::vector<ArgumentoExec>& args);

}  // namespace ado::embedded
