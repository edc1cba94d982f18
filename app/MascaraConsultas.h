#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// The lookup mask file ("consultas.qxd"): fixed 1202-byte records, one per lookup
// source, read by the lookup engine to know which columns to show. The format is
// described in docs/mask-file.md.
namespace app {

struct MascaraConsulta {
    QString titulo;     // display title; nothing reads it
    QString fuente;     // the table or view the lookup reads
    QString columnas;   // "|SEARCH|COL2|...|": the first column is the search column
    QString condicion;  // an optional SQL condition
};

constexpr int kLargoTitulo = 100;
constexpr int kLargoFuente = 100;
constexpr int kLargoColumnas = 500;
constexpr int kLargoCondicion = 500;
constexpr int kLargoFinRegistro = 2;  // CR LF
constexpr int kLargoRegistroMascara =
    kLargoTitulo + kLargoFuente + kLargoColumnas + kLargoCondicion + kLargoFinRegistro;
static_assert(kLargoRegistroMascara == 1202, "the family's programs read 1202-byte records");

// The eleven masks a new file starts with, in record order.
const std::vector<MascaraConsulta>& MascarasPorDefecto();

// One record, byte for byte: title and column list trimmed, the source as given,
// each field padded with blanks (or cut) to its width, Windows-1252, then CR LF.
QByteArray RegistroMascara(const MascaraConsulta& m);

// Appends the default masks after the file's last complete record (a partial
// record at its end is overwritten), creating the file owner-only (0600) when
// missing. The file holds SQL conditions: it is opened without following a
// link. Throws platform::RunError when the file cannot be opened or written, or
// when another user could write it (see VerificarArchivoMascaras).
void CrearMascaraConsultas(const QString& ruta);

// True when `ruta` (any double quotes removed) names a file that can be opened for
// reading; false for a folder, a missing or unreadable file. Never throws.
bool ExisteArchivo(QString ruta);

// Every complete record of the file, in order, fields as stored (padding kept);
// bytes after the last complete record are ignored. A missing or unreadable file
// gives no records. A file that another user could write (a link, a file of
// another owner, or one writable by group or others) is refused: its conditions
// would run as this user's SQL. Throws platform::RunError then.
std::vector<MascaraConsulta> LeerMascaras(const QString& ruta);

// Why a mask's condition is not one search condition, as the lookup appends it
// after " WHERE ": a statement separator, a second statement, a comment, an
// unclosed quote or parenthesis, or a clause that ends the condition (UNION,
// ORDER BY...). Empty when it is one.
QString MotivoCondicionInvalida(const QString& condicion);

// The first record whose source, with NUL characters read as "ÿ" and trimmed,
// equals the trimmed `fuente` without regard to case.
std::optional<MascaraConsulta> BuscarMascara(const QString& ruta, const QString& fuente);

}  // namespace app
