#include "ado/embedded/valores/FechaPrecisa.h"

#include "ado/embedded/valores/FalloValor.h"

#include <QRegularExpression>

namespace ado::embedded::valores {

namespace {

constexpr qint64 kTicsDia = 864000000000LL;

// 10^k for k in 0..7.
qint64 potencia(int k) {
    qint64 p = 1;
    while (k-- > 0) {
        p *= 10;
    }
    return p;
}

[[noreturn]] void noEsFecha() {
    fallar(241, QStringLiteral(
                    "Conversion failed when converting date and/or time from character string."));
}

}  // namespace

MomentoPreciso leerMomentoPreciso(const QString& texto, const ReglasFecha& reglas, int digitos) {
    static const QRegularExpression desfase(
        QStringLiteral(R"(\s*(?:(Z)|([+-])(\d{1,2}):(\d{2}))$)"));
    static const QRegularExpression fraccion(QStringLiteral(R"((\d{1,2}:\d{2}:\d{2})[.](\d+))"));
    QString s = texto.trimmed();
    MomentoPreciso m;
    if (const auto d = desfase.match(s); d.hasMatch() && s.size() > d.capturedLength()) {
        m.conDesfase = true;
        if (d.captured(1).isEmpty()) {
            const int minutos = d.captured(3).toInt() * 60 + d.captured(4).toInt();
            if (minutos > 14 * 60) {
                noEsFecha();
            }
            m.desfaseMinutos = d.captured(2) == QLatin1String("-") ? -minutos : minutos;
        }
        s.truncate(d.capturedStart());
    }
    qint64 fraccionTics = 0;
    if (const auto f = fraccion.match(s); f.hasMatch()) {
        const QString cifras = f.captured(2);
        if (cifras.size() > 7) {
            noEsFecha();
        }
        fraccionTics = cifras.toLongLong() * potencia(7 - static_cast<int>(cifras.size()));
        s.replace(f.capturedStart(), f.capturedLength(), f.captured(1));
    }
    const Momento base = leerMomento(s, ClaseFecha::DateTime2, reglas);
    m.fecha = base.fecha;
    const qint64 paso = potencia(7 - digitos);
    qint64 tics = qint64(base.ms) * 10000 + fraccionTics;
    tics = (tics + paso / 2) / paso * paso;
    if (tics >= kTicsDia) {
        tics -= kTicsDia;
        m.fecha = m.fecha.addDays(1);
        if (m.fecha.year() > 9999) {
            fallar(242, QStringLiteral("The conversion of a nvarchar data type to a datetime2 "
                                       "data type resulted in an out-of-range value."));
        }
    }
    m.tics = tics;
    return m;
}

QString formaPrecisa(const MomentoPreciso& m, const TipoSql& t) {
    const qint64 segundos = m.tics / 10000000;
    QString hora = QStringLiteral("%1:%2:%3")
                       .arg(segundos / 3600, 2, 10, QLatin1Char('0'))
                       .arg(segundos / 60 % 60, 2, 10, QLatin1Char('0'))
                       .arg(segundos % 60, 2, 10, QLatin1Char('0'));
    if (t.escala > 0) {
        const qint64 fraccion = m.tics % 10000000 / potencia(7 - t.escala);
        hora +=
            QLatin1Char('.') + QStringLiteral("%1").arg(fraccion, t.escala, 10, QLatin1Char('0'));
    }
    if (t.base == QLatin1String("time")) {
        return hora;
    }
    const QString fecha = QStringLiteral("%1-%2-%3")
                              .arg(m.fecha.year(), 4, 10, QLatin1Char('0'))
                              .arg(m.fecha.month(), 2, 10, QLatin1Char('0'))
                              .arg(m.fecha.day(), 2, 10, QLatin1Char('0'));
    QString r = fecha + QLatin1Char(' ') + hora;
    if (t.base == QLatin1String("datetimeoffset")) {
        const int d = qAbs(m.desfaseMinutos);
        r += QStringLiteral(" %1%2:%3")
                 .arg(m.desfaseMinutos < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                 .arg(d / 60, 2, 10, QLatin1Char('0'))
                 .arg(d % 60, 2, 10, QLatin1Char('0'));
    }
    return r;
}

std::optional<TipoSql> tipoDeGuardado(const QString& guardado) {
    static const QRegularExpression forma(QStringLiteral(
        R"(^(\d{4}-\d{2}-\d{2} )?\d{2}:\d{2}:\d{2}(?:[.](\d{1,7}))?( [+-]\d{2}:\d{2})?$)"));
    const auto m = forma.match(guardado);
    if (!m.hasMatch() || (m.captured(1).isEmpty() && !m.captured(3).isEmpty())) {
        return std::nullopt;
    }
    TipoSql t;
    t.base = m.captured(1).isEmpty()   ? QStringLiteral("time")
             : m.captured(3).isEmpty() ? QStringLiteral("datetime2")
                                       : QStringLiteral("datetimeoffset");
    t.escala = static_cast<int>(m.captured(2).size());
    return t;
}

std::optional<QString> desfaseEnIso(const QString& guardado, int estilo,
                                    const ReglasFecha& reglas) {
    const auto t = tipoDeGuardado(guardado);
    if ((estilo != 126 && estilo != 127) || !t || t->base != QLatin1String("datetimeoffset")) {
        return std::nullopt;
    }
    MomentoPreciso m = leerMomentoPreciso(guardado, reglas, t->escala);
    if (estilo == 126) {
        const QString s = formaPrecisa(m, *t);  // "yyyy-MM-dd hh:mm:ss[.f] +hh:mm"
        return s.left(10) + QLatin1Char('T') + s.mid(11, s.size() - 18) + s.right(6);
    }
    constexpr qint64 kTicsDia = qint64(86400) * 10000000;
    qint64 tics = m.tics - qint64(m.desfaseMinutos) * 60 * 10000000;
    const qint64 dias = tics < 0 ? -1 : (tics >= kTicsDia ? 1 : 0);
    m.fecha = m.fecha.addDays(dias);
    m.tics = tics - dias * kTicsDia;
    TipoSql utc = *t;
    utc.base = QStringLiteral("datetime2");
    const QString s = formaPrecisa(m, utc);
    return s.left(10) + QLatin1Char('T') + s.mid(11) + QLatin1Char('Z');
}

QString sumarPreciso(char unidad, qint64 n, const QString& guardado, const TipoSql& t,
                     const ReglasFecha& reglas) {
    MomentoPreciso m = leerMomentoPreciso(guardado, reglas, t.escala);
    const bool hora = t.base == QLatin1String("time");
    qint64 tics = 0;
    switch (unidad) {
        case 'y':
        case 'q':
        case 'm':
        case 'w':
        case 'd':
            if (hora) {
                fallar(9810, QStringLiteral("The datepart %1 is not supported by date function "
                                            "dateadd for data type time.")
                                 .arg(unidad == 'y'   ? QStringLiteral("year")
                                      : unidad == 'q' ? QStringLiteral("quarter")
                                      : unidad == 'm' ? QStringLiteral("month")
                                      : unidad == 'w' ? QStringLiteral("week")
                                                      : QStringLiteral("day")));
            }
            m.fecha = unidad == 'y'   ? m.fecha.addYears(static_cast<int>(n))
                      : unidad == 'q' ? m.fecha.addMonths(static_cast<int>(n * 3))
                      : unidad == 'm' ? m.fecha.addMonths(static_cast<int>(n))
                                      : m.fecha.addDays(unidad == 'w' ? n * 7 : n);
            break;
        case 'h':
            tics = n * 36000000000LL;
            break;
        case 'n':
            tics = n * 600000000LL;
            break;
        case 's':
            tics = n * 10000000LL;
            break;
        default:
            tics = n * 10000LL;
    }
    qint64 total = m.tics + tics;
    qint64 dias = total / kTicsDia;
    total %= kTicsDia;
    if (total < 0) {
        total += kTicsDia;
        --dias;
    }
    m.tics = total;
    if (!hora) {
        m.fecha = m.fecha.addDays(dias);  // a time wraps round midnight
    }
    if (!m.fecha.isValid() || m.fecha.year() < 1 || m.fecha.year() > 9999) {
        fallar(517,
               QStringLiteral("Adding a value to a '%1' column caused an overflow.").arg(t.base));
    }
    return formaPrecisa(m, t);
}

QDateTime momentoParaDiferencia(const QString& guardado, const TipoSql& t,
                                const ReglasFecha& reglas) {
    const MomentoPreciso m = leerMomentoPreciso(guardado, reglas, t.escala);
    QDateTime d(m.fecha, QTime::fromMSecsSinceStartOfDay(static_cast<int>(m.tics / 10000)),
                Qt::UTC);
    return m.conDesfase ? d.addSecs(-60LL * m.desfaseMinutos) : d;
}

Momento momentoBinario(const QByteArray& b, ClaseFecha clase) {
    const auto u = [&](int desde, int largo) {
        quint32 v = 0;
        for (int i = desde; i < desde + largo; ++i) {
            v = (v << 8) | static_cast<unsigned char>(b[i]);
        }
        return v;
    };
    if (clase == ClaseFecha::SmallDateTime && b.size() == 4) {
        return Momento{QDate(1900, 1, 1).addDays(u(0, 2)), static_cast<int>(u(2, 2)) * 60000};
    }
    if (b.size() != 8) {
        fallar(8115, QStringLiteral("Arithmetic overflow error converting expression to data "
                                    "type %1.")
                         .arg(nombreClase(clase)));
    }
    const qint32 dias = static_cast<qint32>(u(0, 4));
    const qint64 tercios = u(4, 4);  // 1/300 s since midnight
    return Momento{QDate(1900, 1, 1).addDays(dias), static_cast<int>((tercios * 10 + 1) / 3)};
}

QString convertirPreciso(const QVariant& v, const TipoSql& t, const ReglasFecha& reglas) {
    if (v.typeId() == QMetaType::QString) {
        return formaPrecisa(leerMomentoPreciso(v.toString(), reglas, t.escala), t);
    }
    if (v.typeId() == QMetaType::QByteArray) {
        const Momento m = momentoBinario(v.toByteArray(), ClaseFecha::DateTime);
        return formaPrecisa(leerMomentoPreciso(formaGuardada(m), reglas, t.escala), t);
    }
    fallar(529, QStringLiteral("Explicit conversion from data type %1 to %2 is not allowed.")
                    .arg(v.typeId() == QMetaType::Double ? QStringLiteral("float")
                                                         : QStringLiteral("int"),
                         t.base));
}

QVariant valorAdoPreciso(const QString& guardado, const TipoSql& t) {
    try {
        const MomentoPreciso m = leerMomentoPreciso(guardado, ReglasFecha{}, 7);
        const QTime hora = QTime::fromMSecsSinceStartOfDay(static_cast<int>(m.tics / 10000));
        if (t.base == QLatin1String("time")) {
            return QVariant(hora);
        }
        if (m.conDesfase) {
            return QVariant(QDateTime(m.fecha, hora, Qt::OffsetFromUTC, m.desfaseMinutos * 60));
        }
        return QVariant(QDateTime(m.fecha, hora));
    } catch (const FalloValor&) {
        return QVariant();
    }
}

}  // namespace ado::embedded::valores
