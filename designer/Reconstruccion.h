#pragma once

#include "scripts/Ejecutar.h"

#include <QString>
#include <QStringList>
#include <vector>

// Removing a column by rebuilding its table: the table's real definition, as
// read from the database, and the script that re-creates it without the column.
namespace designer {

struct ColumnaTabla {
    QString nombre;
    QString tipo;       // the server's type name: "nvarchar", "int", "decimal"...
    int largo = 0;      // characters of a sized type; -1 for (max); 0 when it has none
    int precision = 0;  // decimal / numeric
    int escala = 0;
    bool nulos = true;
    QString porDefecto;        // default expression as the server stores it; "" none
    QString nombrePorDefecto;  // its constraint's name; "" lets the family's name stand
    bool identidad = false;
    long long semilla = 1;
    long long incremento = 1;
    // A computed column: its expression as the server shows it ("([a]*(2))"),
    // "" for a column that holds its values; PERSISTED when stored.
    QString calculo;
    bool persistida = false;
};

struct IndiceTabla {
    QString nombre;
    bool clavePrimaria = false;
    bool unico = false;
    bool agrupado = false;  // CLUSTERED
    QStringList columnas;
    QList<bool> descendente;  // per column; empty means all ascending
    QStringList incluidas;    // INCLUDE columns (SQL Server)
    QString filtro;           // WHERE of a filtered index, "" when none
};

// A CHECK constraint the table was given, with its condition as stored.
struct RestriccionCheck {
    QString nombre;
    QString definicion;
};

struct ClaveForanea {
    QString nombre;
    QString tabla;  // the table that holds the key
    QStringList columnas;
    QString tablaReferida;
    QStringList columnasReferidas;
};

struct DefinicionTabla {
    QString nombre;
    std::vector<ColumnaTabla> columnas;     // in the table's order
    std::vector<IndiceTabla> indices;       // the primary key included
    std::vector<ClaveForanea> foraneas;     // keys this table holds towards others
    std::vector<ClaveForanea> referencias;  // keys of other tables pointing here
    std::vector<RestriccionCheck> checks;
    QStringList triggers;  // stored texts of the validation triggers
    QStringList nombresTriggers;
    // Statements that re-create objects built on the table (a view listing its
    // columns), run once the table is back; the reader leaves it empty.
    QStringList recrearAlFinal;

    // The column of that name, without regard to case; nullptr when there is none.
    const ColumnaTabla* columna(const QString& nombre) const;
    ColumnaTabla* columna(const QString& nombre);
};

// The column's type as it is declared: "nvarchar(50)", "nvarchar(max)",
// "decimal(18,2)", "int".
QString tipoDeclarado(const ColumnaTabla& c);

// A name as it goes into a statement: unchanged when it is a plain identifier,
// otherwise between brackets.
QString nombreSQL(const QString& nombre);

// Why the column cannot be removed ("" when it can): the column is not in the
// table, is the only one, or other tables point at this one by foreign key.
QString validarQuitar(const DefinicionTabla& t, const QString& columna);

// The rebuild script, one entry per batch (the runner's "GO" separates them):
// BEGIN TRANSACTION; the new table with every other column (type, size,
// nullability, identity); the copy of the rows (identity values kept); the
// old table dropped and the new one renamed; then the defaults, the primary
// key, the indexes and foreign keys that do not use the column, and the
// validation triggers of the remaining columns; the statements of
// `recrearAlFinal`; COMMIT. Run with the runner's
// stop-at-first-error option, any failure leaves the table as it was.
QStringList lotesQuitarCampo(const DefinicionTabla& t, const QString& columna);

// The script file's text: the batches separated by "GO" lines, CR LF ends.
QString textoScript(const QStringList& lotes);

// Writes the rebuild script to `ruta` (UTF-8 with its mark, whole or not at
// all) and runs it on the main connection, stopping at the first error and
// leaving the outcome to the caller (no closing message). `permitirBorrado` is
// the runner's: false makes it ask the operator for the deletion password.
// Throws platform::RunError when the file cannot be written; nothing ran then.
scripts::ResultadoEjecutar correrReconstruccion(const QStringList& lotes, const QString& ruta,
                                                bool& permitirBorrado);

}  // namespace designer
