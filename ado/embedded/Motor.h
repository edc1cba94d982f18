#pragma once

// What the statement handlers share while a batch runs on one connection: the
// SQLite handle, the session, the batch's source and the results so far.
#include "ado/Proveedor.h"
#include "ado/embedded/Analizador.h"
#include "ado/embedded/Funciones.h"
#include "ado/embedded/Sqlite.h"

#include <QHash>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ado::embedded {

// A translated, prepared DML statement, kept while its batch is cached.
struct Plan {
    Sentencia stmt;
    QString verbo;
    QString destino;
    QString tablaBase;         // one-table SELECT with a row locator in its last column
    QStringList asignaciones;  // SELECT @x = ...: variables in column order
    std::map<int, QString> tiposExpresion;  // see Traduccion
    // INSERT ... SELECT: whether it may skip the per-row length checks, and the
    // schema that answer was worked out for (see ConexionEmbebida::copiaSinChecks).
    bool insertaSelect = false;
    std::optional<bool> copiaSinChecks;
    std::pair<quint64, qint64> esquemaCopia{0, 0};
    bool claves = false;  // a write whose table has foreign keys' triggers
};

// A call of a table-valued function in a statement's FROM: "[dbo.]f(args)",
// from its first token; the parentheses around its arguments.
struct LlamadaTabla {
    QString funcion;
    int inicio = 0;
    int abre = 0;
    int cierra = 0;
};

struct Lote {
    QString fuente;
    std::vector<Token> tokens;
    std::vector<Nodo> nodos;
    mutable std::map<int, Plan> planes;  // by the statement's first token
    // Expressions written from a statement's tokens ("SET @v += x" is "@v + (x)"),
    // by the statement's first token, kept with their plans.
    mutable std::map<int, std::shared_ptr<Lote>> derivados;
    // Of each literal bound as "?N" (N - 1): its kind and digits, the same for
    // every batch that shares this one's plans (see firmaLiteral).
    std::vector<QString> firmas;
    // The tokens of the variables its DECLAREs name, found on first need: each
    // is declared (null) from the scope's start, as SQL Server compiles them.
    mutable std::optional<std::vector<int>> declaraciones;
    // Each DML statement's calls of table-valued functions, by its first token.
    mutable std::map<int, std::vector<LlamadaTabla>> llamadasTabla;
};

// Thrown by errors that end the batch (and every scope that called it).
struct FinLote {};

// Thrown by RETURN: ends the batch or procedure it is in, with its value
// (a procedure's return code).
struct Retorno {
    QVariant valor;
};

// Thrown by BREAK (romper) and CONTINUE to the WHILE around them.
struct SaltoBucle {
    bool romper = true;
};

// Thrown by GOTO to the statement list that holds its label (folded).
struct SaltoEtiqueta {
    QString nombre;
};

// An error on its way to the nearest CATCH block (SQL Server's TRY...CATCH):
// its records, with the line and procedure where it occurred.
struct Capturado {
    std::vector<Error> registros;
};

class Motor {
  public:
    virtual ~Motor() = default;
    virtual sqlite3* db() const = 0;
    virtual Sesion& sesion() = 0;
    // Runs a nested batch (EXEC('...')) in the running batch's context.
    virtual void ejecutarAnidado(const QString& sql) = 0;
    // Called after every change of the schema: cached plans are stale.
    virtual void esquemaCambiado() = 0;
    // After a change that only adds a table, view or index: it makes or drops
    // no trigger and no foreign key, so what is known of those stays true.
    virtual void objetoCreado() { esquemaCambiado(); }
    virtual void mensaje(const Error& e) = 0;
    // A result set of the running statement (a system procedure's).
    virtual void resultado(Filas f) = 0;
    // A global temporary table ("##t") this session made (`creada`) or dropped:
    // it goes when the session that made it ends.
    virtual void temporalGlobal(const QString& tabla, bool creada) = 0;
};

// The source text of tokens [a, b) of a batch, exactly as sent.
inline QString textoDe(const Lote& l, int a, int b) {
    if (a >= b) {
        return QString();
    }
    return l.fuente.mid(l.tokens[a].inicio, l.tokens[b - 1].fin - l.tokens[a].inicio);
}

// Runs `cuerpo` inside a savepoint so that a schema change is all or nothing.
void atomico(sqlite3* db, const std::function<void()>& cuerpo);

// DDL handlers (one statement each); throw FalloProveedor with SQL Server's errors.
void ejecutarCreate(Motor& m, const Lote& l, const Nodo& n);
void ejecutarAlter(Motor& m, const Lote& l, const Nodo& n);
void ejecutarDrop(Motor& m, const Lote& l, const Nodo& n);
void ejecutarTruncate(Motor& m, const Lote& l, const Nodo& n);
void spRename(Motor& m, const QString& objeto, const QString& nuevo, const QString& clase);

// SET DATEFORMAT / SET LANGUAGE (tokens from `i`, the setting's word): changes
// how the session reads and writes dates; `informar` gets SQL Server's message.
void ajustarFechas(Sesion& sesion, const Lote& lote, int i, int hasta,
                   const std::function<void(const Error&)>& informar);

// Converts SQLite's failure into SQL Server's error and throws it.
[[noreturn]] void lanzarDesdeSqlite(Motor& m, const FalloSqlite& f,
                                    const QString& verbo = QString(),
                                    const QString& tabla = QString());

}  // namespace ado::embedded
