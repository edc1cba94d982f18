#pragma once

// The query forms that SQLite lacks or spells otherwise, written onto what it
// has: common table expressions (recursive ones with SQL Server's recursion
// limit), TOP ... PERCENT / WITH TIES, OFFSET ... FETCH and OPTION (...).
// The translator hands over the tokens and a way to translate any range of
// them in its own dialect.
#include "ado/embedded/Lexico.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace ado::embedded {

using TraducirRango = std::function<QString(int a, int b)>;

// The statement's verb after "WITH c AS (...) [, ...]" at `a`; `a` when the
// statement does not open with WITH.
int verboTrasTablasComunes(const std::vector<Token>& t, int a, int b);

// "WITH ..." in [a, verbo) written for SQLite. A recursive expression carries
// its depth in a hidden column and fails with SQL Server's 530 past the limit
// (100, or the statement's OPTION (MAXRECURSION n) in [verbo, b); 0 is none).
QString traducirTablasComunes(const std::vector<Token>& t, int a, int verbo, int b,
                              const TraducirRango& tr);

// "OPTION (hint, ...)" at `i`: checked and left out (the hints only steer
// SQL Server's plans). Returns the index of its ")".
int finOpcion(const std::vector<Token>& t, int i, int b);

// "TOP n | TOP (x) [PERCENT] [WITH TIES]" of the SELECT whose keyword is at
// `select`, TOP at `top`: the expression of the LIMIT that gives as many rows
// as SQL Server returns, and the index of the clause's last token.
struct Tope {
    QString limite;
    int fin = 0;
};
Tope traducirTope(const std::vector<Token>& t, int select, int top, int b,
                  const TraducirRango& tr);

// "OFFSET n ROW[S] [FETCH FIRST|NEXT m ROW[S] ONLY]" at `i`: the LIMIT ...
// OFFSET ... clause, and the index of the last token used.
Tope traducirDesplazamiento(const std::vector<Token>& t, int i, int b, const TraducirRango& tr);

// "(SELECT ...) [AS] d (a, b)" or "(VALUES (...), ...) [AS] v (a, b)" at the
// "(" `i`: the derived table written for SQLite with its columns so named (a
// VALUES column converted to the type its constants' precedence gives), and the
// index of the column list's ")"; `fin` is `i` when no such table opens there.
struct TablaDerivada {
    QString sql;
    int fin = 0;
};
// `firmas`: what the literals bound as "?N" are (Lote::firmas), when known.
TablaDerivada traducirTablaDerivada(const std::vector<Token>& t, int i, int b,
                                    const TraducirRango& tr,
                                    const std::vector<QString>* firmas = nullptr);

// "CROSS APPLY (VALUES (a, b), ...) [AS] v (x, y)" (OUTER APPLY too: every
// outer row gets the rows): the outer row's values unpivoted. SQLite has no
// lateral join, so `v` becomes a table of the rows' numbers and each column of
// it the CASE over that number of the rows' expressions.
struct AplicacionValores {
    int apply = 0;  // CROSS or OUTER
    int fin = 0;    // the column list's ")"
    QString alias;
    QStringList columnas;
    std::vector<std::vector<std::pair<int, int>>> filas;  // each cell's tokens
};
// Those in [a, b); 8158, 8159, 10709 for rows that do not fit the list, and
// refused by name where a "*" would show the rows' numbers.
std::vector<AplicacionValores> aplicacionesValores(const std::vector<Token>& t, int a, int b);
// What stands for the APPLY: "CROSS JOIN (SELECT 1 AS "qx$n" UNION ALL ...) AS v".
QString joinAplicado(const AplicacionValores& v);
// What stands for column `k` of `v`.
QString columnaAplicada(const AplicacionValores& v, int k, const TraducirRango& tr);

}  // namespace ado::embedded
