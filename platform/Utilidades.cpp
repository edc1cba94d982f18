#include "platform/Utilidades.h"

#include "platform/RunError.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace platform {

namespace {

bool esSeparador(QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// "&H..." and "&O...": the runtime reads them as 16-bit when they fit in four
// hex (six octal) digits and as 32-bit otherwise, both signed.
double enteroConBase(QStringView t, int base) {
    const int maximo = base == 16 ? 8 : 11;
    qsizetype n = 0;
    std::uint64_t valor = 0;
    while (n < t.size() && n < maximo) {
        const int d = QChar(t[n]).digitValue();
        const bool hex =
            base == 16 && t[n].toLower() >= QLatin1Char('a') && t[n].toLower() <= QLatin1Char('f');
        if (!(d >= 0 && d < base) && !hex) {
            break;
        }
        valor = valor * base + (hex ? 10 + (t[n].toLower().unicode() - 'a') : d);
        ++n;
    }
    if (valor <= 0xFFFF && n <= (base == 16 ? 4 : 6)) {
        return double(std::int16_t(std::uint16_t(valor)));
    }
    return double(std::int32_t(std::uint32_t(valor)));
}

// The leading number of `t` (blanks already removed) as C-locale text for strtod.
QByteArray numeroInicial(QStringView t, QChar separador) {
    QByteArray out;
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        out.append(char(t[i++].unicode()));
    }
    auto digitos = [&] {
        while (i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9')) {
            out.append(char(t[i++].unicode()));
        }
    };
    digitos();
    if (i < t.size() && t[i] == separador) {
        out.append('.');
        ++i;
        digitos();
    }
    if (i + 1 < t.size() && QStringLiteral("EeDd").contains(t[i])) {
        qsizetype j = i + 1;
        QByteArray exp("e");
        if (t[j] == QLatin1Char('+') || t[j] == QLatin1Char('-')) {
            exp.append(char(t[j++].unicode()));
        }
        if (j < t.size() && t[j] >= QLatin1Char('0') && t[j] <= QLatin1Char('9')) {
            out.append(exp);
            i = j;
            digitos();
        }
    }
    return out;
}

}  // namespace

QString BarraFinal(const QString& carpeta) {
    if (carpeta.isEmpty()) {
        return {};
    }
    qsizetype fin = carpeta.size();
    while (fin > 0 && esSeparador(carpeta[fin - 1])) {
        --fin;
    }
    return carpeta.left(fin) + QLatin1Char('/');
}

QString TextoCampo(const QVariant& valor) {
    if (!valor.isValid() || valor.isNull()) {
        return {};
    }
    switch (valor.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            return FormatoNumero(valor.toDouble());
        case QMetaType::QDate:
            return valor.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        case QMetaType::QDateTime: {
            const QDateTime t = valor.toDateTime();
            return t.time() == QTime(0, 0) ? t.toString(QStringLiteral("dd/MM/yyyy"))
                                           : t.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        }
        default:
            return valor.toString();
    }
}

double ValorNumerico(const QString& texto) {
    return ValorNumerico(texto, SeparadorDecimal());
}

double ValorNumerico(const QString& texto, QChar separador) {
    QString t = texto;
    t.remove(QLatin1Char(' ')).remove(QLatin1Char('\t')).remove(QLatin1Char('\n'));
    double valor = 0;
    if (t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
        valor = enteroConBase(QStringView(t).mid(2), 16);
    } else if (t.startsWith(QLatin1String("&O"), Qt::CaseInsensitive)) {
        valor = enteroConBase(QStringView(t).mid(2), 8);
    } else {
        const QByteArray numero = numeroInicial(t, separador);
        valor = numero.isEmpty() ? 0 : std::strtod(numero.constData(), nullptr);
    }
    // The currency type: 64-bit integer of ten-thousandths.
    constexpr double kLimite = 922337203685477.5807;
    if (!std::isfinite(valor) || std::fabs(valor) > kLimite) {
        throw RunError(err::kOverflow, QStringLiteral("Desbordamiento"), texto);
    }
    const double fijo = std::nearbyint(valor * 10000.0) / 10000.0;
    return fijo == 0 ? 0.0 : fijo;  // never "-0"
}

QString Recortar(const QString& texto, int largo) {
    return texto.left(largo < 0 ? 0 : largo);
}

int ContarPalabras(const QString& texto) {
    return int(texto.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
}

QString Reemplazar(const QString& texto, const QString& buscar, const QString& nuevo) {
    if (buscar.isEmpty()) {
        return texto;  // Qt would insert `nuevo` between every character
    }
    QString out = texto;
    return out.replace(buscar, nuevo, Qt::CaseInsensitive);
}

namespace {

char16_t mayusculaAscii(char16_t c) {
    return (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c;
}

bool soloAscii(QStringView texto) {
    char16_t todos = 0;
    for (const QChar c : texto) {
        todos |= c.unicode();
    }
    return todos < 0x80;
}

}  // namespace

bool ContieneTexto(QStringView texto, QLatin1StringView palabra) {
    const qsizetype m = palabra.size();
    if (m == 0) {
        return true;
    }
    const auto* p = reinterpret_cast<const char16_t*>(texto.utf16());
    const qsizetype n = texto.size();
    const char16_t primero = mayusculaAscii(char16_t(palabra[0].unicode()));
    for (qsizetype i = 0; i + m <= n; ++i) {
        // Cheap filter first: clearing the case bit keeps every true match.
        if ((p[i] & ~0x20) != (primero & ~0x20) || mayusculaAscii(p[i]) != primero) {
            continue;
        }
        qsizetype k = 1;
        while (k < m &&
               mayusculaAscii(p[i + k]) == mayusculaAscii(char16_t(palabra[k].unicode()))) {
            ++k;
        }
        if (k == m) {
            return true;
        }
    }
    return !soloAscii(texto) && texto.contains(palabra, Qt::CaseInsensitive);
}

int InStr(const QString& texto, const QString& buscar, int desde) {
    if (desde < 1) {
        throw RunError(err::kInvalidCall,
                       QStringLiteral("Llamada a procedimiento o argumento no válido"));
    }
    if (desde > texto.size() + 1) {
        return 0;
    }
    if (buscar.isEmpty()) {
        return desde;
    }
    return int(texto.indexOf(buscar, desde - 1, Qt::CaseInsensitive)) + 1;
}

bool IgualesTexto(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString TrimBlancos(const QString& texto) {
    qsizetype inicio = 0;
    qsizetype fin = texto.size();
    while (inicio < fin && texto[inicio] == QLatin1Char(' ')) {
        ++inicio;
    }
    while (fin > inicio && texto[fin - 1] == QLatin1Char(' ')) {
        --fin;
    }
    return texto.mid(inicio, fin - inicio);
}

QString FormatoNumero(double valor) {
    return FormatoNumero(valor, SeparadorDecimal());
}

QString FormatoNumero(double valor, QChar separador) {
    if (valor == 0) {
        return QStringLiteral("0");
    }
    // Fifteen significant digits; exponent form from 1E+15 and below 1E-04, as "1E-05".
    QString s = QString::number(valor, 'g', 15);
    s.replace(QLatin1Char('e'), QLatin1Char('E'));
    s.replace(QLatin1Char('.'), separador);
    return s;
}

QChar SeparadorDecimal() {
    const QString p = QLocale::system().decimalPoint();
    return p.isEmpty() ? QLatin1Char('.') : p.front();
}

}  // namespace platform
