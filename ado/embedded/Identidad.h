#pragma once

// IDENTITY columns as SQL Server numbers them: from the seed, never giving a
// number again once given (deleting the last rows does not bring their numbers
// back), and starting over at the seed after TRUNCATE TABLE. The column is
// SQLite's AUTOINCREMENT rowid, whose counter lives in sqlite_sequence; the
// seed is kept in the catalogue's options for IDENT_SEED and TRUNCATE.
#include <QString>
#include <sqlite3.h>

namespace ado::embedded {

// After creating `tabla` (in "main" or "temp"): its first row gets `semilla`.
// `idTabla` is the catalogue's id (0 for a temporary table, which keeps none).
void prepararIdentidad(sqlite3* db, const QString& esquema, const QString& tabla, qint64 idTabla,
                       qint64 semilla);
// The seed given at creation (1 when none was written).
qint64 semillaIdentidad(sqlite3* db, qint64 idTabla);
// The last number given in `tabla`; the seed when none was given yet.
qint64 identidadActual(sqlite3* db, const QString& tabla, qint64 idTabla);
// TRUNCATE TABLE: the next row gets the seed again.
void reiniciarIdentidad(sqlite3* db, const QString& esquema, const QString& tabla, qint64 idTabla);

// While a table is rebuilt its counter would drop to the rows copied back:
// taken before and put back after, so no number is given twice.
class ContadorIdentidad {
  public:
    ContadorIdentidad(sqlite3* db, const QString& tabla);
    void restaurar();

  private:
    sqlite3* db_;
    QString tabla_;
    qint64 valor_ = 0;
    bool hay_ = false;
};

}  // namespace ado::embedded
