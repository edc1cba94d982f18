#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace acceso {

// One line of the connection registry: name, database, login field, password
// field (decoded) and server (possibly "SERVER:port").
struct EntradaBase {
    QString nombre;
    QString baseDeDatos;
    QString usuario;
    QString password;
    QString servidor;
};

// Receives a note for the error log (a malformed registry line).
using Anotador = std::function<void(const QString&)>;

// The registry of known connections, BASES.TXT beside the program: one line per
// connection, five comma-separated fields, Windows-1252, CR LF (see
// docs/registry-format.md). Lines are only ever appended.
class RegistroBases {
  public:
    // The registry at `ruta`; empty means rutaPorDefecto(). Malformed lines are
    // reported to `anotar` (default: a line in the error log "QXERR.LOG").
    explicit RegistroBases(QString ruta = {}, Anotador anotar = {});

    // QUILLON_BASES when set, else the program folder followed by "BASES.TXT".
    static QString rutaPorDefecto();

    const QString& ruta() const { return ruta_; }
    bool existe() const;

    // Every line that is not blank, in file order (names may be empty). A line
    // with fewer or more than five fields, or a password field that does not
    // decode (a registry written by another program), is kept and noted: missing
    // fields, fields beyond the fifth and the unreadable password read as empty.
    // No file gives an empty list; a file that exists but cannot be read throws
    // platform::RunError.
    std::vector<EntradaBase> leer() const;

    // The names for the list box: every non-blank trimmed name, in file order.
    QStringList nombres() const;

    // The first entry whose trimmed name equals the trimmed `nombre`: exact case
    // unless `ignorarMayusculas`.
    std::optional<EntradaBase> buscar(const QString& nombre, bool ignorarMayusculas = false) const;

    // Why `texto` cannot be stored as a field: it holds a comma, a line break or a
    // character that Windows-1252 lacks. Empty when it can.
    static QString motivoCampoInvalido(const QString& texto);

    // Appends one line: the trimmed name, database, login field, scrambled
    // password field and server, joined by commas, ended by CR LF. Throws
    // platform::RunError when a field cannot be stored (number 5) or the file
    // cannot be written; nothing is written then.
    void registrar(const QString& Nombre, const QString& BaseDeDatos, const QString& Usuario,
                   const QString& Password, const QString& Servidor) const;

    // The line registrar() writes, without its CR LF.
    static QString lineaRegistro(const QString& Nombre, const QString& BaseDeDatos,
                                 const QString& Usuario, const QString& Password,
                                 const QString& Servidor);

  private:
    std::optional<EntradaBase> interpretar(const QString& linea, int numero) const;

    QString ruta_;
    Anotador anotar_;
};

// The name under which a connection is registered: the upper-cased trimmed
// database, " / ", and the upper-cased trimmed server cut before its first ":".
QString nombreRegistro(const QString& baseDeDatos, const QString& servidor);

// The module procedure of the family: appends a line to the default registry.
void RegistrarBase(const QString& Nombre, const QString& BaseDeDatos, const QString& Usuario,
                   const QString& Password, const QString& Servidor);

}  // namespace acceso
