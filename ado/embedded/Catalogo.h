#pragma once

// SQL Server's catalogue kept inside each database file: every object (table,
// view, trigger, key, default) with its id, owner and T-SQL text as sent, the
// declared type of every column, the tables and columns of foreign keys
// (qx_claves_foraneas, qx_columnas_foraneas) and the constraints turned off or
// not trusted (qx_estado_restricciones). sysobjects, syscomments and the
// INFORMATION_SCHEMA views are SQLite views over these tables.
#include <sqlite3.h>

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace ado::embedded {

// Creates the catalogue tables and views in a database that lacks them.
void prepararCatalogo(sqlite3* db);
// Rewrites the money, decimal and date values that versions before catalogue
// version 4 stored in another form (ValoresAnteriores.cpp).
void convertirValoresAnteriores(sqlite3* db);

struct Objeto {
    qint64 id = 0;
    QString nombre;
    QString xtype;  // "U", "V", "TR", "PK", "D", "UQ"
    qint64 padre = 0;
};

// The table or view named `nombre` (without regard to case), if any.
std::optional<Objeto> buscarObjeto(sqlite3* db, const QString& nombre);
// Any object of that name (tables, views, triggers, constraints).
std::optional<Objeto> buscarCualquiera(sqlite3* db, const QString& nombre);

qint64 registrarObjeto(sqlite3* db, const QString& nombre, const QString& xtype, qint64 padre,
                       const QString& texto, const QString& columna = QString());
void borrarObjeto(sqlite3* db, qint64 id);  // with the objects it owns
void renombrarObjeto(sqlite3* db, qint64 id, const QString& nuevo);

// An object's options kept by the engine (qx_opciones: a trigger's events, a
// computed column's text, an index's included columns, a table's settings).
// Option names match without regard to case (the column's collation), as the
// object names they carry do. A null value removes the option.
void guardarOpcion(sqlite3* db, qint64 objeto, const QString& opcion, const QVariant& valor);
void quitarOpcion(sqlite3* db, qint64 objeto, const QString& opcion);
QVariant leerOpcion(sqlite3* db, qint64 objeto, const QString& opcion);  // invalid when absent

// Declared SQL Server types of a table's columns.
void registrarColumna(sqlite3* db, const QString& tabla, const QString& columna,
                      const QString& tipo, bool identidad);
// The same for all the columns of a new table, in one statement.
struct ColumnaDeclarada {
    QString columna;
    QString tipo;
    bool identidad = false;
};
void registrarColumnas(sqlite3* db, const QString& tabla,
                       const std::vector<ColumnaDeclarada>& columnas);
void borrarColumnas(sqlite3* db, const QString& tabla, const QString& columna = QString());
void renombrarTablaColumnas(sqlite3* db, const QString& tabla, const QString& nueva);
void renombrarColumna(sqlite3* db, const QString& tabla, const QString& columna,
                      const QString& nueva);

// The default constraint of a column: its name and SQL Server text "((0))".
struct DefectoColumna {
    qint64 id = 0;
    QString nombre;
    QString texto;
};
std::optional<DefectoColumna> defectoDe(sqlite3* db, qint64 tabla, const QString& columna);

// Whether a CHECK or FOREIGN KEY constraint is turned off (NOCHECK CONSTRAINT)
// or was added or turned on without checking the rows already there.
struct EstadoRestriccion {
    bool deshabilitada = false;
    bool noConfiable = false;
};
EstadoRestriccion estadoDe(sqlite3* db, qint64 id);
void marcarEstado(sqlite3* db, qint64 id, const EstadoRestriccion& e);

// Index names are unique per table while SQLite has one namespace for indexes
// and tables: a plain index is stored as "qx$<table id>$<name>" (the indexes
// of PRIMARY KEY and UNIQUE constraints keep the constraint's name, which is
// unique among the schema's objects).
QString nombreFisicoIndice(qint64 tabla, const QString& indice);
QString nombreLogicoIndice(const QString& fisico);

// SQL Server's text for a default expression: "((0))", "('X')", "(getdate())".
QString textoDefecto(const QString& expresion);

}  // namespace ado::embedded
