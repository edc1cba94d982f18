#include "ado/tds/TdsParametros.h"

#include "ado/tds/TdsColumnas.h"

#include <QDateTime>
#include <QUuid>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace ado::tds {

namespace {

// Fixed-length types (no length in TYPE_INFO).
enum TipoFijo : std::uint8_t {
    kInt1 = 0x30,
    kBit = 0x32,
    kInt2 = 0x34,
    kInt4 = 0x38,
    kDateTim4 = 0x3A,
    kFlt4 = 0x3B,
    kMoney = 0x3C,
    kDateTime = 0x3D,
    kFlt8 = 0x3E,
    kMoney4 = 0x7A,
    kInt8 = 0x7F,
};

struct Tipo {
    std::uint8_t codigo = 0;
    int largo = 0;  // fixed size, or the length field's size
    bool trozos = false;
    bool ancho = false;  // UTF-16 text
    bool binario = false;
    bool textoLargo = false;  // text/ntext/image: a four-byte length
    std::uint8_t precision = 0;
    std::uint8_t escala = 0;
};

int largoFijo(std::uint8_t t) {
    switch (t) {
        case kInt1:
        case kBit:
            return 1;
        case kInt2:
            return 2;
        case kInt4:
        case kDateTim4:
        case kFlt4:
        case kMoney4:
            return 4;
        case kMoney:
        case kDateTime:
        case kFlt8:
        case kInt8:
            return 8;
        default:
            return 0;
    }
}

Tipo leerTipo(LectorTds& l) {
    Tipo t;
    t.codigo = l.u8();
    if (const int f = largoFijo(t.codigo)) {
        t.largo = f;
        return t;
    }
    switch (t.codigo) {
        case kIntN:
        case kBitN:
        case kFltN:
        case kMoneyN:
        case kDateTimeN:
        case kGuid:
            t.largo = l.u8();
            return t;
        case kDecimalN:
        case kNumericN:
            t.largo = l.u8();
            t.precision = l.u8();
            t.escala = l.u8();
            return t;
        case kDateN:
            return t;
        case kTimeN:
        case kDateTime2N:
            t.escala = l.u8();
            return t;
        case kBigVarChar:
        case kBigChar:
        case kNVarChar:
        case kNChar:
            t.largo = l.u16();
            t.trozos = t.largo == 0xFFFF;
            t.ancho = t.codigo == kNVarChar || t.codigo == kNChar;
            l.saltar(5);  // collation
            return t;
        case kBigVarBinary:
        case kBigBinary:
            t.largo = l.u16();
            t.trozos = t.largo == 0xFFFF;
            t.binario = true;
            return t;
        case kText:
        case kNText:
        case kImage:
            t.largo = static_cast<int>(l.u32());
            t.textoLargo = true;
            t.ancho = t.codigo == kNText;
            t.binario = t.codigo == kImage;
            if (t.codigo != kImage) {
                l.saltar(5);
            }
            return t;
        default:
            throw std::runtime_error(
                QStringLiteral("parameter type 0x%1 is not supported by this server")
                    .arg(t.codigo, 2, 16, QLatin1Char('0'))
                    .toStdString());
    }
}

QByteArray leerTrozos(LectorTds& l, bool* nulo) {
    const std::uint64_t total = l.u64();
    *nulo = total == ~std::uint64_t{0};
    QByteArray r;
    if (*nulo) {
        return r;
    }
    for (;;) {
        const std::uint32_t n = l.u32();
        if (n == 0) {
            return r;
        }
        if (n > static_cast<std::uint32_t>(l.quedan())) {
            throw ProtocoloRoto("trozo de valor mas largo que el mensaje");
        }
        r.append(l.bytes(static_cast<int>(n)));
    }
}

QString desdeUtf16(const QByteArray& b) {
    return QString(reinterpret_cast<const QChar*>(b.constData()), b.size() / 2);
}

qint64 entero(const QByteArray& b) {
    qint64 v = 0;
    for (int i = static_cast<int>(b.size()) - 1; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(b[i]);
    }
    const int bits = static_cast<int>(b.size()) * 8;
    if (bits < 64 && (v & (qint64{1} << (bits - 1)))) {
        v -= qint64{1} << bits;  // sign of a shorter integer
    }
    return v;
}

QString textoDecimal(const QByteArray& b, int escala) {
    // b[0] is the sign, the rest an unsigned little-endian magnitude.
    unsigned __int128 n = 0;
    for (int i = static_cast<int>(b.size()) - 1; i >= 1; --i) {
        n = (n << 8) | static_cast<unsigned char>(b[i]);
    }
    QString digitos;
    do {
        digitos.prepend(QChar(static_cast<char16_t>('0' + static_cast<int>(n % 10))));
        n /= 10;
    } while (n > 0);
    while (digitos.size() <= escala) {
        digitos.prepend(QLatin1Char('0'));
    }
    if (escala > 0) {
        digitos.insert(digitos.size() - escala, QLatin1Char('.'));
    }
    return (b.isEmpty() || b[0] ? QString() : QStringLiteral("-")) + digitos;
}

QString textoFecha(const QByteArray& b, std::uint8_t codigo, int largo) {
    const QDate base(1900, 1, 1);
    if (codigo == kDateN) {
        const qint64 d = static_cast<unsigned char>(b[0]) | (static_cast<unsigned char>(b[1]) << 8) |
                         (static_cast<unsigned char>(b[2]) << 16);
        return QDate::fromJulianDay(QDate(1, 1, 1).toJulianDay() + d).toString(Qt::ISODate);
    }
    if (largo == 4) {
        const auto dias = static_cast<std::uint16_t>(entero(b.left(2)));
        const auto minutos = static_cast<std::uint16_t>(entero(b.mid(2, 2)));
        return QDateTime(base.addDays(dias), QTime(0, 0).addSecs(minutos * 60))
            .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    }
    const qint64 dias = entero(b.left(4));
    const auto tics = static_cast<std::uint32_t>(entero(b.mid(4, 4)));
    const QTime hora = QTime(0, 0).addMSecs(static_cast<int>((tics * 1000LL + 150) / 300));
    return QDateTime(base.addDays(dias), hora).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QString textoHora(const QByteArray& b, int escala) {
    qint64 v = 0;
    for (int i = static_cast<int>(b.size()) - 1; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(b[i]);
    }
    for (int i = escala; i < 7; ++i) {
        v *= 10;  // to 100-nanosecond units
    }
    return QTime(0, 0).addMSecs(static_cast<int>(v / 10000)).toString(QStringLiteral("HH:mm:ss.zzz"));
}

// The value as the engine binds it: text, integers, bool, double (money and
// decimal are stored as the nearest double), QDateTime / QDate, bytes.
QVariant valorDe(const Tipo& t, const QByteArray& b) {
    if (t.ancho || (t.codigo == kBigVarChar || t.codigo == kBigChar || t.codigo == kText)) {
        return t.ancho ? desdeUtf16(b) : desdeCp1252(b);
    }
    if (t.binario) {
        return b;
    }
    switch (t.codigo) {
        case kIntN:
        case kInt1:
        case kInt2:
        case kInt4:
        case kInt8:
            // tinyint has no sign
            return b.size() == 1 ? qint64{static_cast<unsigned char>(b[0])} : entero(b);
        case kBitN:
        case kBit:
            return b[0] != 0;
        case kFltN:
        case kFlt4:
        case kFlt8: {
            if (b.size() == 4) {
                float f;
                std::memcpy(&f, b.constData(), 4);
                return static_cast<double>(f);
            }
            double d = 0;
            std::memcpy(&d, b.constData(), 8);
            return d;
        }
        case kMoneyN:
        case kMoney:
        case kMoney4: {
            const qint64 n = b.size() == 4 ? entero(b)
                                           : (entero(b.left(4)) << 32) |
                                                 static_cast<std::uint32_t>(entero(b.mid(4, 4)));
            const qint64 a = n < 0 ? -n : n;
            return QStringLiteral("%1%2.%3")
                .arg(n < 0 ? QStringLiteral("-") : QString())
                .arg(a / 10000)
                .arg(a % 10000, 4, 10, QLatin1Char('0'))
                .toDouble();
        }
        case kDecimalN:
        case kNumericN:
            return textoDecimal(b, t.escala).toDouble();
        case kDateN:
            return QDate::fromString(textoFecha(b, kDateN, 3), Qt::ISODate);
        case kDateTimeN:
        case kDateTime:
        case kDateTim4: {
            const QString s = textoFecha(b, t.codigo == kDateTim4 ? std::uint8_t{kDateTimeN} : t.codigo,
                                         t.codigo == kDateTim4 ? 4 : static_cast<int>(b.size()));
            return QDateTime::fromString(s, Qt::ISODateWithMs);
        }
        case kTimeN:
            return textoHora(b, t.escala);
        case kDateTime2N: {
            const int horaBytes = static_cast<int>(b.size()) - 3;
            const QString s = textoFecha(b.mid(horaBytes), kDateN, 3) + QLatin1Char('T') +
                              textoHora(b.left(horaBytes), t.escala);
            return QDateTime::fromString(s, Qt::ISODateWithMs);
        }
        case kGuid: {
            QUuid u;
            u.data1 = static_cast<uint>(entero(b.left(4)));
            u.data2 = static_cast<ushort>(entero(b.mid(4, 2)));
            u.data3 = static_cast<ushort>(entero(b.mid(6, 2)));
            std::memcpy(u.data4, b.constData() + 8, 8);
            return u.toString(QUuid::WithoutBraces).toUpper();
        }
        default:
            throw std::runtime_error("unsupported parameter type");
    }
}

bool caracterDeNombre(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@') ||
           c == QLatin1Char('#') || c == QLatin1Char('$');
}

}  // namespace

ParametroRpc leerParametro(LectorTds& l) {
    ParametroRpc p;
    p.nombre = l.bVarchar();
    p.salida = (l.u8() & 0x01) != 0;
    const Tipo t = leerTipo(l);
    p.tipo = t.codigo;
    QByteArray datos;
    bool nulo = false;
    if (t.trozos) {
        datos = leerTrozos(l, &nulo);
    } else if (t.textoLargo) {
        const std::uint32_t n = l.u32();
        nulo = n == 0xFFFFFFFF;
        if (!nulo) {
            datos = l.bytes(static_cast<int>(n));
        }
    } else if (largoFijo(t.codigo)) {
        datos = l.bytes(t.largo);
    } else if (t.codigo == kBigVarChar || t.codigo == kBigChar || t.codigo == kNVarChar ||
               t.codigo == kNChar || t.codigo == kBigVarBinary || t.codigo == kBigBinary) {
        const std::uint16_t n = l.u16();
        nulo = n == 0xFFFF;
        if (!nulo) {
            datos = l.bytes(n);
        }
    } else {
        const std::uint8_t n = l.u8();
        nulo = n == 0;
        datos = l.bytes(n);
    }
    if (!nulo) {
        p.valor = valorDe(t, datos);
    }
    return p;
}

bool esNombreDeParametro(const QString& nombre) {
    if (nombre.size() < 2 || nombre[0] != QLatin1Char('@')) {
        return false;
    }
    for (qsizetype i = 1; i < nombre.size(); ++i) {
        if (!caracterDeNombre(nombre[i]) || nombre[i] == QLatin1Char('@')) {
            return false;
        }
    }
    return true;
}

QStringList nombresDeclarados(const QString& declaracion) {
    QStringList nombres;
    int nivel = 0;
    bool esperaNombre = true;
    const QString& d = declaracion;
    for (qsizetype i = 0; i < d.size(); ++i) {
        const QChar c = d[i];
        if (c == QLatin1Char('(')) {
            ++nivel;
        } else if (c == QLatin1Char(')')) {
            --nivel;
        } else if (c == QLatin1Char(',') && nivel == 0) {
            esperaNombre = true;
        } else if (c == QLatin1Char('@') && esperaNombre) {
            qsizetype j = i + 1;
            while (j < d.size() && caracterDeNombre(d[j])) {
                ++j;
            }
            nombres << d.mid(i, j - i);
            esperaNombre = false;
            i = j - 1;
        }
    }
    return nombres;
}

}  // namespace ado::tds
