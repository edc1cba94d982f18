#pragma once

// SQL Server's data types: how a declared type is written, what the catalogue
// and ADO say about it, and how the column is declared in SQLite.
#include <QDateTime>
#include <QString>
#include <initializer_list>
#include <optional>

namespace ado::embedded {

// True when `b` is one of the (lower-case) type names listed.
inline bool esUnoDe(const QString& b, std::initializer_list<const char*> lista) {
    for (const char* x : lista) {
        if (b == QLatin1String(x)) {
            return true;
        }
    }
    return false;
}

struct TipoSql {
    QString base;        // lower case: "nvarchar", "int", "money"...
    int largo = -1;      // characters (or bytes) for sized types; 0 for "max"
    int precision = -1;  // decimal/numeric/float
    int escala = -1;     // decimal/numeric; the fraction's digits of datetime2, time...

    // The type as SQL Server writes it: "nvarchar(20)", "decimal(18,2)", "int".
    QString texto() const;
    // The type in a SQLite column declaration, which leerTipo reads back:
    // "nvarchar max", "datetime2(3) text".
    QString declaracionSqlite() const;
    // The collation clause of such a column: texts and uniqueidentifiers compare
    // without regard to case, dates as the moments they name.
    QString colacionSqlite() const;
    bool conocido() const;
    bool esTexto() const;  // compared with the server's collation
    bool esUnicode() const;
    bool esFecha() const;         // datetime, smalldatetime, date
    bool esFechaPrecisa() const;  // datetime2, time, datetimeoffset: up to 100 ns
    bool esBinario() const;       // binary, varbinary, image, timestamp
    // datetime2, time and datetimeoffset take 0 to 7 digits of fraction.
    bool fraccionValida() const;
    int tipoAdo() const;                       // DataTypeEnum of a Field
    int tipoOleDb() const;                     // DATA_TYPE of the columns schema rowset
    long tamanoDefinido() const;               // Field.DefinedSize
    std::optional<long> largoMaximo() const;   // CHARACTER_MAXIMUM_LENGTH
    std::optional<long> largoOctetos() const;  // CHARACTER_OCTET_LENGTH
    std::optional<int> precisionNumerica() const;
    std::optional<int> escalaNumerica() const;
    std::optional<int> precisionFecha() const;  // DATETIME_PRECISION
    // Characters a value may hold before SQL Server refuses it (8152), if bounded.
    std::optional<int> limite() const;
};

// What follows a date column's type in its SQLite declaration ("datetime text"):
// the column gets text affinity; the type reader leaves it out.
inline constexpr const char* kAfinidadTexto = " text";

// Reads a declared type ("nvarchar (20)", "[int]", "float (53)", "decimal(18, 2)").
TipoSql leerTipo(const QString& declarado);

// The local date and time as the engine stores it: "yyyy-MM-dd HH:mm:ss.zzz".
QString ahoraLocal();
// A stored "yyyy-MM-dd HH:mm:ss.zzz" as a local date and time, read by hand: Qt's
// format parser costs far more per value, and a catalogue or a recordset may hold
// thousands. Any other text (or a time the clock skips) takes Qt's parser.
QDateTime fechaHoraIso(const QString& texto);

}  // namespace ado::embedded
