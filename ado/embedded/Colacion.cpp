// The collations: text compared as the server's default collation does (case
// ignored, accents kept, trailing blanks ignored), dates as the moments they name;
// and LIKE and date reading shared with the SQL functions.
#include "ado/embedded/FuncionesSql.h"

#include "ado/embedded/Tipos.h"
#include "ado/embedded/valores/FalloValor.h"

#include <QDateTime>
#include <iterator>

namespace ado::embedded {

namespace sql {

int compararCi(void*, int n1, const void* a, int n2, const void* b) {
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    int m1 = n1;
    int m2 = n2;
    while (m1 > 0 && x[m1 - 1] == ' ') {
        --m1;
    }
    while (m2 > 0 && y[m2 - 1] == ' ') {
        --m2;
    }
    // ASCII needs no decoding; anything else is folded as Unicode.
    int i = 0;
    for (; i < m1 && i < m2; ++i) {
        unsigned char c = x[i];
        unsigned char d = y[i];
        if (c == d) {
            continue;  // equal bytes fold alike; index builds mostly compare shared prefixes
        }
        if ((c | d) & 0x80) {
            const QString u = QString::fromUtf8(reinterpret_cast<const char*>(x), m1);
            const QString v = QString::fromUtf8(reinterpret_cast<const char*>(y), m2);
            return u.toCaseFolded().compare(v.toCaseFolded());
        }
        c = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        d = static_cast<unsigned char>(d >= 'A' && d <= 'Z' ? d + 32 : d);
        if (c != d) {
            return c < d ? -1 : 1;
        }
    }
    return m1 == m2 ? 0 : (m1 < m2 ? -1 : 1);
}

// Dates kept as text compare as the moments they name; a text that is not in
// the stored form (a literal in a comparison) reads under the session's rules.
QString claveFecha(const QString& s, const valores::ReglasFecha& reglas) {
    // The stored forms compare as they stand; a "T" between date and time does
    // not (it sorts after the blank), so it takes the full reading.
    const bool iso = s.size() >= 10 && s[4] == QLatin1Char('-') && s[7] == QLatin1Char('-');
    if (iso && s.size() == 10) {
        return s + QStringLiteral(" 00:00:00.000");
    }
    const bool conBlanco = iso && s.size() > 10 && s[10] == QLatin1Char(' ');
    if (conBlanco && s.size() == 23) {
        return s;
    }
    if (conBlanco && s.size() == 19) {
        return s + QStringLiteral(".000");
    }
    bool ok = false;
    const QString r = fechaIso(s, &ok, reglas);
    return ok ? r : s;
}

int compararFechas(void* sesion, int n1, const void* a, int n2, const void* b) {
    const valores::ReglasFecha reglas =
        sesion ? static_cast<const Sesion*>(sesion)->fechas : valores::ReglasFecha{};
    const QString x = claveFecha(QString::fromUtf8(static_cast<const char*>(a), n1), reglas);
    const QString y = claveFecha(QString::fromUtf8(static_cast<const char*>(b), n2), reglas);
    return x.compare(y);
}

}  // namespace sql

bool coincideLike(const QString& texto, const QString& patron, QChar escape) {
    // Iterative matcher with backtracking on '%'.
    const QString t = texto.toCaseFolded();
    const QString p = patron.toCaseFolded();
    int ti = 0;
    int pi = 0;
    int estrellaP = -1;
    int estrellaT = 0;
    auto unPaso = [&](int& pj, QChar c) -> bool {
        // Matches one pattern element at pj against c; advances pj past it.
        const QChar e = p[pj];
        if (!escape.isNull() && e == escape && pj + 1 < p.size()) {
            pj += 2;
            return p[pj - 1] == c;
        }
        if (e == QLatin1Char('_')) {
            ++pj;
            return true;
        }
        if (e == QLatin1Char('[')) {
            const int cierre = static_cast<int>(p.indexOf(QLatin1Char(']'), pj + 1));
            if (cierre > pj) {
                bool negado = false;
                int k = pj + 1;
                if (k < cierre && p[k] == QLatin1Char('^')) {
                    negado = true;
                    ++k;
                }
                bool hay = false;
                for (; k < cierre; ++k) {
                    if (k + 2 < cierre && p[k + 1] == QLatin1Char('-')) {
                        if (c >= p[k] && c <= p[k + 2])
                            hay = true;
                        k += 2;
                    } else if (p[k] == c) {
                        hay = true;
                    }
                }
                pj = cierre + 1;
                return hay != negado;
            }
        }
        ++pj;
        return e == c;
    };
    while (ti < t.size()) {
        if (pi < p.size() && p[pi] == QLatin1Char('%')) {
            estrellaP = ++pi;
            estrellaT = ti;
            continue;
        }
        if (pi < p.size()) {
            int pj = pi;
            if (unPaso(pj, t[ti])) {
                pi = pj;
                ++ti;
                continue;
            }
        }
        if (estrellaP >= 0) {
            pi = estrellaP;
            ti = ++estrellaT;
            continue;
        }
        return false;
    }
    while (pi < p.size() && p[pi] == QLatin1Char('%')) {
        ++pi;
    }
    return pi == p.size();
}

namespace {

const QString kFormatoIso = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

// Reads trimmed text; `guardada` tells that it already is in the stored form.
QDateTime leerRecortada(const QString& t, bool* guardada) {
    *guardada = false;
    int desde = 0;
    if (t.size() == 23) {
        // Most values come back as the engine stored them: read by hand, and on
        // failure Qt's parser has already tried the stored form.
        const QDateTime d = fechaHoraIso(t);
        if (d.isValid()) {
            *guardada = true;
            return d;
        }
        desde = 1;
    }
    static const char* formatos[] = {"yyyy-MM-dd HH:mm:ss.zzz",
                                     "yyyy-MM-dd HH:mm:ss",
                                     "yyyy-MM-ddTHH:mm:ss.zzz",
                                     "yyyy-MM-ddTHH:mm:ss",
                                     "yyyy-MM-dd HH:mm",
                                     "yyyy-MM-dd",
                                     "yyyyMMdd",
                                     "yyyyMMdd HH:mm:ss",
                                     "dd/MM/yyyy HH:mm:ss",
                                     "dd/MM/yyyy HH:mm",
                                     "dd/MM/yyyy",
                                     "d/M/yyyy",
                                     "d/M/yyyy H:mm",
                                     "dd/MM/yy HH:mm:ss",
                                     "dd/MM/yy HH:mm",
                                     "dd/MM/yy",
                                     "d/M/yy"};
    for (int i = desde; i < static_cast<int>(std::size(formatos)); ++i) {
        const QLatin1String f(formatos[i]);
        QDateTime d = QDateTime::fromString(t, f);
        if (d.isValid()) {
            // Two-digit years: 50-99 are the 1900s, 00-49 the 2000s.
            if (!f.contains(QLatin1String("yyyy")) && d.date().year() < 1950) {
                d = d.addYears(100);
            }
            return d;
        }
    }
    return {};
}

}  // namespace

QDateTime leerFechaSql(const QString& texto, const valores::ReglasFecha& reglas) {
    try {
        const valores::Momento m =
            valores::leerMomento(texto, valores::ClaseFecha::DateTime, reglas);
        return QDateTime(m.fecha, QTime::fromMSecsSinceStartOfDay(m.ms));
    } catch (const valores::FalloValor&) {
        return {};
    }
}

QString fechaIso(const QString& texto, bool* ok, const valores::ReglasFecha& reglas) {
    const QString t = texto.trimmed();
    try {
        const valores::Momento m = valores::leerMomento(t, valores::ClaseFecha::DateTime, reglas);
        if (ok) {
            *ok = true;
        }
        return valores::formaGuardada(m);
    } catch (const valores::FalloValor&) {
        if (ok) {
            *ok = false;
        }
        return t;
    }
}

QString fechaGuardadaAntes(const QString& texto, bool* ok) {
    const QString t = texto.trimmed();
    bool guardada = false;
    const QDateTime d = leerRecortada(t, &guardada);
    if (ok) {
        *ok = d.isValid();
    }
    if (!d.isValid() || guardada) {
        return t;
    }
    return d.toString(kFormatoIso);
}

}  // namespace ado::embedded
