#pragma once

// Table variables (DECLARE @t TABLE (...)). Each is a temporary SQLite table
// named "#@t" while its scope (the batch, procedure or function that declared
// it) runs, and is dropped when that scope ends. The batch's tokens that name
// one where a table goes (FROM @t, JOIN @t, INSERT [INTO] @t, UPDATE @t,
// DELETE [FROM] @t) become that table's name before the batch is cut into
// statements, so every statement reaches it as it reaches a #temporary table.
#include "ado/embedded/Lexico.h"

#include <sqlite3.h>

#include <QStringList>
#include <vector>

namespace ado::embedded {

// Where a multi-statement table-valued function leaves the rows it returns.
inline const QString kTablaRetorno = QStringLiteral("#fn$r");

// The temporary table that stands for the table variable `variable` ("@t").
QString tablaDeVariable(const QString& variable);

// Rewrites the tokens that use a table variable as a table into its table's name.
void marcarTablasVariables(std::vector<Token>& t);

// 1087 for a table variable used and never declared before in the same text:
// SQL Server finds it when it compiles the batch or module, before anything runs.
void exigirTablasDeclaradas(const std::vector<Token>& t);

// The table variables of one running scope, by folded name; and the caller's
// ones of the same name that it hides, renamed aside until it ends.
struct AmbitoTablas {
    QStringList propias;
    QStringList ocultas;
};

// The table variables' contents while a transaction is rolled back: SQL Server
// leaves them as they were, while SQLite's temporary tables take part in the
// transaction. `copiar` before the rollback, `restaurar` after it.
struct CopiaTablasVariables {
    struct Tabla {
        QString nombre;
        QStringList definiciones;  // the table's CREATE, then its indexes' and triggers'
        std::vector<std::vector<QVariant>> filas;
    };
    std::vector<Tabla> tablas;

    void copiar(sqlite3* db);
    void restaurar(sqlite3* db) const;
};

}  // namespace ado::embedded
