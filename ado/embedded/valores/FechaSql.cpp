#include "ado/embedded/valores/FechaSql.h"

#include "ado/embedded/valores/FalloValor.h"

#include <QRegularExpression>
#include <QStringList>
#include <array>

namespace ado::embedded::valores {

namespace {

constexpr int kMsDia = 86400000;

[[noreturn]] void noEsFecha() {
    fallar(241, QStringLiteral(
                    "Conversion failed when converting date and/or time from character string."));
}

[[noreturn]] void fueraDeRango(ClaseFecha clase) {
    fallar(242, QStringLiteral("The conversion of a nvarchar data type to a %1 data type resulted "
                               "in an out-of-range value.")
                    .arg(nombreClase(clase)));
}

bool esAntigua(ClaseFecha c) {
    return c == ClaseFecha::DateTime || c == ClaseFecha::SmallDateTime;
}

// Two-digit years: 50-99 are the 1900s, 00-49 the 2000s (the default cutoff 2049).
int anio(const QString& digitos) {
    const int n = digitos.toInt();
    if (digitos.size() <= 2) {
        return n < 50 ? 2000 + n : 1900 + n;
    }
    return n;
}

// The day, month and year read; a day or month the calendar lacks is out of
// range for datetime and smalldatetime and no date at all for the newer types.
QDate componer(int y, int m, int d, ClaseFecha clase) {
    const QDate f(y, m, d);
    if (!f.isValid() || y < 1 || y > 9999) {
        if (esAntigua(clase)) {
            fueraDeRango(clase);
        }
        noEsFecha();
    }
    return f;
}

struct Hora {
    int ms = 0;
    bool hay = false;
};

int milisegundos(const QString& fraccion, QChar separador, ClaseFecha clase) {
    if (fraccion.isEmpty()) {
        return 0;
    }
    if (separador == QLatin1Char(':')) {  // hh:mi:ss:mmm counts thousandths
        const int n = fraccion.toInt();
        if (fraccion.size() > 3) {
            noEsFecha();
        }
        return n;
    }
    if (fraccion.size() > (esAntigua(clase) ? 3 : 7)) {
        noEsFecha();
    }
    const QString tres = (fraccion + QStringLiteral("000000")).left(7);
    // Rounded to the millisecond from the ten-millionths given.
    return (tres.toInt() + 5000) / 10000;
}

// Takes the time (hh:mi[:ss[.fff]] [AM|PM], or hh AM|PM) out of `texto`.
Hora quitarHora(QString& texto, ClaseFecha clase) {
    static const QRegularExpression conPuntos(QStringLiteral(
        R"((?:^|\s)(\d{1,2})\s*:\s*(\d{1,2})(?:\s*:\s*(\d{1,2})(?:\s*([.:])\s*(\d*))?)?)"
        R"(\s*([AaPp][Mm])?\s*$)"));
    static const QRegularExpression soloAmPm(
        QStringLiteral(R"((?:^|\s)(\d{1,2})\s*([AaPp][Mm])\s*$)"));
    static const QRegularExpression alPrincipio(
        QStringLiteral(R"(^\s*(\d{1,2})\s*:\s*(\d{1,2})(?:\s*:\s*(\d{1,2})(?:\s*([.:])\s*(\d*))?)?)"
                       R"(\s*([AaPp][Mm])?(?:\s+|$))"));
    Hora h;
    QRegularExpressionMatch m = conPuntos.match(texto);
    if (!m.hasMatch()) {
        m = alPrincipio.match(texto);
    }
    int hora = 0;
    int minuto = 0;
    int segundo = 0;
    int ms = 0;
    QString ampm;
    if (m.hasMatch() && m.lastCapturedIndex() >= 2 && !m.captured(2).isEmpty()) {
        hora = m.captured(1).toInt();
        minuto = m.captured(2).toInt();
        segundo = m.captured(3).toInt();
        const QString sep = m.captured(4);
        ms = milisegundos(m.captured(5), sep.isEmpty() ? QLatin1Char('.') : sep[0], clase);
        ampm = m.captured(6);
    } else {
        m = soloAmPm.match(texto);
        if (!m.hasMatch()) {
            return h;
        }
        hora = m.captured(1).toInt();
        ampm = m.captured(2);
    }
    if (!ampm.isEmpty()) {
        const bool pm = ampm[0].toUpper() == QLatin1Char('P');
        if (hora > 12 || (hora == 0 && !pm)) {
            if (!(pm && hora <= 23)) {
                noEsFecha();
            }
        } else if (hora == 12) {
            hora = pm ? 12 : 0;
        } else if (pm) {
            hora += 12;
        }
    }
    if (hora > 23 || minuto > 59 || segundo > 59) {
        noEsFecha();
    }
    h.hay = true;
    h.ms = ((hora * 60 + minuto) * 60 + segundo) * 1000 + ms;
    texto.remove(m.capturedStart(0), m.capturedLength(0));
    return h;
}

int mesPorNombre(const QString& palabra, const Idioma& idioma) {
    for (int i = 0; i < 12; ++i) {
        if (palabra.compare(idioma.meses[i], Qt::CaseInsensitive) == 0 ||
            palabra.compare(idioma.mesesCortos[i], Qt::CaseInsensitive) == 0) {
            return i + 1;
        }
    }
    return 0;
}

// "Apr 15 1996", "15 April 1996", "April 15, 1996", "1996 Apr 15"...
QDate fechaConNombre(const QString& texto, ClaseFecha clase, const Idioma& idioma) {
    static const QRegularExpression piezas(QStringLiteral(R"(\d+|[^\W\d_]+)"));
    int mes = 0;
    QStringList numeros;
    auto it = piezas.globalMatch(texto);
    while (it.hasNext()) {
        const QString p = it.next().captured(0);
        if (p[0].isDigit()) {
            numeros << p;
        } else if (mes == 0) {
            mes = mesPorNombre(p, idioma);
            if (mes == 0) {
                noEsFecha();
            }
        } else {
            noEsFecha();
        }
    }
    static const QRegularExpression resto(QStringLiteral(R"(^[\w\s,./-]*$)"));
    if (!resto.match(texto).hasMatch() || numeros.isEmpty() || numeros.size() > 2) {
        noEsFecha();
    }
    if (numeros.size() == 1) {
        if (numeros[0].size() != 4) {
            noEsFecha();
        }
        return componer(numeros[0].toInt(), mes, 1, clase);
    }
    int iAnio = numeros[1].size() == 4 || numeros[0].size() != 4 ? 1 : 0;
    if (numeros[iAnio].size() > 4 || numeros[1 - iAnio].size() > 2) {
        noEsFecha();
    }
    return componer(anio(numeros[iAnio]), mes, numeros[1 - iAnio].toInt(), clase);
}

// The positions of day, month and year in an order: {d, m, y}.
std::array<int, 3> posiciones(OrdenFecha o) {
    switch (o) {
        case OrdenFecha::mdy:
            return {1, 0, 2};
        case OrdenFecha::dmy:
            return {0, 1, 2};
        case OrdenFecha::ymd:
            return {2, 1, 0};
        case OrdenFecha::ydm:
            return {1, 2, 0};
        case OrdenFecha::myd:
            return {2, 0, 1};
        case OrdenFecha::dym:
            return {0, 2, 1};
    }
    return {1, 0, 2};
}

bool mesAntesQueDia(OrdenFecha o) {
    const auto p = posiciones(o);
    return p[1] < p[0];
}

// "15/04/1996", "4-15-96", "1996.04.15": a four-digit part is the year
// wherever it stands, and day and month keep DATEFORMAT's relative order;
// the newer types read a leading year as year-month-day always.
QDate fechaNumerica(const QString& texto, ClaseFecha clase, OrdenFecha orden) {
    static const QRegularExpression forma(
        QStringLiteral(R"(^(\d{1,4})([/.-])(\d{1,4})\2(\d{1,4})$)"));
    const auto m = forma.match(texto);
    if (!m.hasMatch()) {
        noEsFecha();
    }
    const QString partes[3] = {m.captured(1), m.captured(3), m.captured(4)};
    OrdenFecha o = orden;
    const bool mesPrimero = mesAntesQueDia(orden);
    if (partes[0].size() > 2) {
        o = !esAntigua(clase) || mesPrimero ? OrdenFecha::ymd : OrdenFecha::ydm;
    } else if (partes[2].size() > 2) {
        o = mesPrimero ? OrdenFecha::mdy : OrdenFecha::dmy;
    } else if (partes[1].size() > 2) {
        o = mesPrimero ? OrdenFecha::myd : OrdenFecha::dym;
    }
    const auto p = posiciones(o);
    if (partes[p[0]].size() > 2 || partes[p[1]].size() > 2) {
        noEsFecha();
    }
    return componer(anio(partes[p[2]]), partes[p[1]].toInt(), partes[p[0]].toInt(), clase);
}

QDate fechaSinSeparar(const QString& t, ClaseFecha clase) {
    if (t.size() == 8) {
        return componer(t.left(4).toInt(), t.mid(4, 2).toInt(), t.mid(6, 2).toInt(), clase);
    }
    if (t.size() == 6) {
        return componer(anio(t.left(2)), t.mid(2, 2).toInt(), t.mid(4, 2).toInt(), clase);
    }
    if (t.size() == 4) {
        return componer(t.toInt(), 1, 1, clase);
    }
    noEsFecha();
}

// ISO 8601 with a "T" and the ODBC escapes: the same whatever the settings.
std::optional<Momento> independiente(const QString& t, ClaseFecha clase) {
    static const QRegularExpression iso(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})(?::(\d{2})(?:\.(\d*))?)?(Z|[+-]\d{2}:\d{2})?$)"));
    static const QRegularExpression odbc(QStringLiteral(R"(^\{\s*(ts|d|t)\s*'([^']*)'\s*\}$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (const auto m = iso.match(t); m.hasMatch()) {
        Momento r;
        r.fecha =
            componer(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), clase);
        const int h = m.captured(4).toInt();
        const int mi = m.captured(5).toInt();
        const int s = m.captured(6).toInt();
        if (h > 23 || mi > 59 || s > 59) {
            noEsFecha();
        }
        r.ms =
            ((h * 60 + mi) * 60 + s) * 1000 + milisegundos(m.captured(7), QLatin1Char('.'), clase);
        return r;
    }
    if (const auto m = odbc.match(t); m.hasMatch()) {
        const QString clave = m.captured(1).toLower();
        QString dentro = m.captured(2).trimmed();
        static const QRegularExpression fecha(QStringLiteral(R"(^\d{4}-\d{2}-\d{2})"));
        const bool conFecha = fecha.match(dentro).hasMatch();
        if ((clave == QLatin1String("t")) == conFecha) {
            noEsFecha();
        }
        Momento r{QDate(1900, 1, 1), 0};
        Hora h = quitarHora(dentro, clase);
        dentro = dentro.trimmed();
        if (conFecha) {
            if (dentro.size() != 10) {
                noEsFecha();
            }
            r.fecha = componer(dentro.left(4).toInt(), dentro.mid(5, 2).toInt(),
                               dentro.mid(8, 2).toInt(), clase);
        } else if (!dentro.isEmpty()) {
            noEsFecha();
        }
        if ((clave == QLatin1String("d")) == h.hay) {
            noEsFecha();
        }
        r.ms = h.ms;
        return r;
    }
    return std::nullopt;
}

// The order a CONVERT style imposes on a numeric date, if any.
std::optional<OrdenFecha> ordenDeEstilo(int estilo) {
    switch (estilo % 100) {
        case 1:
        case 10:
            return OrdenFecha::mdy;
        case 3:
        case 4:
        case 5:
            return OrdenFecha::dmy;
        case 2:
        case 11:
        case 20:
        case 21:
        case 26:
            return OrdenFecha::ymd;
        default:
            return std::nullopt;
    }
}

}  // namespace

QString nombreClase(ClaseFecha clase) {
    switch (clase) {
        case ClaseFecha::DateTime:
            return QStringLiteral("datetime");
        case ClaseFecha::SmallDateTime:
            return QStringLiteral("smalldatetime");
        case ClaseFecha::Date:
            return QStringLiteral("date");
        case ClaseFecha::DateTime2:
            return QStringLiteral("datetime2");
    }
    return QStringLiteral("datetime");
}

Momento leerMomento(const QString& texto, ClaseFecha clase, const ReglasFecha& reglas, int estilo) {
    QString t = texto.trimmed();
    if (t.isEmpty()) {
        // An empty string is the base date, as SQL Server reads it.
        return ajustar(Momento{QDate(1900, 1, 1), 0}, clase);
    }
    Momento r;
    if (const auto g = leerGuardada(t)) {
        r = *g;
    } else if (const auto i = independiente(t, clase)) {
        r = *i;
    } else {
        const Hora h = quitarHora(t, clase);
        t = t.trimmed();
        static const QRegularExpression soloDigitos(QStringLiteral(R"(^\d+$)"));
        static const QRegularExpression conLetras(QStringLiteral(R"([^\W\d_])"));
        if (t.isEmpty()) {
            r.fecha = QDate(1900, 1, 1);
        } else if (soloDigitos.match(t).hasMatch()) {
            r.fecha = fechaSinSeparar(t, clase);
        } else if (conLetras.match(t).hasMatch()) {
            r.fecha = fechaConNombre(t, clase, *reglas.idioma);
        } else {
            r.fecha = fechaNumerica(t, clase, ordenDeEstilo(estilo).value_or(reglas.orden));
        }
        r.ms = h.ms;
    }
    r = ajustar(r, clase);
    if (!enRango(r, clase)) {
        fueraDeRango(clase);
    }
    return r;
}

QString formaGuardada(const Momento& m) {
    const int h = m.ms / 3600000;
    const int mi = m.ms / 60000 % 60;
    const int s = m.ms / 1000 % 60;
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d", m.fecha.year(), m.fecha.month(),
                             m.fecha.day(), h, mi, s, m.ms % 1000);
}

std::optional<Momento> leerGuardada(QStringView t) {
    static constexpr char kMolde[] = "0000-00-00 00:00:00.000";
    if (t.size() != 23) {
        return std::nullopt;
    }
    for (int i = 0; i < 23; ++i) {
        const QChar c = t[i];
        if (kMolde[i] == '0' ? !(c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                             : c != QLatin1Char(kMolde[i])) {
            return std::nullopt;
        }
    }
    const auto n = [&](int desde, int largo) {
        int v = 0;
        for (int i = desde; i < desde + largo; ++i) {
            v = v * 10 + (t[i].unicode() - u'0');
        }
        return v;
    };
    const QDate d(n(0, 4), n(5, 2), n(8, 2));
    const int h = n(11, 2);
    const int mi = n(14, 2);
    const int s = n(17, 2);
    if (!d.isValid() || h > 23 || mi > 59 || s > 59) {
        return std::nullopt;
    }
    return Momento{d, ((h * 60 + mi) * 60 + s) * 1000 + n(20, 3)};
}

Momento ajustar(Momento m, ClaseFecha clase) {
    switch (clase) {
        case ClaseFecha::Date:
            m.ms = 0;
            return m;
        case ClaseFecha::DateTime2:
            return m;
        case ClaseFecha::DateTime: {
            const qint64 tics = (qint64(m.ms) * 3 + 5) / 10;
            m.ms = static_cast<int>((tics * 10 + 1) / 3);
            break;
        }
        case ClaseFecha::SmallDateTime: {
            const int resto = m.ms % 60000;
            m.ms -= resto;
            if (resto >= 29999) {
                m.ms += 60000;
            }
            break;
        }
    }
    if (m.ms >= kMsDia) {
        m.ms -= kMsDia;
        m.fecha = m.fecha.addDays(1);
    }
    return m;
}

bool enRango(const Momento& m, ClaseFecha clase) {
    if (!m.fecha.isValid()) {
        return false;
    }
    switch (clase) {
        case ClaseFecha::DateTime:
            return m.fecha >= QDate(1753, 1, 1) && m.fecha <= QDate(9999, 12, 31);
        case ClaseFecha::SmallDateTime:
            return m.fecha >= QDate(1900, 1, 1) && m.fecha <= QDate(2079, 6, 6) &&
                   (m.fecha < QDate(2079, 6, 6) || m.ms <= 23 * 3600000 + 59 * 60000);
        default:
            return m.fecha >= QDate(1, 1, 1) && m.fecha <= QDate(9999, 12, 31);
    }
}

}  // namespace ado::embedded::valores
