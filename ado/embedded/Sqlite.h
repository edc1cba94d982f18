#pragma once

// Thin RAII wrappers over SQLite's C API: no path finalizes or closes by hand.
#include <sqlite3.h>

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>

namespace ado::embedded {

struct CierraBase {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using BasePtr = std::unique_ptr<sqlite3, CierraBase>;

// What SQLite said when a call failed: its result code (extended) and message.
struct FalloSqlite {
    int codigo = SQLITE_ERROR;
    QString mensaje;
};

// Throws FalloSqlite with the connection's last message.
[[noreturn]] void lanzarSqlite(sqlite3* db, int codigo);

class Sentencia {
  public:
    // How long a statement is kept: most run once and go, and SQLite compiles
    // those faster from its per-connection pool of small allocations; one kept
    // for many runs (a plan) stays out of that pool so the others still fit.
    enum class Vida { Breve, Larga };

    Sentencia() = default;
    // Prepares `sql`; throws FalloSqlite.
    Sentencia(sqlite3* db, const QString& sql, Vida vida = Vida::Breve);
    Sentencia(Sentencia&& o) noexcept : stmt_(o.stmt_) { o.stmt_ = nullptr; }
    Sentencia& operator=(Sentencia&& o) noexcept;
    Sentencia(const Sentencia&) = delete;
    Sentencia& operator=(const Sentencia&) = delete;
    ~Sentencia();

    sqlite3_stmt* get() const { return stmt_; }
    explicit operator bool() const { return stmt_ != nullptr; }

    void bind(int index, const QVariant& v);
    // True while a row is available; throws FalloSqlite on failure.
    bool step();
    void reset();
    int columnas() const { return sqlite3_column_count(stmt_); }
    bool esNulo(int i) const { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }
    QString texto(int i) const;
    qint64 entero(int i) const { return sqlite3_column_int64(stmt_, i); }
    // The column's value as SQLite holds it (integer, real, text, blob, null).
    QVariant valor(int i) const;

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Runs statements that return nothing (DDL, pragmas); throws FalloSqlite.
void ejecutarSql(sqlite3* db, const QString& sql);
// The first column of the first row, or a null QVariant.
QVariant valorSql(sqlite3* db, const QString& sql, const QVariant& p1 = {},
                  const QVariant& p2 = {});

// Writes a name as a SQLite quoted identifier.
QString citar(const QString& nombre);
// Writes a text as a SQLite string literal.
QString literal(const QString& texto);

}  // namespace ado::embedded
