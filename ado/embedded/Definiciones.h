#pragma once

// Column and constraint definitions read from CREATE TABLE / ALTER TABLE, and
// how they are written for SQLite.
#include "ado/embedded/Lexico.h"
#include "ado/embedded/Motor.h"
#include "ado/embedded/Tipos.h"

#include <QStringList>
#include <optional>
#include <vector>

namespace ado::embedded {

// SQL Server's referential actions, numbered as sys.foreign_keys numbers them.
enum class Accion { NoAction = 0, Cascade = 1, SetNull = 2, SetDefault = 3 };

// "REFERENCES tabla [(columnas)] [ON DELETE ...] [ON UPDATE ...]" as written.
struct Referencia {
    QString tabla;
    QStringList columnas;  // empty: the referenced table's primary key
    Accion alBorrar = Accion::NoAction;
    Accion alActualizar = Accion::NoAction;
};

struct DefColumna {
    QString nombre;
    TipoSql tipo;
    bool identidad = false;
    qint64 semilla = 1;  // IDENTITY(seed, increment): the first number given
    bool noNulo = false;
    bool nulidadDada = false;
    QString defectoTsql;    // as sent, for the catalogue text
    QString defectoSqlite;  // translated expression
    QString nombreDefecto;
    bool conValores = false;  // DEFAULT ... WITH VALUES: the old rows take it too
    bool pk = false;
    bool unico = false;
    QString nombreClave;  // of an inline PRIMARY KEY / UNIQUE
    QString checkTsql;
    QString nombreCheck;
    std::optional<Referencia> referencia;  // an inline REFERENCES
    QString nombreReferencia;
    // A computed column ("c AS expression [PERSISTED]"): its expression as
    // written; its type is the expression's (ColumnasCalculadas.h).
    QString calculoTsql;
    bool persistida = false;
};

struct Restriccion {
    QString clase;  // "PK", "UQ", "C", "D", "F"
    QString nombre;
    QStringList columnas;
    QString textoTsql;       // CHECK expression or DEFAULT expression
    QString columnaDefecto;  // DEFAULT ... FOR col
    Referencia referencia;   // FOREIGN KEY (columnas) REFERENCES ...
};

// Reads one column definition at `i`, up to `b` (exclusive); advances `i`.
DefColumna leerColumna(const Lote& l, int& i, int b);
// Reads "[CONSTRAINT n] PRIMARY KEY|UNIQUE|CHECK|DEFAULT|FOREIGN KEY ..." at `i`.
Restriccion leerRestriccion(const Lote& l, int& i, int b);
bool empiezaRestriccion(const Lote& l, int i);

// The SQLite column definition (type, NOT NULL, DEFAULT, collation, the
// length check that stands for SQL Server's truncation error).
QString definicionSqlite(const DefColumna& c);
// T-SQL expression text translated for SQLite (defaults, checks).
QString traducirTexto(const QString& tsql, bool columnasNew = false);
// True when a default is a constant that SQLite's ADD COLUMN accepts.
bool defectoConstante(const QString& tsql);

// A table as it stands: its columns with types, defaults and nullability.
std::vector<DefColumna> columnasDe(Motor& m, const QString& tabla, qint64 idTabla);

// Recreates `tabla` with `nuevas` columns; `origen[k]` is the SQLite expression
// that fills column k from the old rows (empty: the column's default). Indexes
// and triggers come back; views keep referring to the table by name. CHECK
// constraints turned off are left out; with `comprobarFilas` false the old rows
// are copied without checking the others (WITH NOCHECK).
void reconstruir(Motor& m, const QString& tabla, qint64 idTabla,
                 const std::vector<DefColumna>& nuevas, const QStringList& origen,
                 bool comprobarFilas = true);

QString nombreAutomatico(const QString& prefijo, const QString& tabla, const QString& columna);

// Ends at the first comma at nesting level 0 in [i, b).
int finElemento(const Lote& l, int i, int b);

}  // namespace ado::embedded
