#pragma once

// Rewrites T-SQL expressions and DML (SELECT, INSERT, UPDATE, DELETE) token by
// token into SQLite's dialect with SQL Server's meaning: TOP n becomes LIMIT,
// table hints and dbo. owners go, [names] and N'texts' are requoted, ISNULL,
// CONVERT, CAST, SYSTEM_USER, @@TRANCOUNT... map onto registered functions.
#include "ado/embedded/Lexico.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

namespace ado::embedded {

struct Traduccion {
    QString sql;
    // A SELECT over one table (no join, grouping or union): the table as
    // written, the name that qualifies its columns, and where in `sql` the
    // top-level FROM begins, so that the row's locator can be selected too.
    QString tablaUnica;
    QString aliasUnico;
    int posFrom = -1;
    // INSERT, UPDATE, DELETE: the table written to.
    QString destino;
    // "SELECT @a = x, @b = y ...": the variables that receive the last row.
    QStringList asignaciones;
    // The functions called by a bare name ("f(1)", not "dbo.f(1)").
    QStringList funcionesSinEsquema;
    // The result's columns (by position) whose type SQL Server gives otherwise
    // than their values would say: ROW_NUMBER() and COUNT_BIG() are bigint.
    std::map<int, QString> tiposExpresion;
};

struct OpcionesTraduccion {
    bool columnasNew = false;  // trigger bodies: columns are the new row's
    // A statement's result: expressions without an alias get SQL Server's empty name.
    bool nombresVacios = false;
    // Answers whether a column of a table is text under QXCI. When given, a
    // "column LIKE pattern" in the WHERE of a one-table SELECT on such a column
    // also gets the pattern's bounds (see RangoLike.h), so that it seeks.
    std::function<bool(const QString& tabla, const QString& columna)> columnaTextoCi;
    // The declared type of a column of one of `tablas` (the statement's), or
    // empty; when given, arithmetic on the column gets SQL Server's result type.
    std::function<QString(const QStringList& tablas, const QString& columna)> tipoColumna;
    // What each literal bound as "?N" is (Lote::firmas), for the types of VALUES rows.
    const std::vector<QString>* firmas = nullptr;
};

// Translates tokens [a, b). Throws FalloProveedor (102) for constructs that the
// engine does not support.
Traduccion traducir(const std::vector<Token>& t, int a, int b, OpcionesTraduccion op = {});

// A name written as one, two or three parts ("dbo.T", "[dbo].[T]"): the last part.
// Advances `i` past it; empty when tokens at `i` are not a name.
QString leerNombreObjeto(const std::vector<Token>& t, int& i, int b);

// The index of the ")" that closes the "(" at or after `i` (before `b`);
// a missing one is a syntax error near the statement's last token.
int cierreParentesis(const std::vector<Token>& t, int i, int b);

// The first index k in [i, b) outside any parentheses opened within the range
// for which `es(k)` holds; `b` when there is none.
template <class Predicado>
int buscarEnNivel(const std::vector<Token>& t, int i, int b, Predicado es) {
    int nivel = 0;
    for (; i < b; ++i) {
        if (t[i].simbolo('(')) {
            ++nivel;
        } else if (t[i].simbolo(')')) {
            --nivel;
        } else if (nivel == 0 && es(i)) {
            return i;
        }
    }
    return b;
}

}  // namespace ado::embedded
