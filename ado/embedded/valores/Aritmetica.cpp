#include "ado/embedded/valores/Aritmetica.h"

#include "ado/embedded/valores/AritmeticaFechas.h"
#include "ado/embedded/valores/FalloValor.h"
#include "ado/embedded/valores/FechaSql.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ado::embedded::valores {

namespace {

using Clase = TipoNumero::Clase;

bool esEntera(Clase c) {
    return c == Clase::Entero || c == Clase::EnteroGrande;
}

bool esMoneda(Clase c) {
    return c == Clase::Dinero || c == Clase::DineroPequeno;
}


[[noreturn]] void desborde(TipoNumero t) {
    fallar(8115, QStringLiteral("Arithmetic overflow error converting expression to data type %1.")
                     .arg(nombreTipo(t)));
}

[[noreturn]] void divisionPorCero() {
    fallar(8134, QStringLiteral("Divide by zero error encountered."));
}

// One operand read as the number it holds, with the type it takes.
struct Numero {
    TipoNumero tipo;
    qint64 entero = 0;
    Decimal exacto;
    double real = 0;
};

TipoNumero tipoDeEntero(qint64 v) {
    const bool cabe =
        v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
    return {cabe ? Clase::Entero : Clase::EnteroGrande, {}};
}

// A text operand takes the other operand's type, as SQL Server converts it:
// next to an integer only a whole number reads.
Numero leerNumero(const QVariant& v, TipoNumero declarado, bool otroEntero = false) {
    Numero n;
    const auto tipo = v.typeId();
    if (tipo == QMetaType::LongLong || tipo == QMetaType::Int || tipo == QMetaType::Bool) {
        n.entero = v.toLongLong();
        n.exacto = Decimal::deEntero(n.entero);
        n.real = static_cast<double>(n.entero);
        n.tipo = declarado.conocido() ? declarado : tipoDeEntero(n.entero);
        return n;
    }
    if (tipo == QMetaType::Double) {
        n.real = v.toDouble();
        if (declarado.clase == Clase::Flotante) {
            n.tipo = declarado;
            return n;
        }
        const auto d = Decimal::deDouble(n.real);
        if (!d) {
            n.tipo = {Clase::Flotante, {}};  // past 38 digits only a float holds it
            return n;
        }
        n.exacto = *d;
        n.tipo = declarado.conocido() && !esEntera(declarado.clase)
                     ? declarado
                     : TipoNumero{Clase::Decimal, tipoLiteral(*d)};
        return n;
    }
    if (tipo == QMetaType::QString) {
        const QString texto = v.toString().trimmed();
        bool ok = false;
        const qint64 i = texto.toLongLong(&ok);
        if (ok) {
            return leerNumero(QVariant(i), declarado);
        }
        const auto d = Decimal::leer(texto);
        if (d && !otroEntero) {
            return leerNumero(QVariant(d->aDouble()), declarado);
        }
        if (otroEntero) {
            fallar(245, QStringLiteral("Conversion failed when converting the varchar value '%1' "
                                       "to data type int.")
                            .arg(v.toString()));
        }
        fallar(8114, QStringLiteral("Error converting data type varchar to numeric."));
    }
    fallar(8117, QStringLiteral("Operand data type varbinary is invalid for this operator."));
}

QVariant enteros(Operacion op, const Numero& a, const Numero& b, TipoNumero t) {
    const __int128 x = a.entero;
    const __int128 y = b.entero;
    __int128 r = 0;
    switch (op) {
        case Operacion::Suma:
            r = x + y;
            break;
        case Operacion::Resta:
            r = x - y;
            break;
        case Operacion::Producto:
            r = x * y;
            break;
        case Operacion::Cociente:
        case Operacion::Resto:
            if (y == 0) {
                divisionPorCero();
            }
            r = op == Operacion::Cociente ? x / y : x % y;  // truncated, as SQL Server divides
            break;
    }
    const bool grande = t.clase == Clase::EnteroGrande;
    const __int128 maximo =
        grande ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint32>::max();
    const __int128 minimo =
        grande ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint32>::min();
    if (r > maximo || r < minimo) {
        desborde(t);
    }
    return QVariant(static_cast<qint64>(r));
}

QVariant flotantes(Operacion op, const Numero& a, const Numero& b) {
    switch (op) {
        case Operacion::Suma:
            return QVariant(a.real + b.real);
        case Operacion::Resta:
            return QVariant(a.real - b.real);
        case Operacion::Producto:
            return QVariant(a.real * b.real);
        case Operacion::Cociente:
            if (b.real == 0) {
                divisionPorCero();
            }
            return QVariant(a.real / b.real);
        case Operacion::Resto:
            break;
    }
    const TipoNumero otro = a.tipo.clase == Clase::Flotante ? b.tipo : a.tipo;
    fallar(402, QStringLiteral("The data types float and %1 are incompatible in the modulo "
                               "operator.")
                    .arg(nombreTipo(otro)));
}

// The exact remainder, with the sign of the dividend.
Decimal resto(const Decimal& a, const Decimal& b) {
    if (b.signo() == 0) {
        divisionPorCero();
    }
    const int escala = std::max(a.escala(), b.escala());
    const auto x = a.conEscala(escala);
    const auto y = b.conEscala(escala);
    if (!x || !y) {
        fallar(8115, QStringLiteral("Arithmetic overflow error converting expression to data "
                                    "type numeric."));
    }
    return Decimal(x->unidades() % y->unidades(), escala);
}

Decimal exacta(Operacion op, const Numero& a, const Numero& b, TipoDecimal ta, TipoDecimal tb) {
    switch (op) {
        case Operacion::Suma:
            return sumar(a.exacto, ta, b.exacto, tb);
        case Operacion::Resta:
            return restar(a.exacto, ta, b.exacto, tb);
        case Operacion::Producto:
            return multiplicar(a.exacto, ta, b.exacto, tb);
        case Operacion::Cociente:
            return dividir(a.exacto, ta, b.exacto, tb);
        case Operacion::Resto:
            break;
    }
    return resto(a.exacto, b.exacto);
}

// money and smallmoney keep four decimals within their range.
QVariant moneda(const Decimal& exacto, TipoNumero t) {
    const auto r = exacto.conEscala(4);
    const __int128 limite =
        t.clase == Clase::Dinero ? std::numeric_limits<qint64>::max() : 2147483647;
    if (!r || r->unidades() > limite || r->unidades() < -limite - 1) {
        desborde(t);
    }
    return QVariant(r->aDouble());
}

QVariant calcular(Operacion op, const Numero& x, const Numero& y, TipoNumero* tr);

bool esNumeroQ(const QVariant& v) {
    const auto t = v.typeId();
    return t == QMetaType::LongLong || t == QMetaType::Int || t == QMetaType::Double;
}

// datetime + n and datetime - n (as GETDATE() - 1): n days, the fraction as
// time of day, in the stored form; nothing when the operands are not that.
std::optional<QVariant> fechaMasDias(Operacion op, const QVariant& a, const QVariant& b) {
    if (op != Operacion::Suma && op != Operacion::Resta) {
        return std::nullopt;
    }
    const bool fechaA = a.typeId() == QMetaType::QString && esNumeroQ(b);
    const bool fechaB = op == Operacion::Suma && b.typeId() == QMetaType::QString && esNumeroQ(a);
    if (!fechaA && !fechaB) {
        return std::nullopt;
    }
    const auto m = leerGuardada((fechaA ? a : b).toString());
    if (!m) {
        return std::nullopt;
    }
    const double dias = (fechaA ? b : a).toDouble() * (op == Operacion::Resta ? -1 : 1);
    const double total = static_cast<double>(m->fecha.toJulianDay()) * 86400000.0 + m->ms +
                         std::round(dias * 86400000.0);
    const auto dia = static_cast<qint64>(std::floor(total / 86400000.0));
    Momento r{QDate::fromJulianDay(dia),
              static_cast<int>(total - static_cast<double>(dia) * 86400000.0)};
    r = ajustar(r, ClaseFecha::DateTime);
    if (!r.fecha.isValid() || !enRango(r, ClaseFecha::DateTime)) {
        fallar(517, QStringLiteral("Adding a value to a 'datetime' column caused an overflow."));
    }
    return QVariant(formaGuardada(r));
}

}  // namespace

QString nombreTipo(TipoNumero t) {
    switch (t.clase) {
        case Clase::Entero:
            return QStringLiteral("int");
        case Clase::EnteroGrande:
            return QStringLiteral("bigint");
        case Clase::Flotante:
            return QStringLiteral("float");
        case Clase::Dinero:
            return QStringLiteral("money");
        case Clase::DineroPequeno:
            return QStringLiteral("smallmoney");
        case Clase::DateTime:
            return QStringLiteral("datetime");
        case Clase::SmallDateTime:
            return QStringLiteral("smalldatetime");
        case Clase::Date:
            return QStringLiteral("date");
        case Clase::Time:
            return QStringLiteral("time");
        case Clase::DateTime2:
            return QStringLiteral("datetime2");
        case Clase::DateTimeOffset:
            return QStringLiteral("datetimeoffset");
        default:
            return QStringLiteral("numeric");
    }
}

int TipoNumero::codigo() const {
    if (clase == Clase::Decimal) {
        return 1000 + decimal.precision * 100 + decimal.escala;
    }
    if (clase == Clase::Entero && digitosLiteral > 0) {
        return 20 + digitosLiteral;
    }
    return static_cast<int>(clase);
}

TipoNumero TipoNumero::deCodigo(qint64 codigo) {
    if (codigo >= 1000) {
        const int pe = static_cast<int>(codigo - 1000);
        const int p = std::clamp(pe / 100, 1, kPrecisionMaxima);
        return {Clase::Decimal, {p, std::clamp(pe % 100, 0, p)}};
    }
    if (codigo > 20 && codigo <= 30) {
        TipoNumero t{Clase::Entero, {}};
        t.digitosLiteral = static_cast<int>(codigo - 20);
        return t;
    }
    if (codigo >= static_cast<int>(Clase::DateTime) &&
        codigo <= static_cast<int>(Clase::DateTimeOffset)) {
        return {static_cast<Clase>(codigo), {}};
    }
    if (codigo <= 0 || codigo > static_cast<int>(Clase::Decimal)) {
        return {};
    }
    return {static_cast<Clase>(codigo), {}};
}

TipoDecimal TipoNumero::comoDecimal() const {
    switch (clase) {
        case Clase::Entero:
            return {digitosLiteral > 0 ? digitosLiteral : 10, 0};
        case Clase::EnteroGrande:
            return {19, 0};
        case Clase::Dinero:
            return {19, 4};
        case Clase::DineroPequeno:
            return {10, 4};
        default:
            return decimal;
    }
}

TipoNumero tipoNumeroDe(const TipoSql& t) {
    if (esUnoDe(t.base, {"int", "smallint", "tinyint", "bit"})) {
        return {Clase::Entero, {}};
    }
    if (t.base == QLatin1String("bigint")) {
        return {Clase::EnteroGrande, {}};
    }
    if (esUnoDe(t.base, {"float", "real"})) {
        return {Clase::Flotante, {}};
    }
    if (t.base == QLatin1String("money")) {
        return {Clase::Dinero, {}};
    }
    if (t.base == QLatin1String("smallmoney")) {
        return {Clase::DineroPequeno, {}};
    }
    if (esUnoDe(t.base, {"decimal", "numeric"})) {
        const int p = t.precision > 0 ? t.precision : 18;
        return {Clase::Decimal, {p, std::max(0, t.escala)}};
    }
    const struct {
        const char* base;
        Clase clase;
    } fechas[] = {{"datetime", Clase::DateTime},   {"smalldatetime", Clase::SmallDateTime},
                  {"date", Clase::Date},           {"time", Clase::Time},
                  {"datetime2", Clase::DateTime2}, {"datetimeoffset", Clase::DateTimeOffset}};
    for (const auto& f : fechas) {
        if (t.base == QLatin1String(f.base)) {
            return {f.clase, {}};
        }
    }
    return {};
}

TipoNumero tipoDeLiteral(QStringView texto) {
    if (texto.contains(QLatin1Char('e')) || texto.contains(QLatin1Char('E'))) {
        bool ok = false;
        texto.toDouble(&ok);
        return ok ? TipoNumero{Clase::Flotante, {}} : TipoNumero{};
    }
    const auto d = Decimal::leer(texto);
    if (!d) {
        return {};
    }
    if (!texto.contains(QLatin1Char('.'))) {
        bool ok = false;
        const qint64 v = texto.toLongLong(&ok);
        if (ok && v <= std::numeric_limits<qint32>::max()) {
            TipoNumero t{Clase::Entero, {}};
            t.digitosLiteral = std::max(1, static_cast<int>(QString::number(v).size()));
            return t;
        }
    }
    // SQL Server counts the digits as written: 1.50 is decimal(3,2), 0.05 decimal(3,2).
    int digitos = 0;
    bool significativo = false;
    for (const QChar c : texto) {
        if (c.isDigit() && (c != QLatin1Char('0') || significativo)) {
            significativo = true;
            ++digitos;
        } else if (c == QLatin1Char('0') && !significativo) {
            continue;
        }
    }
    const int escala = d->escala();
    return {Clase::Decimal, {std::clamp(std::max(digitos, escala), 1, kPrecisionMaxima), escala}};
}

TipoNumero tipoResultado(Operacion op, TipoNumero a, TipoNumero b) {
    if (a.esFecha() || b.esFecha()) {
        return tipoResultadoFecha(a, b);
    }
    if (!a.conocido() || !b.conocido()) {
        return {};
    }
    if (a.clase == Clase::Flotante || b.clase == Clase::Flotante) {
        return {Clase::Flotante, {}};
    }
    if (esEntera(a.clase) && esEntera(b.clase)) {
        const bool grande = a.clase == Clase::EnteroGrande || b.clase == Clase::EnteroGrande;
        return {grande ? Clase::EnteroGrande : Clase::Entero, {}};
    }
    if (a.clase != Clase::Decimal && b.clase != Clase::Decimal) {
        const bool pequeno = a.clase != Clase::Dinero && b.clase != Clase::Dinero;
        return {pequeno ? Clase::DineroPequeno : Clase::Dinero, {}};
    }
    const TipoDecimal x = a.comoDecimal();
    const TipoDecimal y = b.comoDecimal();
    switch (op) {
        case Operacion::Producto:
            return {Clase::Decimal, tipoProducto(x, y)};
        case Operacion::Cociente:
            return {Clase::Decimal, tipoDivision(x, y)};
        default:
            return {Clase::Decimal, tipoSuma(x, y)};
    }
}

TipoNumero tipoAgregado(QStringView funcion, TipoNumero t) {
    const bool suma = funcion == u"SUM";
    const bool media = funcion == u"AVG";
    if (funcion == u"MIN" || funcion == u"MAX") {
        TipoNumero r = t;
        r.digitosLiteral = 0;  // a column's value now, not the literal as written
        return r;
    }
    if ((!suma && !media) || t.esFecha()) {
        return {};
    }
    switch (t.clase) {
        case Clase::Entero:
        case Clase::EnteroGrande:
        case Clase::Flotante:
            return {t.clase, {}};
        case Clase::Dinero:
        case Clase::DineroPequeno:
            return {Clase::Dinero, {}};
        case Clase::Decimal: {
            const TipoDecimal d = t.comoDecimal();
            return {Clase::Decimal, {38, suma ? d.escala : std::max(d.escala, 6)}};
        }
        default:
            return {};
    }
}

QVariant operar(Operacion op, const QVariant& a, TipoNumero ta, const QVariant& b, TipoNumero tb,
                TipoNumero* tr) {
    if (a.isNull() || b.isNull()) {
        if (tr) {
            *tr = tipoResultado(op, ta, tb);
        }
        return QVariant();
    }
    if (ta.esFecha() || tb.esFecha()) {
        // An operand of unknown type is judged by its value: 206 for a date
        // beside a number as much as at translation.
        auto porValor = [](TipoNumero t, const QVariant& v) {
            if (t.conocido() || v.typeId() == QMetaType::QString) {
                return t;
            }
            return v.typeId() == QMetaType::Double ? TipoNumero{Clase::Decimal, {18, 0}}
                                                   : TipoNumero{Clase::Entero, {}};
        };
        exigirOperandos(op, porValor(ta, a), porValor(tb, b));
        if (tr) {
            *tr = tipoResultado(op, ta, tb);
        }
        if (const auto r = operarFechas(op, a, ta, b, tb)) {
            return *r;
        }
    }
    if (const auto fecha = fechaMasDias(op, a, b)) {
        return *fecha;
    }
    const bool textoA = a.typeId() == QMetaType::QString;
    const bool textoB = b.typeId() == QMetaType::QString;
    const Numero x = textoA && !textoB ? Numero{} : leerNumero(a, ta);
    const Numero y = leerNumero(b, tb, textoB && !textoA && esEntera(x.tipo.clase));
    const Numero xx = textoA && !textoB ? leerNumero(a, ta, esEntera(y.tipo.clase)) : x;
    return calcular(op, xx, y, tr);
}

namespace {

QVariant calcular(Operacion op, const Numero& x, const Numero& y, TipoNumero* tr) {
    const TipoNumero t = tipoResultado(op, x.tipo, y.tipo);
    if (tr) {
        *tr = t;
    }
    if (t.clase == Clase::Flotante) {
        return flotantes(op, x, y);
    }
    if (esEntera(t.clase)) {
        return enteros(op, x, y, t);
    }
    const Decimal r = exacta(op, x, y, x.tipo.comoDecimal(), y.tipo.comoDecimal());
    if (esMoneda(t.clase)) {
        return moneda(r, t);
    }
    return QVariant(r.aDouble());
}

}  // namespace

}  // namespace ado::embedded::valores
