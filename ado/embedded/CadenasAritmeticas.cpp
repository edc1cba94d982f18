#include "ado/embedded/CadenasAritmeticas.h"

#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/valores/AritmeticaFechas.h"
#include "ado/embedded/valores/FalloValor.h"

#include <algorithm>

namespace ado::embedded {

using valores::Operacion;
using valores::TipoNumero;

namespace {

// SQL Server refuses an operator a date type does not take when it compiles
// the statement, whatever the values.
void exigirAlTraducir(Operacion op, TipoNumero a, TipoNumero b) {
    try {
        valores::exigirOperandos(op, a, b);
    } catch (const valores::FalloValor& f) {
        lanzarNativo(f.nativo, f.mensaje);
    }
}

void poner(QString& out, const QString& pieza) {
    if (!out.isEmpty() && !out.endsWith(QLatin1Char('(')) && !out.endsWith(QLatin1Char('.'))) {
        out += QLatin1Char(' ');
    }
    out += pieza;
}

// A chain of "+" as one call folded from the left: qx_suma(a, b, c...). Past
// the arguments one call takes, the operands go in qx_lista groups (and groups
// of groups), which keeps the nesting shallow whatever the chain's length.
QString llamadaSuma(QStringList operandos) {
    constexpr qsizetype kArgumentos = 100;  // below SQLite's 127
    while (operandos.size() > kArgumentos) {
        QStringList grupos;
        for (qsizetype i = 0; i < operandos.size(); i += kArgumentos) {
            grupos << QStringLiteral("qx_lista(") +
                          operandos.mid(i, kArgumentos).join(QStringLiteral(", ")) +
                          QLatin1Char(')');
        }
        operandos = std::move(grupos);
    }
    return QStringLiteral("qx_suma(") + operandos.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Whether the parenthesis that opens `s` is the one that closes it.
bool entreParentesis(const QString& s) {
    return s.startsWith(QLatin1Char('(')) && primerParentesisCierraAlFinal(s);
}

Operacion operacionDe(QChar op) {
    switch (op.unicode()) {
        case '-':
            return Operacion::Resta;
        case '*':
            return Operacion::Producto;
        case '/':
            return Operacion::Cociente;
        case '%':
            return Operacion::Resto;
        default:
            return Operacion::Suma;
    }
}

const char* funcionDe(QChar op) {
    switch (op.unicode()) {
        case '-':
            return "qx_resta";
        case '*':
            return "qx_producto";
        case '/':
            return "qx_cociente";
        default:
            return "qx_resto";
    }
}

}  // namespace

CadenasAritmeticas::CadenasAritmeticas(Tipos& tipos,
                                       std::function<TipoNumero(const QString&)> tipoExterno)
    : tipoExterno_(std::move(tipoExterno)), tipos_(tipos) {}

void CadenasAritmeticas::abrirNivel(int pos) {
    niveles_.push_back(Nivel{pos, pos, {}, {}});
}

void CadenasAritmeticas::cerrarNivel(QString& out) {
    cerrarSumas(out);
    if (niveles_.size() > 1) {
        niveles_.pop_back();
    }
}

void CadenasAritmeticas::delimitar(QString& out) {
    cerrarSumas(out);
}

void CadenasAritmeticas::empezar(int pos) {
    niveles_.back().inicio = pos;
    niveles_.back().inicioTermino = pos;
}

void CadenasAritmeticas::aditivo(QString& out, QChar op) {
    cerrarTermino(out);
    const int pos = static_cast<int>(out.size());
    niveles_.back().cortes.push_back({pos, op});
    niveles_.back().inicioTermino = pos;
}

void CadenasAritmeticas::multiplicativo(QString& out, QChar op) {
    niveles_.back().cortesMul.push_back({static_cast<int>(out.size()), op});
}

void CadenasAritmeticas::terminar(QString& out) {
    while (!niveles_.empty()) {
        cerrarSumas(out);
        niveles_.pop_back();
    }
    niveles_.push_back(Nivel{});
}

void CadenasAritmeticas::registrar(const QString& texto, TipoNumero tipo) {
    if (tipo.conocido()) {
        tipos_.insert(texto, tipo);
    }
}

TipoNumero CadenasAritmeticas::tipoDe(QString operando) const {
    operando = operando.trimmed();
    while (entreParentesis(operando)) {
        operando = operando.mid(1, operando.size() - 2).trimmed();
    }
    if (const auto it = tipos_.constFind(operando); it != tipos_.cend()) {
        return *it;
    }
    if (operando.startsWith(QLatin1Char('-')) || operando.startsWith(QLatin1Char('+'))) {
        return tipoDe(operando.mid(1));
    }
    if (!operando.isEmpty() && (operando[0].isDigit() || operando[0] == QLatin1Char('.'))) {
        return valores::tipoDeLiteral(operando);
    }
    return tipoExterno_ ? tipoExterno_(operando) : TipoNumero{};
}

QStringList CadenasAritmeticas::operandos(const QString& out, int inicio,
                                          const std::vector<Corte>& cortes) {
    QStringList r;
    int desde = inicio;
    for (const Corte& c : cortes) {
        r << out.mid(desde, c.pos - desde).trimmed();
        desde = c.pos;
    }
    r << out.mid(desde).trimmed();
    return r;
}

QString CadenasAritmeticas::llamada(const char* funcion, const QString& a, const QString& b,
                                    Operacion op) {
    const TipoNumero ta = tipoDe(a);
    const TipoNumero tb = tipoDe(b);
    exigirAlTraducir(op, ta, tb);
    QString s = QLatin1String(funcion) + QLatin1Char('(') + a + QStringLiteral(", ") + b;
    if (ta.conocido() || tb.conocido()) {
        s += QStringLiteral(", %1, %2").arg(ta.codigo()).arg(tb.codigo());
    }
    s += QLatin1Char(')');
    registrar(s, valores::tipoResultado(op, ta, tb));
    return s;
}

QString CadenasAritmeticas::bits(const QString& a, const QString& b, QChar op) {
    const TipoNumero ta = tipoDe(a);
    const TipoNumero tb = tipoDe(b);
    const QString s = QStringLiteral("qx_bits(") + a + QStringLiteral(", ") + b +
                      QStringLiteral(", '") + op + QStringLiteral("', ") +
                      QString::number(ta.codigo()) + QStringLiteral(", ") +
                      QString::number(tb.codigo()) + QLatin1Char(')');
    using C = TipoNumero::Clase;
    const auto entera = [](TipoNumero t) {
        return t.clase == C::Entero || t.clase == C::EnteroGrande;
    };
    if (entera(ta) && entera(tb)) {
        registrar(s, {ta.clase == C::EnteroGrande || tb.clase == C::EnteroGrande ? C::EnteroGrande
                                                                                 : C::Entero,
                      {}});
    }
    return s;
}

QString CadenasAritmeticas::suma(QStringList sumandos) {
    const bool conFechas = std::any_of(sumandos.begin(), sumandos.end(),
                                       [this](const QString& x) { return tipoDe(x).esFecha(); });
    if (conFechas) {
        // A date in the chain: each "+" on its own, typed, from the left (qx_suma
        // would join two dates' texts).
        QString acumulado = sumandos.front();
        for (qsizetype i = 1; i < sumandos.size(); ++i) {
            acumulado = llamada("qx_mas", acumulado, sumandos[i], Operacion::Suma);
        }
        return acumulado;
    }
    TipoNumero t = tipoDe(sumandos.front());
    for (qsizetype i = 0; i < sumandos.size(); ++i) {
        const TipoNumero ti = tipoDe(sumandos[i]);
        if (i > 0) {
            t = valores::tipoResultado(Operacion::Suma, t, ti);
        }
        if (ti.clase == TipoNumero::Clase::Flotante && !tipos_.contains(sumandos[i])) {
            // A float column: qx_suma learns from the mark that it adds in binary.
            sumandos[i] = QStringLiteral("qx_flotante(") + sumandos[i] + QLatin1Char(')');
        }
    }
    const std::optional<int> tope = topeTextos(sumandos);
    QString s = llamadaSuma(std::move(sumandos));
    if (tope) {
        s = QStringLiteral("substr(%1, 1, %2)").arg(s).arg(*tope);
    }
    if (t.clase == TipoNumero::Clase::Entero) {
        // ints add as int: past its range the sum fails as on the server.
        s = QStringLiteral("qx_int(") + s + QLatin1Char(')');
    }
    registrar(s, t);
    return s;
}

std::optional<int> CadenasAritmeticas::topeTextos(const QStringList& sumandos) const {
    if (!tipoTexto_) {
        return std::nullopt;
    }
    qint64 largo = 0;
    bool unicode = false;
    for (const QString& x : sumandos) {
        const TipoSql t = tipoTexto_(x);
        if (!t.esTexto() || t.largo <= 0 || t.base == QLatin1String("uniqueidentifier")) {
            return std::nullopt;
        }
        largo += t.largo;
        unicode = unicode || t.esUnicode();
    }
    const int tope = unicode ? 4000 : 8000;
    return largo > tope ? std::optional<int>(tope) : std::nullopt;
}

void CadenasAritmeticas::cerrarTermino(QString& out) {
    Nivel& n = niveles_.back();
    if (n.cortesMul.empty()) {
        return;
    }
    const QStringList factores = operandos(out, n.inicioTermino, n.cortesMul);
    QString acumulado = factores.front();
    for (std::size_t k = 0; k < n.cortesMul.size(); ++k) {
        const QChar op = n.cortesMul[k].op;
        acumulado = llamada(funcionDe(op), acumulado, factores[static_cast<qsizetype>(k) + 1],
                            operacionDe(op));
    }
    out.truncate(n.inicioTermino);
    poner(out, acumulado);
    n.cortesMul.clear();
}

void CadenasAritmeticas::cerrarSumas(QString& out) {
    cerrarTermino(out);
    Nivel& n = niveles_.back();
    if (n.cortes.empty()) {
        return;
    }
    const QStringList terminos = operandos(out, n.inicio, n.cortes);
    QString acumulado = terminos.front();
    std::size_t k = 0;
    while (k < n.cortes.size()) {
        if (n.cortes[k].op == QLatin1Char('-')) {
            acumulado = llamada("qx_resta", acumulado, terminos[static_cast<qsizetype>(k) + 1],
                                Operacion::Resta);
            ++k;
            continue;
        }
        if (n.cortes[k].op != QLatin1Char('+')) {
            acumulado = bits(acumulado, terminos[static_cast<qsizetype>(k) + 1], n.cortes[k].op);
            ++k;
            continue;
        }
        QStringList sumandos{acumulado};
        while (k < n.cortes.size() && n.cortes[k].op == QLatin1Char('+')) {
            sumandos << terminos[static_cast<qsizetype>(k) + 1];
            ++k;
        }
        acumulado = suma(std::move(sumandos));
    }
    out.truncate(n.inicio);
    poner(out, acumulado);
    n.cortes.clear();
    n.inicioTermino = static_cast<int>(out.size());
}

bool primerParentesisCierraAlFinal(const QString& s) {
    int nivel = 0;
    bool cadena = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('\'')) {
            cadena = !cadena;
        } else if (!cadena && c == QLatin1Char('(')) {
            ++nivel;
        } else if (!cadena && c == QLatin1Char(')') && --nivel == 0) {
            return i == s.size() - 1;
        }
    }
    return false;
}

}  // namespace ado::embedded
