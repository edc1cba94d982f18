// The collations: text compared as the server's default collation does (case
// ignored, accents kept, trailing blanks ignored), dates as the moments they name;
// and LIKE and date reading shared with the SQL functions.
#include "ado/embedded/FuncionesSql.h"

#include <QDateTime>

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

// Dates kept as text in any accepted form compare as the moments they name.
QString claveFecha(const QString& s) {
    const bool iso = s.size() >= 10 && s[4] == QLatin1Char('-') && s[7] == QLatin1Char('-');
    if (iso && s.size() == 23) {
        return s;
    }
    if (iso && s.size() == 10) {
        return s + QStringLiteral(" 00:00:00.000");
    }
    if (iso && s.size() == 19) {
        return s + QStringLiteral(".000");
    }
    bool ok = false;
    const QString r = fechaIso(s, &ok);
    return ok ? r : s;
}

int compararFechas(void*, int n1, const void* a, int n2, const void* b) {
    const QString x = claveFecha(QString::fromUtf8(static_cast<const char*>(a), n1));
    const QString y = claveFecha(QString::fromUtf8(static_cast<const char*>(b), n2));
    return x.compare(y);
}

}  // namespace sql

QString plegar(const QString& s) {
    int n = static_cast<int>(s.size());
    while (n > 0 && s[n - 1] == QLatin1Char(' ')) {
        --n;
    }
    return s.left(n).toCaseFolded();
}

bool coincideLike(const QString& texto, const QString& patron, QChar escape) {
    // Iterative matcher with backtracking on '%'.
    const QString t = texto.toCaseFolded();
    const QString p = patron.toCaseFolded();
    int ti = 0;
    int pi = 0;
    int estrellaP = -1;
    int estrellaT = 0;
    auto unPaso = [&](int& pj, QChar c) -> std::optional<bool> {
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
            if (*unPaso(pj, t[ti])) {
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

QString fechaIso(const QString& texto, bool* ok) {
    const QString t = texto.trimmed();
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
    for (const char* f : formatos) {
        QDateTime d = QDateTime::fromString(t, QLatin1String(f));
        if (d.isValid()) {
            if (QString::fromLatin1(f).contains(QLatin1String("yy")) &&
                !QString::fromLatin1(f).contains(QLatin1String("yyyy")) && d.date().year() < 1950) {
                d = d.addYears(100);
            }
            if (ok)
                *ok = true;
            return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        }
    }
    if (ok)
        *ok = false;
    return t;
}

}  // namespace ado::embedded
