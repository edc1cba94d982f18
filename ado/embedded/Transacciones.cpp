// Transactions as SQL Server counts them: BEGIN TRAN nests (@@TRANCOUNT), only
// the outermost COMMIT commits, ROLLBACK undoes everything, and save points
// (SAVE TRAN name, ROLLBACK TRAN name) undo part of the work and leave the
// count as it was. SQLite holds the one real transaction and its savepoints.
#include "ado/embedded/ConexionEmbebida.h"
#include "ado/embedded/ErroresNativos.h"

namespace ado::embedded {

namespace {

// The SQLite savepoint that stands for the k-th save point: SQL Server's
// names are case-sensitive and may repeat, SQLite's are neither.
QString puntoSqlite(std::size_t k) {
    return QStringLiteral("\"qx_punto%1\"").arg(k);
}

}  // namespace

QString ConexionEmbebida::nombreTransaccion(const Lote& lote, const Nodo& n) {
    int i = n.desde + 1;
    if (i < n.hasta && lote.tokens[i].es("DISTRIBUTED")) {
        ++i;
    }
    if (i < n.hasta && (lote.tokens[i].es("TRAN") || lote.tokens[i].es("TRANSACTION"))) {
        ++i;
    }
    if (i >= n.hasta) {
        return QString();
    }
    const Token& t = lote.tokens[i];
    return t.clase == Clase::Variable ? evaluar(lote, i, i + 1).toString() : t.texto;
}

void ConexionEmbebida::tomarEscrituraDeLaBase() {
    // The write lock of this database only, as BEGIN IMMEDIATE would take it.
    // BEGIN IMMEDIATE locks every attached database too, and the process's
    // shared one for ##tables refuses every reader while any connection holds
    // it: one open transaction would keep all other sessions from logging in.
    ejecutarSql(db_.get(), QStringLiteral("BEGIN"));
    try {
        ejecutarSql(db_.get(), QStringLiteral("UPDATE main.qx_objetos SET id = id WHERE 0"));
    } catch (...) {
        sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void ConexionEmbebida::iniciarTransaccion(const QString& nombre) {
    sincronizarTransaccion();
    if (sesion_.trancount == 0) {
        tomarEscrituraDeLaBase();
        nombreTransaccion_ = nombre;  // only the outermost name can be rolled back to
        puntos_.clear();
    }
    ++sesion_.trancount;
}

void ConexionEmbebida::confirmarTransaccion() {
    sincronizarTransaccion();
    if (sesion_.trancount == 0) {
        lanzarNativo(3902,
                     QStringLiteral("The COMMIT TRANSACTION request has no corresponding BEGIN "
                                    "TRANSACTION."));
    }
    if (sesion_.condenada) {
        lanzarNativo(3930, QStringLiteral("The current transaction cannot be committed and cannot "
                                          "support operations that write to the log file. Roll "
                                          "back the transaction."));
    }
    if (--sesion_.trancount == 0) {
        try {
            ejecutarSql(db_.get(), QStringLiteral("COMMIT"));
        } catch (const FalloSqlite& f) {
            ++sesion_.trancount;
            lanzarDesdeSqlite(*this, f);
        }
        puntos_.clear();
        esquemaCambiado();  // and undid its schema changes too
    }
}

void ConexionEmbebida::revertirTransaccion(const QString& nombre) {
    sincronizarTransaccion();
    if (sesion_.trancount == 0) {
        lanzarNativo(3903,
                     QStringLiteral("The ROLLBACK TRANSACTION request has no corresponding BEGIN "
                                    "TRANSACTION."));
    }
    if (!nombre.isEmpty() && nombre != nombreTransaccion_) {
        return revertirAlPunto(nombre);
    }
    revertirSqlite();
    sesion_.trancount = 0;
    sesion_.condenada = false;
    puntos_.clear();
}

void ConexionEmbebida::guardarPunto(const QString& nombre) {
    sincronizarTransaccion();
    if (sesion_.trancount == 0) {
        lanzarNativo(628, QStringLiteral("Cannot issue SAVE TRANSACTION when there is no active "
                                         "transaction."));
    }
    if (sesion_.condenada) {
        lanzarNativo(3931, QStringLiteral("The current transaction cannot be committed and cannot "
                                          "be rolled back to a savepoint. Roll back the entire "
                                          "transaction."));
    }
    ejecutarSql(db_.get(), QStringLiteral("SAVEPOINT ") + puntoSqlite(puntos_.size()));
    puntos_.push_back(nombre);
}

void ConexionEmbebida::revertirAlPunto(const QString& nombre) {
    // The latest save point of that name; those made after it are gone with
    // their work, it stays to be rolled back to again.
    for (std::size_t k = puntos_.size(); k-- > 0;) {
        if (puntos_[k] != nombre) {
            continue;
        }
        if (sesion_.condenada) {
            lanzarNativo(3931, QStringLiteral("The current transaction cannot be committed and "
                                              "cannot be rolled back to a savepoint. Roll back "
                                              "the entire transaction."));
        }
        revertirSqlite(puntoSqlite(k));  // table variables keep their rows
        puntos_.resize(k + 1);
        return;
    }
    lanzarNativo(6401, QStringLiteral("Cannot roll back %1. No transaction or savepoint of that "
                                      "name was found.")
                           .arg(nombre));
}

void ConexionEmbebida::sincronizarTransaccion() {
    if (db_ && sesion_.trancount > 0 && sqlite3_get_autocommit(db_.get())) {
        sesion_.trancount = 0;  // SQLite ended it (a failed COMMIT, a full disk)
        puntos_.clear();
    }
}

}  // namespace ado::embedded
