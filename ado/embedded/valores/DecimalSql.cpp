#include "ado/embedded/valores/DecimalSql.h"

#include "ado/embedded/valores/FalloValor.h"

#include <QLocale>
#include <algorithm>
#include <cstdlib>

namespace ado::embedded::valores {

namespace {

using I128 = __int128;

I128 potencia(int n) {
    I128 p = 1;
    for (int i = 0; i < n; ++i) {
        p *= 10;
    }
    return p;
}

const I128 kLimite = potencia(kPrecisionMaxima);  // 10^38: 38 digits fit below it

I128 absoluto(I128 x) {
    return x < 0 ? -x : x;
}

[[noreturn]] void desborde(const QString& origen, const QString& destino) {
    fallar(8115, QStringLiteral("Arithmetic overflow error converting %1 to data type %2.")
                     .arg(origen, destino));
}

// x / d rounded half away from zero.
I128 dividirRedondeando(I128 x, I128 d) {
    I128 q = x / d;
    const I128 r = x % d;
    if (absoluto(r) * 2 >= absoluto(d)) {
        q += ((x < 0) != (d < 0)) ? -1 : 1;
    }
    return q;
}

// Over 38 digits SQL Server keeps the integer digits and gives up decimals,
// never below six for products and quotients.
TipoDecimal reducir(int p, int s, bool minimoSeis) {
    if (p <= kPrecisionMaxima) {
        return {p, s};
    }
    const int entero = p - s;
    int escala = std::min(s, kPrecisionMaxima - entero);
    if (minimoSeis) {
        escala = entero > 32 ? std::min(s, 6) : std::max(escala, std::min(s, 6));
    } else {
        escala = std::max(escala, 0);
    }
    return {kPrecisionMaxima, escala};
}

// Brings the value to `escala`, failing when it leaves 38 digits.
I128 aEscala(const Decimal& x, int escala) {
    const auto r = x.conEscala(escala);
    if (!r) {
        desborde(QStringLiteral("expression"), QStringLiteral("numeric"));
    }
    return r->unidades();
}

Decimal resultado(I128 v, TipoDecimal t) {
    if (absoluto(v) >= potencia(t.precision)) {
        desborde(QStringLiteral("expression"), QStringLiteral("numeric"));
    }
    return Decimal(v, t.escala);
}

}  // namespace

std::optional<Decimal> Decimal::leer(QStringView texto) {
    const QStringView t = texto.trimmed();
    int i = 0;
    bool negativo = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        negativo = t[i] == QLatin1Char('-');
        ++i;
    }
    I128 v = 0;
    int escala = 0;
    int digitos = 0;
    bool punto = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char('.') && !punto) {
            punto = true;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return std::nullopt;
        }
        if (v == 0 && c == QLatin1Char('0') && !punto) {
            continue;  // leading zeros add no digit
        }
        if (++digitos > kPrecisionMaxima) {
            return std::nullopt;
        }
        v = v * 10 + (c.unicode() - u'0');
        escala += punto ? 1 : 0;
    }
    const bool algunDigito = std::any_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); });
    if (!algunDigito) {
        return std::nullopt;
    }
    return Decimal(negativo ? -v : v, escala);
}

std::optional<Decimal> Decimal::deDouble(double x) {
    if (!(x == x) || x > 1e38 || x < -1e38) {
        return std::nullopt;
    }
    QString s = QString::number(x, 'f', QLocale::FloatingPointShortest);
    if (s.size() > 60) {
        s = QString::number(x, 'f', 17);
    }
    auto d = leer(s);
    while (!d && s.contains(QLatin1Char('.'))) {
        s.chop(1);  // more than 38 digits: the last decimals go
        d = leer(s);
    }
    return d;
}

int Decimal::digitos() const {
    int n = 0;
    for (I128 x = absoluto(v_); x > 0; x /= 10) {
        ++n;
    }
    return std::max(n, escala_ + 1);
}

std::optional<Decimal> Decimal::conEscala(int escala) const {
    if (escala == escala_) {
        return *this;
    }
    if (escala < escala_) {
        return Decimal(dividirRedondeando(v_, potencia(escala_ - escala)), escala);
    }
    const I128 f = potencia(escala - escala_);
    I128 r = 0;
    if (escala > kPrecisionMaxima || __builtin_mul_overflow(v_, f, &r) || absoluto(r) >= kLimite) {
        return std::nullopt;
    }
    return Decimal(r, escala);
}

Decimal Decimal::truncado(int escala) const {
    if (escala >= escala_) {
        return *conEscala(escala);
    }
    return Decimal(v_ / potencia(escala_ - escala), escala);
}

QString Decimal::texto() const {
    QString digitos;
    for (I128 x = absoluto(v_); x > 0; x /= 10) {
        digitos.prepend(QChar(u'0' + static_cast<int>(x % 10)));
    }
    if (digitos.size() <= escala_) {
        digitos = QString(escala_ + 1 - digitos.size(), QLatin1Char('0')) + digitos;
    }
    if (escala_ > 0) {
        digitos.insert(digitos.size() - escala_, QLatin1Char('.'));
    }
    return v_ < 0 ? QLatin1Char('-') + digitos : digitos;
}

double Decimal::aDouble() const {
    // Through the text: strtod gives the nearest double, which a division would not.
    return std::strtod(texto().toLatin1().constData(), nullptr);
}

int Decimal::comparar(const Decimal& o) const {
    const int escala = std::max(escala_, o.escala_);
    const auto a = conEscala(escala);
    const auto b = o.conEscala(escala);
    if (!a || !b) {
        const double x = aDouble();
        const double y = o.aDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return a->v_ < b->v_ ? -1 : (a->v_ > b->v_ ? 1 : 0);
}

TipoDecimal tipoLiteral(const Decimal& d) {
    return {std::min(d.digitos(), kPrecisionMaxima), d.escala()};
}

TipoDecimal tipoSuma(TipoDecimal a, TipoDecimal b) {
    const int s = std::max(a.escala, b.escala);
    const int entero = std::max(a.precision - a.escala, b.precision - b.escala);
    const int p = s + entero + 1;
    if (p <= kPrecisionMaxima) {
        return {p, s};
    }
    return {kPrecisionMaxima, std::max(0, std::min(s, kPrecisionMaxima - entero))};
}

TipoDecimal tipoProducto(TipoDecimal a, TipoDecimal b) {
    return reducir(a.precision + b.precision + 1, a.escala + b.escala, true);
}

TipoDecimal tipoDivision(TipoDecimal a, TipoDecimal b) {
    const int s = std::max(6, a.escala + b.precision + 1);
    return reducir(a.precision - a.escala + b.escala + s, s, true);
}

TipoDecimal tipoSumaAgregada(TipoDecimal a) {
    return {kPrecisionMaxima, a.escala};
}

TipoDecimal tipoPromedio(TipoDecimal a) {
    return {kPrecisionMaxima, std::max(a.escala, 6)};
}

Decimal sumar(const Decimal& a, TipoDecimal ta, const Decimal& b, TipoDecimal tb) {
    const TipoDecimal t = tipoSuma(ta, tb);
    const int comun = std::max(a.escala(), b.escala());
    const Decimal exacto(aEscala(a, comun) + aEscala(b, comun), comun);
    return resultado(aEscala(exacto, t.escala), t);
}

Decimal restar(const Decimal& a, TipoDecimal ta, const Decimal& b, TipoDecimal tb) {
    return sumar(a, ta, Decimal(-b.unidades(), b.escala()), tb);
}

Decimal multiplicar(const Decimal& a, TipoDecimal ta, const Decimal& b, TipoDecimal tb) {
    const TipoDecimal t = tipoProducto(ta, tb);
    I128 v = 0;
    if (__builtin_mul_overflow(a.unidades(), b.unidades(), &v)) {
        desborde(QStringLiteral("expression"), QStringLiteral("numeric"));
    }
    const int escala = a.escala() + b.escala();
    if (escala > t.escala) {
        return resultado(dividirRedondeando(v, potencia(escala - t.escala)), t);
    }
    return resultado(aEscala(Decimal(v, escala), t.escala), t);
}

Decimal dividir(const Decimal& a, TipoDecimal ta, const Decimal& b, TipoDecimal tb) {
    if (b.signo() == 0) {
        fallar(8134, QStringLiteral("Divide by zero error encountered."));
    }
    const TipoDecimal t = tipoDivision(ta, tb);
    // a / b with t.escala decimals: a * 10^(t.escala + b.escala - a.escala) / b.
    const int desplazar = t.escala + b.escala() - a.escala();
    I128 num = a.unidades();
    I128 den = b.unidades();
    if (desplazar >= 0) {
        if (__builtin_mul_overflow(num, potencia(desplazar), &num)) {
            desborde(QStringLiteral("expression"), QStringLiteral("numeric"));
        }
    } else if (__builtin_mul_overflow(den, potencia(-desplazar), &den)) {
        desborde(QStringLiteral("expression"), QStringLiteral("numeric"));
    }
    return resultado(dividirRedondeando(num, den), t);
}

Decimal ajustarDecimal(const Decimal& x, TipoDecimal destino, const QString& origen) {
    const auto r = x.conEscala(destino.escala);
    if (!r || absoluto(r->unidades()) >= potencia(destino.precision)) {
        desborde(origen, QStringLiteral("numeric"));
    }
    return *r;
}

Decimal redondear(const Decimal& x, int n, bool truncar) {
    if (n >= x.escala()) {
        return x;
    }
    const int quitar = x.escala() - n;
    if (quitar > kPrecisionMaxima) {
        return Decimal(0, x.escala());
    }
    const I128 f = potencia(quitar);
    const I128 q = truncar ? x.unidades() / f : dividirRedondeando(x.unidades(), f);
    I128 v = 0;
    if (__builtin_mul_overflow(q, f, &v) || absoluto(v) >= kLimite) {
        desborde(QStringLiteral("expression"), QStringLiteral("numeric"));
    }
    return Decimal(v, x.escala());
}

}  // namespace ado::embedded::valores
