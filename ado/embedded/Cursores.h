#pragma once

// T-SQL cursors as the engine keeps them. STATIC, KEYSET, FAST_FORWARD and
// the default kind read their SELECT's rows once, when it is opened,
// and move over that copy: a loop that changes the rows it walks sees each of
// them once, as SQL Server's cursors do; rows another statement adds after
// OPEN are not seen. A KEYSET cursor keeps the rows' locators and reads each
// row's values again when it is fetched (@@FETCH_STATUS -2 for a row deleted
// since); it takes the columns of one table only. A DYNAMIC cursor over one
// table reads its rows again whenever something was written since its last
// FETCH, so it sees rows added, changed and deleted meanwhile.
#include "ado/embedded/FilasCrudas.h"
#include "ado/embedded/Motor.h"

#include <memory>
#include <unordered_map>

namespace ado::embedded {

struct Cursor {
    QString nombre;
    bool desplazable = false;    // SCROLL: every kind of FETCH; else NEXT only
    bool soloLectura = false;    // READ_ONLY, STATIC, INSENSITIVE, FAST_FORWARD
    bool cuentaFilas = false;    // STATIC, KEYSET: @@CURSOR_ROWS is the count after OPEN
    bool keyset = false;         // KEYSET: each FETCH reads its row's values again
    std::shared_ptr<Lote> lote;  // a copy of the declaring batch, which may be gone by OPEN
    int desde = 0;               // the SELECT's tokens in `lote`
    int hasta = 0;
    bool abierto = false;
    FilasCrudas filas;
    long posicion = -1;  // the current row; -1 before the first, the count after the last
    // DYNAMIC: each FETCH sees the rows as they are; `hueco` says the current row
    // is gone and the position lies between `posicion` and the next row.
    bool dinamico = false;
    bool hueco = false;
    std::unordered_map<QString, QVariant> variablesAlAbrir;  // its SELECT's, as at OPEN
    long long cambiosLeidos = -1;  // the connection's and the file's write counts at the last read
    long long versionLeida = -1;
    // KEYSET over several tables (or computed columns): each row's key is the
    // locator of its row in each base table, and a FETCH reads the row again
    // through `relectura`, the SELECT restricted to those locators.
    QStringList tablasClave;
    std::vector<std::vector<QVariant>> claves;
    std::shared_ptr<Lote> relectura;
};

// A SELECT that SQL Server can only give as a copy (a static cursor): no
// table, or a grouping, DISTINCT, UNION, HAVING or an aggregate.
bool soloComoCopia(const std::vector<Token>& t, int desde, int hasta);

// The options between "DECLARE name" and "FOR" at tokens [i, b); throws 102
// for a word that is not one. Sets `global` unless LOCAL is written (SQL
// Server's default for a database is GLOBAL).
// The "CURRENT" of "... WHERE CURRENT OF c" in an UPDATE or DELETE, or -1.
int posicionCurrentOf(const Lote& lote, const Nodo& n);

Cursor leerOpcionesCursor(const std::vector<Token>& t, int i, int b, bool& global);

}  // namespace ado::embedded
