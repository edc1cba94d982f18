// CONVERT's styles for writing a date as text, with the session language's
// month names.
#include "ado/embedded/valores/FalloValor.h"
#include "ado/embedded/valores/FechaSql.h"

namespace ado::embedded::valores {

QString escribirMomento(const Momento& m, int estilo, const Idioma& idioma) {
    const int y = m.fecha.year();
    const int yy = y % 100;
    const int mes = m.fecha.month();
    const int d = m.fecha.day();
    const int h = m.ms / 3600000;
    const int mi = m.ms / 60000 % 60;
    const int s = m.ms / 1000 % 60;
    const int ms = m.ms % 1000;
    const int h12 = h % 12 == 0 ? 12 : h % 12;
    const QString ampm = h < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
    const QString corto = idioma.mesesCortos[mes - 1];
    const bool siglo = estilo >= 100;
    const int a = siglo ? y : yy;
    const char* fa = siglo ? "%04d" : "%02d";
    auto f = [](const char* formato, auto... v) { return QString::asprintf(formato, v...); };
    auto tresNumeros = [&](int x, int yv, char sep, bool anioPrimero) {
        const QString an = QString::asprintf(fa, a);
        const QString dos = QString::asprintf("%02d", x);
        const QString tres = QString::asprintf("%02d", yv);
        return anioPrimero ? an + QLatin1Char(sep) + dos + QLatin1Char(sep) + tres
                           : dos + QLatin1Char(sep) + tres + QLatin1Char(sep) + an;
    };
    switch (estilo) {
        case 0:
        case 100:
            return corto + f(" %2d %04d %2d:%02d", d, y, h12, mi) + ampm;
        case 1:
        case 101:
            return tresNumeros(mes, d, '/', false);
        case 2:
        case 102:
            return tresNumeros(mes, d, '.', true);
        case 3:
        case 103:
            return tresNumeros(d, mes, '/', false);
        case 4:
        case 104:
            return tresNumeros(d, mes, '.', false);
        case 5:
        case 105:
            return tresNumeros(d, mes, '-', false);
        case 6:
        case 106:
            return f("%02d ", d) + corto + QLatin1Char(' ') + QString::asprintf(fa, a);
        case 7:
        case 107:
            return corto + f(" %02d, ", d) + QString::asprintf(fa, a);
        case 8:
        case 108:
        case 24:
            return f("%02d:%02d:%02d", h, mi, s);
        case 9:
        case 109:
            return corto + f(" %2d %04d %2d:%02d:%02d:%03d", d, y, h12, mi, s, ms) + ampm;
        case 10:
        case 110:
            return tresNumeros(mes, d, '-', false);
        case 11:
        case 111:
            return tresNumeros(mes, d, '/', true);
        case 12:
        case 112:
            return QString::asprintf(fa, a) + f("%02d%02d", mes, d);
        case 13:
        case 113:
            return f("%02d ", d) + corto + f(" %04d %02d:%02d:%02d:%03d", y, h, mi, s, ms);
        case 14:
        case 114:
            return f("%02d:%02d:%02d:%03d", h, mi, s, ms);
        case 20:
        case 120:
            return f("%04d-%02d-%02d %02d:%02d:%02d", y, mes, d, h, mi, s);
        case 21:
        case 25:
        case 121:
            return formaGuardada(m);
        case 126:
        case 127: {
            // A datetime shows no fraction when it has none.
            QString r = f("%04d-%02d-%02dT%02d:%02d:%02d", y, mes, d, h, mi, s);
            if (ms != 0) {
                r += f(".%03d", ms);
            }
            return r;
        }
        default:
            fallar(281, QStringLiteral("%1 is not a valid style number when converting from "
                                       "datetime to a character string.")
                            .arg(estilo));
    }
}

}  // namespace ado::embedded::valores
