// FORMAT(value, format [, culture]) with .NET's format strings, as the server
// runs them: the standard ones for numbers (N, F, D, C, P, X, E, G) and dates
// (d, D, t, T, g, G, f, F, M, Y, s) and the custom patterns ("#,##0.00",
// "dd/MM/yyyy HH:mm"), in the invariant culture, English or Spanish ones, or
// the session's language when none is given. A format it cannot read gives
// NULL, as on the server; a culture it does not know is error 9818.
#include "ado/embedded/FuncionesSql.h"
#include "ado/embedded/valores/Idiomas.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace ado::embedded {

using namespace sql;

namespace {

struct Cultura {
    QLocale locale;
    bool espanol = false;
    bool invariante = false;
};

std::optional<Cultura> leerCultura(const QString& nombre) {
    if (nombre.isEmpty()) {
        return Cultura{QLocale::c(), false, true};
    }
    const QLocale l(nombre);
    if (l.language() == QLocale::C || l.language() == QLocale::AnyLanguage) {
        return std::nullopt;
    }
    return Cultura{l, l.language() == QLocale::Spanish, false};
}

QString separadorMiles(const Cultura& c) {
    return c.invariante ? QStringLiteral(",") : c.locale.groupSeparator();
}

QString separadorDecimal(const Cultura& c) {
    return c.invariante ? QStringLiteral(".") : c.locale.decimalPoint();
}

// |x| with `decimales` digits, grouped when asked, in the culture's signs.
QString digitos(const Cultura& c, double x, int decimales, bool agrupar, int minimoEntero = 1) {
    QString s = QString::number(std::fabs(x), 'f', decimales);
    QString entera = s.section(QLatin1Char('.'), 0, 0);
    const QString fraccion = s.section(QLatin1Char('.'), 1);
    if (entera == QLatin1String("0") && minimoEntero == 0) {
        entera.clear();
    }
    while (entera.size() < minimoEntero) {
        entera.prepend(QLatin1Char('0'));
    }
    if (agrupar) {
        for (qsizetype k = entera.size() - 3; k > 0; k -= 3) {
            entera.insert(k, separadorMiles(c));
        }
    }
    return fraccion.isEmpty() ? entera : entera + separadorDecimal(c) + fraccion;
}

QString signo(double x, const QString& cuerpo) {
    return x < 0 && cuerpo.contains(QRegularExpression(QStringLiteral("[1-9]")))
               ? QLatin1Char('-') + cuerpo
               : cuerpo;
}

// "N2", "C", "P1"...: std::nullopt for a letter .NET does not know.
std::optional<QString> numeroEstandar(const Cultura& c, double x, bool entero, QChar letra,
                                      int precision) {
    switch (letra.toUpper().toLatin1()) {
        case 'N':
            return signo(x, digitos(c, x, precision < 0 ? 2 : precision, true));
        case 'F':
            return signo(x, digitos(c, x, precision < 0 ? 2 : precision, false));
        case 'D':
            if (!entero) {
                return std::nullopt;
            }
            return signo(x, digitos(c, x, 0, false, qMax(1, precision)));
        case 'C': {
            const QString n = digitos(c, x, precision < 0 ? 2 : precision, true);
            const QString simbolo = c.invariante ? QStringLiteral("¤") : c.locale.currencySymbol();
            const bool delante = !c.espanol && !c.invariante;
            return signo(x, delante ? simbolo + n : n + QStringLiteral("\u00A0") + simbolo);
        }
        case 'P': {
            const QString n = digitos(c, x * 100, precision < 0 ? 2 : precision, true);
            return signo(x, c.espanol ? n + QStringLiteral("\u00A0%") : n + QLatin1Char('%'));
        }
        case 'X':
            if (!entero) {
                return std::nullopt;
            }
            {
                QString h = QString::number(static_cast<qint64>(x), 16);
                if (letra == QLatin1Char('X')) {
                    h = h.toUpper();
                }
                return h.rightJustified(qMax(0, precision), QLatin1Char('0'));
            }
        case 'E': {
            const QString e = QString::number(x, 'e', precision < 0 ? 6 : precision);
            const qsizetype k = e.indexOf(QLatin1Char('e'));
            QString mantisa = e.left(k);
            mantisa.replace(QLatin1Char('.'), separadorDecimal(c));
            const QString exponente = e.mid(k + 2).rightJustified(3, QLatin1Char('0'));
            return mantisa + QString(letra) + e[k + 1] + exponente;
        }
        case 'G':
            return QString::number(x, 'g', precision <= 0 ? 15 : precision)
                .replace(QLatin1Char('.'), separadorDecimal(c));
    }
    return std::nullopt;
}

// A custom pattern: "#,##0.00", "0000", "0.#", "$#,##0", "0%".
std::optional<QString> numeroPersonalizado(const Cultura& c, double x, const QString& patron) {
    // "#,##0.00;(#,##0.00)": a section of its own for negatives, written without a sign.
    const QStringList secciones = patron.split(QLatin1Char(';'));
    const bool seccionNegativa = x < 0 && secciones.size() > 1;
    const QString p = secciones.value(seccionNegativa ? 1 : 0);
    const qsizetype primero = p.indexOf(QRegularExpression(QStringLiteral("[0#]")));
    if (primero < 0) {
        return p;
    }
    qsizetype ultimo = primero;
    for (qsizetype k = primero; k < p.size(); ++k) {
        if (QStringLiteral("0#,.").contains(p[k])) {
            ultimo = k;
        } else {
            break;
        }
    }
    const QString cuerpo = p.mid(primero, ultimo - primero + 1);
    QString antes = p.left(primero);
    QString despues = p.mid(ultimo + 1);
    const bool porcentaje = (antes + despues).contains(QLatin1Char('%'));
    const QString entera = cuerpo.section(QLatin1Char('.'), 0, 0);
    const QString fraccion = cuerpo.section(QLatin1Char('.'), 1);
    const int minimoEntero = static_cast<int>(entera.count(QLatin1Char('0')));
    const int minimoDecimales = static_cast<int>(fraccion.count(QLatin1Char('0')));
    const int maximoDecimales = static_cast<int>(fraccion.size());
    const double v = porcentaje ? x * 100 : x;
    QString n = digitos(c, v, maximoDecimales, entera.contains(QLatin1Char(',')), minimoEntero);
    if (maximoDecimales > minimoDecimales) {
        const QString sep = separadorDecimal(c);
        int sobran = maximoDecimales - minimoDecimales;
        while (sobran-- > 0 && n.endsWith(QLatin1Char('0'))) {
            n.chop(1);
        }
        if (n.endsWith(sep)) {
            n.chop(sep.size());
        }
    }
    if (n.isEmpty()) {
        n = QStringLiteral("0").left(minimoEntero);
    }
    const QString r = antes + n + despues;
    return seccionNegativa ? r : signo(x, r);
}

// The day or time pattern of a one-letter standard date format.
QString patronFecha(const Cultura& c, QChar letra) {
    const bool es = c.espanol;
    const QString corta = es ? QStringLiteral("dd/MM/yyyy") : c.invariante
                                                                  ? QStringLiteral("MM/dd/yyyy")
                                                                  : QStringLiteral("M/d/yyyy");
    const QString larga = es ? QStringLiteral("dddd, d 'de' MMMM 'de' yyyy")
                             : QStringLiteral("dddd, MMMM d, yyyy");
    const QString hora = es ? QStringLiteral("H:mm") : c.invariante ? QStringLiteral("HH:mm")
                                                                     : QStringLiteral("h:mm tt");
    const QString horaLarga = es ? QStringLiteral("H:mm:ss")
                                 : c.invariante ? QStringLiteral("HH:mm:ss")
                                                : QStringLiteral("h:mm:ss tt");
    switch (letra.toLatin1()) {
        case 'd':
            return corta;
        case 'D':
            return larga;
        case 't':
            return hora;
        case 'T':
            return horaLarga;
        case 'g':
            return corta + QLatin1Char(' ') + hora;
        case 'G':
            return corta + QLatin1Char(' ') + horaLarga;
        case 'f':
            return larga + QLatin1Char(' ') + hora;
        case 'F':
            return larga + QLatin1Char(' ') + horaLarga;
        case 'M':
        case 'm':
            return es ? QStringLiteral("d 'de' MMMM") : QStringLiteral("MMMM d");
        case 'Y':
        case 'y':
            return es ? QStringLiteral("MMMM 'de' yyyy") : QStringLiteral("MMMM yyyy");
        case 's':
            return QStringLiteral("yyyy-MM-ddTHH:mm:ss");
    }
    return QString();
}

QString fechaPersonalizada(const Cultura& c, const QDateTime& d, const QString& p) {
    const QLocale l = c.invariante ? QLocale(QLocale::English, QLocale::UnitedStates) : c.locale;
    QString r;
    for (qsizetype i = 0; i < p.size();) {
        const QChar ch = p[i];
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            const qsizetype fin = p.indexOf(ch, i + 1);
            r += p.mid(i + 1, (fin < 0 ? p.size() : fin) - i - 1);
            i = fin < 0 ? p.size() : fin + 1;
            continue;
        }
        if (ch == QLatin1Char('\\') && i + 1 < p.size()) {
            r += p[i + 1];
            i += 2;
            continue;
        }
        qsizetype n = 1;
        while (i + n < p.size() && p[i + n] == ch) {
            ++n;
        }
        const QDate f = d.date();
        const QTime t = d.time();
        auto num = [&](int v, qsizetype ancho) {
            return QString::number(v).rightJustified(ancho, QLatin1Char('0'));
        };
        switch (ch.toLatin1()) {
            case 'y':
                r += n == 2 ? num(f.year() % 100, 2) : num(f.year(), n);
                break;
            case 'M':
                r += n >= 4   ? l.monthName(f.month(), QLocale::LongFormat)
                     : n == 3 ? l.monthName(f.month(), QLocale::ShortFormat)
                              : num(f.month(), n);
                break;
            case 'd':
                r += n >= 4   ? l.dayName(f.dayOfWeek(), QLocale::LongFormat)
                     : n == 3 ? l.dayName(f.dayOfWeek(), QLocale::ShortFormat)
                              : num(f.day(), n);
                break;
            case 'H':
                r += num(t.hour(), n);
                break;
            case 'h':
                r += num(t.hour() % 12 == 0 ? 12 : t.hour() % 12, n);
                break;
            case 'm':
                r += num(t.minute(), n);
                break;
            case 's':
                r += num(t.second(), n);
                break;
            case 'f':
            case 'F':
                r += num(t.msec(), 3).left(n).leftJustified(n, QLatin1Char('0'));
                break;
            case 't':
                r += (t.hour() < 12 ? l.amText() : l.pmText()).left(n == 1 ? 1 : -1);
                break;
            default:
                r += QString(n, ch);
        }
        i += n;
    }
    return r;
}

QString culturaDeSesion(sqlite3_context* ctx) {
    const Sesion* s = sesionDe(ctx);
    const bool es = s && s->fechas.idioma == &valores::idiomaEspanol();
    return es ? QStringLiteral("es-ES") : QStringLiteral("en-US");
}

QX_FN(fnFormat) {
    if (nulo(argv[0]) || nulo(argv[1]) || (argc > 2 && nulo(argv[2]))) {
        return sqlite3_result_null(ctx);
    }
    const QString nombre = argc > 2 ? arg(argv[2]) : culturaDeSesion(ctx);
    const auto cultura = leerCultura(nombre);
    if (!cultura) {
        return errorValor(ctx, {9818, QStringLiteral("The culture parameter '%1' provided in the "
                                                     "function call is not supported.")
                                          .arg(nombre)});
    }
    const QString formato = arg(argv[1]);
    const int tipo = sqlite3_value_type(argv[0]);
    if (tipo == SQLITE_INTEGER || tipo == SQLITE_FLOAT) {
        const double x = sqlite3_value_double(argv[0]);
        std::optional<QString> r;
        static const QRegularExpression estandar(QStringLiteral("^([A-Za-z])(\\d{0,2})$"));
        if (const auto m = estandar.match(formato); m.hasMatch()) {
            r = numeroEstandar(*cultura, x, tipo == SQLITE_INTEGER, m.captured(1)[0],
                               m.captured(2).isEmpty() ? -1 : m.captured(2).toInt());
        } else {
            r = numeroPersonalizado(*cultura, x, formato);
        }
        return r ? resultado(ctx, *r) : sqlite3_result_null(ctx);
    }
    const auto m = tipo == SQLITE_TEXT ? valores::leerGuardada(arg(argv[0])) : std::nullopt;
    if (!m) {
        return errorValor(ctx, {8116, QStringLiteral("Argument data type nvarchar is invalid for "
                                                     "argument 1 of format function.")});
    }
    const QDateTime d(m->fecha, QTime::fromMSecsSinceStartOfDay(m->ms));
    QString patron = formato;
    if (formato.size() == 1) {
        patron = patronFecha(*cultura, formato[0]);
        if (patron.isEmpty()) {
            return sqlite3_result_null(ctx);
        }
    }
    resultado(ctx, fechaPersonalizada(*cultura, d, patron));
}

}  // namespace

void sql::registrarFuncionesFormato(sqlite3* db, Sesion* sesion) {
    for (int n : {2, 3}) {
        sqlite3_create_function_v2(db, "format", n, SQLITE_UTF16, sesion, fnFormat, nullptr,
                                   nullptr, nullptr);
    }
}

}  // namespace ado::embedded
