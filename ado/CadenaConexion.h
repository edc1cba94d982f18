#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace ado {

// A connection string read by the rules OLE DB and ODBC document, the one
// reader for every provider: "key=value;" pairs whose keys are trimmed and
// matched without regard to case ("Database =x" is the key "Database"), values
// trimmed unless quoted ("...", '...' or {...}, the closing mark doubled
// standing for one). An unquoted value ends at the first ";": a hand-written
// "Pwd=ab;c;" is the password "ab" and a stray piece "c", which makes the
// string malformed (bienFormada()). The SQL Server, Oracle, Jet and ODBC
// strings are all read here.
class CadenaConexion {
  public:
    CadenaConexion() = default;
    explicit CadenaConexion(const QString& texto);

    // The value of the first of `claves` present (empty when none is).
    QString valor(const QStringList& claves) const;
    bool contiene(const QString& clave) const;

    QString proveedor() const;  // "Provider"
    QString servidor() const;   // "Server", "Data Source" (SQL Server), "Address"
    QString base() const;       // "Database", "Initial Catalog"; the Data Source of Oracle/Jet
    QString usuario() const;    // "UId", "User Id", "User"
    QString clave() const;      // "Pwd", "Password"

    bool esSqlServer() const;  // SQLOLEDB and its successors
    bool esOracle() const;     // OraOLEDB, MSDAORA
    bool esJet() const;        // Microsoft.Jet.OLEDB.x, Microsoft.ACE.OLEDB.x
    bool esOdbc() const;       // MSDASQL, or no provider at all (ADO's default)

    const std::vector<std::pair<QString, QString>>& pares() const { return pares_; }

    // False when a piece has no "=" (blank pieces aside).
    bool bienFormada() const { return !suelta_; }
    // The key before the first such piece (empty when it came first): what a
    // message can name without repeating a password.
    const QString& claveAntesDeSuelta() const { return claveAntesDeSuelta_; }

  private:
    std::vector<std::pair<QString, QString>> pares_;  // key as written (trimmed), value
    bool suelta_ = false;
    QString claveAntesDeSuelta_;
};

// A value ready for a "key=value;" piece: in double quotes (a quote inside
// doubled) when it holds ";", begins with a quote or a brace, or has blanks at
// either end, so that it cannot end its pair or add keys of its own; any other
// value as it stands. CadenaConexion reads it back as it was.
QString valorCadena(const QString& valor);

}  // namespace ado
