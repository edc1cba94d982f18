#pragma once

// SQL Server's exact numbers: decimal(p, s) values held as a 128-bit integer
// scaled by 10^s, the precision and scale SQL Server gives each result of
// + - * /, SUM and AVG, and the rounding of CAST and ROUND (halves away from
// zero). Overflow is 8115 and division by zero 8134, as on the server.
#include <QString>
#include <optional>

namespace ado::embedded::valores {

constexpr int kPrecisionMaxima = 38;

struct TipoDecimal {
    int precision = 18;
    int escala = 0;
    bool operator==(const TipoDecimal&) const = default;
};

class Decimal {
  public:
    Decimal() = default;
    Decimal(__int128 unidades, int escala) : v_(unidades), escala_(escala) {}

    // "12.50", " -3 ", ".5", "+7.": digits with an optional point; nothing else.
    static std::optional<Decimal> leer(QStringView texto);
    static Decimal deEntero(qint64 n) { return Decimal(n, 0); }
    // The shortest decimal that reads back as `x` (a stored money or decimal
    // value comes back exactly as it was written); none for infinities and NaN.
    static std::optional<Decimal> deDouble(double x);

    __int128 unidades() const { return v_; }
    int escala() const { return escala_; }
    // Digits of the value, at least the scale plus one (SQL Server's precision).
    int digitos() const;
    int signo() const { return v_ < 0 ? -1 : (v_ > 0 ? 1 : 0); }
    // The value with `escala` decimals, rounded half away from zero; nothing
    // when it does not fit 38 digits.
    std::optional<Decimal> conEscala(int escala) const;
    // Cut to `escala` decimals without rounding (ROUND's truncating form).
    Decimal truncado(int escala) const;
    QString texto() const;
    double aDouble() const;
    int comparar(const Decimal& o) const;

  private:
    __int128 v_ = 0;
    int escala_ = 0;
};

// The type SQL Server gives a literal: 123.45 is decimal(5,2), 0.05 decimal(3,2).
TipoDecimal tipoLiteral(const Decimal& d);

// Result types (with the reduction of scale beyond 38 digits).
TipoDecimal tipoSuma(TipoDecimal a, TipoDecimal b);  // also subtraction
TipoDecimal tipoProducto(TipoDecimal a, TipoDecimal b);
TipoDecimal tipoDivision(TipoDecimal a, TipoDecimal b);
TipoDecimal tipoSumaAgregada(TipoDecimal a);  // SUM: decimal(38, s)
TipoDecimal tipoPromedio(TipoDecimal a);      // AVG: decimal(38, max(s, 6))

// The operations, each giving a value of its result type; `origen` names the
// operands' type in the overflow message.
Decimal sumar(const Decimal& a, TipoDecimal ta, const Decimal& b, TipoDecimal tb);
Decimal restar(const Decimal& a, TipoDecimal ta, const Decimal& b, TipoDecimal tb);
Decimal multiplicar(const Decimal& a, TipoDecimal ta, const Decimal& b, TipoDecimal tb);
Decimal dividir(const Decimal& a, TipoDecimal ta, const Decimal& b, TipoDecimal tb);

// CAST(x AS decimal(p, s)): rounded to s decimals; 8115 when it needs more than
// p - s integer digits. `origen` is the source type as the message names it.
Decimal ajustarDecimal(const Decimal& x, TipoDecimal destino,
                       const QString& origen = QStringLiteral("numeric"));

// ROUND(x, n): to n decimals (negative n rounds tens, hundreds...), keeping the
// scale; with `truncar` the digits are cut instead.
Decimal redondear(const Decimal& x, int n, bool truncar = false);

}  // namespace ado::embedded::valores
