// Values that versions before exact types kept in another form than the one
// stored now: money and decimal as the double that float arithmetic left
// (2328.59999999996), dates as the text sent ('04/07/1996', read day first).
// They are rewritten once, when this version first opens the file, so that
// comparisons, sums and keys meet the values the engine stores today.
#include "ado/embedded/Catalogo.h"
#include "ado/embedded/CopiaLargos.h"
#include "ado/embedded/Funciones.h"
#include "ado/embedded/Tipos.h"

#include <vector>

namespace ado::embedded {

namespace {

struct Columna {
    QString tabla;
    QString columna;
    QString tipo;
    bool fecha = false;
};

std::vector<Columna> columnasConValoresAnteriores(sqlite3* db) {
    std::vector<Columna> out;
    Sentencia s(db, QStringLiteral("SELECT c.tabla, c.columna, c.tipo FROM qx_columnas c JOIN "
                                   "qx_objetos o ON o.name = c.tabla AND o.xtype = 'U' WHERE "
                                   "c.identidad = 0"));
    while (s.step()) {
        const TipoSql t = leerTipo(s.texto(2));
        const bool exacto = esUnoDe(t.base, {"money", "smallmoney", "decimal", "numeric"});
        if (exacto || t.esFecha()) {
            out.push_back({s.texto(0), s.texto(1), t.texto(), t.esFecha()});
        }
    }
    return out;
}

// Through qx_a, the conversion every write makes; a value it refuses (or that
// would now clash with a unique key) stays as it was, read as before.
void convertirExactos(sqlite3* db, const Columna& c) {
    const QString col = citar(c.columna);
    ejecutarSql(db, QStringLiteral("UPDATE OR IGNORE ") + citar(c.tabla) + QStringLiteral(" SET ") +
                        col + QStringLiteral(" = qx_a(") + literal(c.tipo) + QStringLiteral(", ") +
                        col + QStringLiteral(") WHERE typeof(") + col +
                        QStringLiteral(") = 'real'"));
}

void convertirFechas(sqlite3* db, const Columna& c) {
    std::vector<std::pair<qint64, QString>> cambios;
    {
        Sentencia s(db, QStringLiteral("SELECT rowid, ") + citar(c.columna) +
                            QStringLiteral(" FROM ") + citar(c.tabla) + QStringLiteral(" WHERE typeof(") +
                            citar(c.columna) + QStringLiteral(") = 'text'"));
        while (s.step()) {
            const QString antes = s.texto(1);
            bool ok = false;
            const QString iso = fechaGuardadaAntes(antes, &ok);
            if (ok && iso != antes) {
                // yyyymmdd: read the same whatever the session's DATEFORMAT.
                QString neutra = iso;
                neutra.remove(7, 1).remove(4, 1);
                cambios.push_back({s.entero(0), neutra});
            }
        }
    }
    Sentencia u(db, QStringLiteral("UPDATE OR IGNORE ") + citar(c.tabla) + QStringLiteral(" SET ") +
                        citar(c.columna) + QStringLiteral(" = qx_a(") + literal(c.tipo) +
                        QStringLiteral(", ?2) WHERE rowid = ?1"));
    for (const auto& [fila, valor] : cambios) {
        u.bind(1, fila);
        u.bind(2, valor);
        u.step();
        u.reset();
    }
}

}  // namespace

void convertirValoresAnteriores(sqlite3* db) {
    // Validation triggers and checks judged these rows when they were written;
    // rewriting a value's form must not judge them again.
    int disparadores = 1;
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &disparadores);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    struct Restaurar {
        sqlite3* db;
        int disparadores;
        ~Restaurar() { sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, disparadores, nullptr); }
    } restaurar{db, disparadores};
    detalle::ChecksApagados sinChecks(db);
    for (const Columna& c : columnasConValoresAnteriores(db)) {
        ejecutarSql(db, QStringLiteral("SAVEPOINT qx_valores"));
        try {
            c.fecha ? convertirFechas(db, c) : convertirExactos(db, c);
            ejecutarSql(db, QStringLiteral("RELEASE qx_valores"));
        } catch (const FalloSqlite&) {
            sqlite3_exec(db, "ROLLBACK TO qx_valores; RELEASE qx_valores", nullptr, nullptr,
                         nullptr);
        }
    }
}

}  // namespace ado::embedded
