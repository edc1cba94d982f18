#include "ado/tds/TdsFechas.h"

#include "ado/Constantes.h"

#include <QDateTime>
#include <QRegularExpression>

namespace ado::tds {

namespace {

constexpr qint64 kTicsPorMs = 10000;  // 100 ns units

[[noreturn]] void noEsFecha() {
    throw FalloConversion(241, QStringLiteral("Conversion failed when converting date and/or "
                                              "time from character string."));
}

// Bytes of the time part for `escala` digits of fraction.
int largoHora(int escala) {
    return escala <= 2 ? 3 : escala <= 4 ? 4 : 5;
}

void escribirEntero(EscritorTds& e, qint64 n, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        e.u8(static_cast<std::uint8_t>(n >> (8 * i)));
    }
}

qint64 diasDesdeElAnoUno(const QDate& d) {
    return d.toJulianDay() - QDate(1, 1, 1).toJulianDay();
}

void escribirHora(EscritorTds& e, const ColumnaTds& c, const QTime& t) {
    qint64 unidades = static_cast<qint64>(t.msecsSinceStartOfDay()) * kTicsPorMs;
    for (int i = c.escala; i < 7; ++i) {
        unidades /= 10;  // the stored value already has no more digits than its column
    }
    escribirEntero(e, unidades, largoHora(c.escala));
}

// The provider hands a QDateTime (with its offset for datetimeoffset) or a
// QTime; a value it could not read comes as its text.
QDateTime momento(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime) {
        return v.toDateTime();
    }
    if (v.typeId() == QMetaType::QTime) {
        return QDateTime(QDate(1900, 1, 1), v.toTime());
    }
    if (v.typeId() == QMetaType::QDate) {
        return QDateTime(v.toDate(), QTime(0, 0));
    }
    QString s = v.toString().trimmed();
    s.replace(QLatin1Char(' '), QLatin1Char('T'));
    s.remove(QRegularExpression(QStringLiteral("T(?=[-+Z])")));
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid()) {
        const QTime t = QTime::fromString(s, Qt::ISODateWithMs);
        if (t.isValid()) {
            dt = QDateTime(QDate(1900, 1, 1), t);
        }
    }
    return dt;
}

void escribirClasica(EscritorTds& e, const ColumnaTds& c, const QDateTime& dt) {
    const qint64 dias = dt.date().toJulianDay() - QDate(1900, 1, 1).toJulianDay();
    const qint64 ms = dt.time().msecsSinceStartOfDay();
    if (c.tipo == kDateN) {
        e.u8(3);
        escribirEntero(e, diasDesdeElAnoUno(dt.date()), 3);
    } else if (c.largo == 4) {
        e.u8(4);
        e.u16(static_cast<std::uint16_t>(dias));
        e.u16(static_cast<std::uint16_t>((ms + 30000) / 60000));
    } else {
        qint64 d = dias;
        qint64 tics = (ms * 300 + 500) / 1000;  // 1/300 of a second
        if (tics >= 300LL * 86400) {
            ++d;
            tics = 0;
        }
        e.u8(8);
        e.u32(static_cast<std::uint32_t>(static_cast<std::int32_t>(d)));
        e.u32(static_cast<std::uint32_t>(tics));
    }
}

}  // namespace

bool esFechaPrecisa(const Columna& c) {
    // datetime and smalldatetime are 8 and 4 bytes; datetime2 and datetimeoffset 16.
    return c.type == adDBTime || ((c.type == adDBTimeStamp || c.type == adDate) && c.definedSize == 16);
}

QString tipoPreciso(const Columna& c, const std::vector<std::vector<QVariant>>& filas,
                    std::size_t columna, int fraccion) {
    QString base = QStringLiteral("datetime2");
    if (c.type == adDBTime) {
        base = QStringLiteral("time");
    } else {
        for (const auto& f : filas) {
            const QVariant& v = f[columna];
            // Qt keeps an offset of +00:00 as UTC; a datetime2 comes as local time.
            if (v.typeId() == QMetaType::QDateTime && v.toDateTime().timeSpec() != Qt::LocalTime) {
                base = QStringLiteral("datetimeoffset");
                break;
            }
        }
    }
    return QStringLiteral("%1(%2)").arg(base).arg(fraccion);
}

ColumnaTds columnaPrecisa(const QString& tipoSql) {
    static const QRegularExpression digitos(QStringLiteral("\\(\\s*(\\d)\\s*\\)"));
    const QRegularExpressionMatch m = digitos.match(tipoSql);
    ColumnaTds t;
    t.escala = static_cast<std::uint8_t>(m.hasMatch() ? m.captured(1).toInt() : 7);
    const QString base = tipoSql.trimmed().toLower();
    const int hora = largoHora(t.escala);
    if (base.startsWith(QLatin1String("datetimeoffset"))) {
        t.tipo = kDateTimeOffsetN;
        t.largo = static_cast<std::uint32_t>(hora + 5);
    } else if (base.startsWith(QLatin1String("time"))) {
        t.tipo = kTimeN;
        t.largo = static_cast<std::uint32_t>(hora);
    } else {
        t.tipo = kDateTime2N;
        t.largo = static_cast<std::uint32_t>(hora + 3);
    }
    return t;
}

void escribirFecha(EscritorTds& e, const ColumnaTds& c, const QVariant& v) {
    const QDateTime dt = momento(v);
    if (!dt.isValid()) {
        noEsFecha();
    }
    switch (c.tipo) {
        case kTimeN:
            e.u8(static_cast<std::uint8_t>(c.largo));
            escribirHora(e, c, dt.time());
            return;
        case kDateTime2N:
            e.u8(static_cast<std::uint8_t>(c.largo));
            escribirHora(e, c, dt.time());
            escribirEntero(e, diasDesdeElAnoUno(dt.date()), 3);
            return;
        case kDateTimeOffsetN: {
            // The instant in UTC, then the offset it was written with.
            const int desfase = dt.timeSpec() == Qt::LocalTime ? 0 : dt.offsetFromUtc();
            const QDateTime utc =
                dt.timeSpec() == Qt::LocalTime
                    ? QDateTime(dt.date(), dt.time(), Qt::UTC)
                    : dt.toUTC();
            e.u8(static_cast<std::uint8_t>(c.largo));
            escribirHora(e, c, utc.time());
            escribirEntero(e, diasDesdeElAnoUno(utc.date()), 3);
            e.u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(desfase / 60)));
            return;
        }
        default:
            escribirClasica(e, c, dt);
            return;
    }
}

}  // namespace ado::tds
