#pragma once

// SQL Server's - * / % (and the numeric side of +) on the values as the engine
// holds them: integers stay integers (int / int divides as integers), float and
// real stay binary, and money, smallmoney and decimal give the exact decimal of
// the result type SQL Server works out from the operands' types. An operand of
// unknown type takes the type its value shows: a whole number is an int (a
// bigint past int's range), a real is the decimal of its shortest form (how
// money and decimal values are stored), a text is read as a number.
#include "ado/embedded/Tipos.h"
#include "ado/embedded/valores/DecimalSql.h"

#include <QVariant>

namespace ado::embedded::valores {

struct TipoNumero {
    enum class Clase {
        Desconocido,
        Entero,
        EnteroGrande,
        Flotante,
        Dinero,
        DineroPequeno,
        Decimal,
        // The date types, which only some operators take (AritmeticaFechas.h).
        DateTime = 40,
        SmallDateTime,
        Date,
        Time,
        DateTime2,
        DateTimeOffset
    };
    Clase clase = Clase::Desconocido;
    TipoDecimal decimal;  // for Clase::Decimal
    // An integer literal's digits: next to a decimal, 3 is a decimal(1,0) and
    // not an int's decimal(10,0) (so 1.0 / 3 has six decimals, as on the server).
    int digitosLiteral = 0;

    bool conocido() const { return clase != Clase::Desconocido; }
    bool esFecha() const { return clase >= Clase::DateTime && clase <= Clase::DateTimeOffset; }
    // A small integer that carries the type through a SQL call's argument:
    // 0 unknown, 1..6 the classes, 20 + n an integer literal of n digits,
    // 40..45 the date types, 1000 + 100p + s a decimal(p, s).
    int codigo() const;
    static TipoNumero deCodigo(qint64 codigo);
    // The decimal(p, s) that stands for the type in mixed arithmetic.
    TipoDecimal comoDecimal() const;
};

enum class Operacion { Suma, Resta, Producto, Cociente, Resto };

// The type's name as SQL Server's messages write it ("numeric" for decimals).
QString nombreTipo(TipoNumero t);

// The numeric (or date) type of a declared column type; unknown for others.
TipoNumero tipoNumeroDe(const TipoSql& t);
// The type SQL Server gives a numeric literal as written: 12 int, 3000000000
// decimal(10,0), 1.50 decimal(3,2), 1e3 float; unknown for anything else.
TipoNumero tipoDeLiteral(QStringView texto);
// The result type of `a op b`; unknown when either is unknown.
TipoNumero tipoResultado(Operacion op, TipoNumero a, TipoNumero b);

// The type of SUM, AVG, MIN or MAX (`funcion` in upper case) over values of type
// `t`: SUM and AVG of an integer type an int (a bigint's a bigint), of money
// money, of decimal(p, s) decimal(38, s), AVG's scale at least 6; MIN and MAX
// their argument's. Unknown for any other function or type.
TipoNumero tipoAgregado(QStringView funcion, TipoNumero t);

// `a op b` with SQL Server's result (null when either is null); `tr` receives
// the result's type. Throws FalloValor: 8134 on a zero divisor, 8115 on
// overflow, 245 for a text that is not a number, 402/8117 for operands the
// operator does not take.
QVariant operar(Operacion op, const QVariant& a, TipoNumero ta, const QVariant& b, TipoNumero tb,
                TipoNumero* tr = nullptr);

}  // namespace ado::embedded::valores
