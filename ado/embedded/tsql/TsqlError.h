#pragma once

// Where a token or a node starts in the batch, and the error the parser gives.
#include <QString>
#include <stdexcept>

namespace ado::embedded::tsql {

struct Posicion {
    int linea = 1;    // 1-based, as SQL Server counts the lines of a batch
    int columna = 1;  // 1-based, in UTF-16 units
};

// A syntax error with SQL Server's number, severity, state and message; the
// engine turns it into its own error record. Parsing stops at the first one.
struct ErrorTsql : std::exception {
    int numero = 102;
    int severidad = 15;
    int estado = 1;
    QString mensaje;
    Posicion pos;

    ErrorTsql(int n, QString m, Posicion p) : numero(n), mensaje(std::move(m)), pos(p) {}
    const char* what() const noexcept override { return "T-SQL syntax error"; }
};

// 102 "Incorrect syntax near 'x'." and 156 for a reserved keyword.
[[noreturn]] void lanzarCerca(const QString& texto, bool palabraReservada, Posicion pos);

// 40517: a construct the embedded engine does not take, named in the message.
[[noreturn]] void lanzarNoAdmitido(const QString& construccion, Posicion pos);

// 191: the statement nests deeper than the parser allows.
[[noreturn]] void lanzarAnidamiento(Posicion pos);

// The deepest nesting of parentheses, subqueries, expressions and blocks that
// a statement may have. It keeps the parser's, the printer's and the tree's
// own recursion far from the end of the stack whatever the input.
inline constexpr int kProfundidadMaxima = 128;

}  // namespace ado::embedded::tsql
