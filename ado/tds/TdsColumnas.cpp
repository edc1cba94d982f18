#include "ado/tds/TdsColumnas.h"

#include "ado/Constantes.h"
#include "ado/tds/TdsFechas.h"
#include "ado/tds/TdsTokens.h"

#include <QDateTime>
#include <QUuid>
#include <cmath>
#include <cstring>

namespace ado::tds {

namespace {

constexpr std::uint32_t kMax = 0xFFFF;             // the length of a "max" type
constexpr std::uint64_t kPlpNulo = ~std::uint64_t{0};
constexpr long kLargoMax = 1073741823;             // DefinedSize of the "max" types

// Characters 0x80-0x9F of code page 1252 (0 where the page has none).
constexpr char16_t kCp1252Alto[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

ColumnaTds texto(std::uint8_t corto, std::uint8_t largoTipo, long caracteres, int bytesPorCaracter) {
    ColumnaTds t;
    const long limite = 8000 / bytesPorCaracter;
    if (caracteres > limite || caracteres <= 0) {
        t.tipo = largoTipo;
        t.largo = kMax;
        t.enTrozos = true;
    } else {
        t.tipo = corto;
        t.largo = static_cast<std::uint32_t>(caracteres * bytesPorCaracter);
    }
    return t;
}

ColumnaTds deTipo(std::uint8_t tipo, std::uint32_t largo) {
    ColumnaTds t;
    t.tipo = tipo;
    t.largo = largo;
    return t;
}

int largoDecimal(int precision) {
    return precision <= 9 ? 5 : precision <= 19 ? 9 : precision <= 28 ? 13 : 17;
}

void escribirTrozos(EscritorTds& e, const QByteArray& datos) {
    e.u64(static_cast<std::uint64_t>(datos.size()));
    if (!datos.isEmpty()) {
        e.u32(static_cast<std::uint32_t>(datos.size()));
        e.bytes(datos);
    }
    e.u32(0);
}

void escribirLargo(EscritorTds& e, const QByteArray& datos) {
    e.u8(16);  // text pointer: any 16 bytes
    e.bytes(QByteArray(16, '\x01'));
    e.bytes(QByteArray(8, '\0'));  // timestamp
    e.u32(static_cast<std::uint32_t>(datos.size()));
    e.bytes(datos);
}

QByteArray utf16(const QString& s) {
    EscritorTds e;
    e.utf16(s);
    return e.tomar();
}

void escribirDecimal(EscritorTds& e, const ColumnaTds& c, double v) {
    // Through the decimal text, so the digits sent are those the value shows.
    const QString t = QString::number(std::fabs(v), 'f', c.escala).remove(QLatin1Char('.'));
    unsigned __int128 n = 0;
    for (const QChar d : t) {
        n = n * 10 + static_cast<unsigned>(d.unicode() - '0');
    }
    const int largo = largoDecimal(c.precision);
    e.u8(static_cast<std::uint8_t>(largo));
    e.u8(v < 0 ? 0 : 1);
    for (int i = 0; i < largo - 1; ++i) {
        e.u8(static_cast<std::uint8_t>(n & 0xFF));
        n >>= 8;
    }
}

void escribirGuid(EscritorTds& e, const QVariant& v) {
    const QUuid u = QUuid::fromString(v.toString().trimmed());
    if (u.isNull() && !v.toString().trimmed().remove(QLatin1Char('0')).remove(QLatin1Char('-'))
                           .remove(QLatin1Char('{')).remove(QLatin1Char('}')).isEmpty()) {
        throw FalloConversion(
            8169, QStringLiteral("Conversion failed when converting from a character string to "
                                 "uniqueidentifier."));
    }
    e.u8(16);
    e.u32(u.data1);
    e.u16(u.data2);
    e.u16(u.data3);
    for (const auto b : u.data4) {
        e.u8(b);
    }
}

void escribirMoneda(EscritorTds& e, const ColumnaTds& c, double v) {
    const auto n = static_cast<std::int64_t>(std::llround(static_cast<long double>(v) * 10000));
    e.u8(static_cast<std::uint8_t>(c.largo));
    if (c.largo == 4) {
        e.u32(static_cast<std::uint32_t>(static_cast<std::int32_t>(n)));
    } else {
        e.u32(static_cast<std::uint32_t>(static_cast<std::uint64_t>(n) >> 32));
        e.u32(static_cast<std::uint32_t>(n));
    }
}

}  // namespace

QByteArray aCp1252(const QString& s) {
    QByteArray r;
    r.reserve(s.size());
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            r.append(static_cast<char>(u));
            continue;
        }
        char b = '?';
        for (int i = 0; i < 32; ++i) {
            if (kCp1252Alto[i] == u) {
                b = static_cast<char>(0x80 + i);
                break;
            }
        }
        r.append(b);
    }
    return r;
}

QString desdeCp1252(const QByteArray& b) {
    QString s;
    s.reserve(b.size());
    for (const char ch : b) {
        const auto u = static_cast<unsigned char>(ch);
        const char16_t alto = (u >= 0x80 && u < 0xA0) ? kCp1252Alto[u - 0x80] : 0;
        s.append(QChar(alto ? alto : (u >= 0x80 && u < 0xA0) ? char16_t(0xFFFD) : char16_t(u)));
    }
    return s;
}

ColumnaTds columnaTds(const Columna& c, int precision, int escala, const QString& tipoPreciso) {
    ColumnaTds t;
    const long n = c.definedSize;
    switch (c.type) {
        case adVarWChar:
            t = texto(kNVarChar, kNVarChar, n >= kLargoMax ? 0 : n, 2);
            break;
        case adWChar:
            t = n > 0 && n <= 4000 ? deTipo(kNChar, static_cast<std::uint32_t>(n * 2))
                                   : texto(kNVarChar, kNVarChar, 0, 2);
            break;
        case adVarChar:
            t = texto(kBigVarChar, kBigVarChar, n >= kLargoMax ? 0 : n, 1);
            break;
        case adChar:
            t = n > 0 && n <= 8000 ? deTipo(kBigChar, static_cast<std::uint32_t>(n))
                                   : texto(kBigVarChar, kBigVarChar, 0, 1);
            break;
        case adLongVarWChar:
            t = deTipo(kNText, 2147483646);
            break;
        case adLongVarChar:
            t = deTipo(kText, 2147483647);
            break;
        case adLongVarBinary:
            t = deTipo(kImage, 2147483647);
            break;
        case adVarBinary:
            t = texto(kBigVarBinary, kBigVarBinary, n >= kLargoMax ? 0 : n, 1);
            break;
        case adBinary:
            t = n > 0 && n <= 8000 ? deTipo(kBigBinary, static_cast<std::uint32_t>(n))
                                   : texto(kBigVarBinary, kBigVarBinary, 0, 1);
            break;
        case adTinyInt:
        case adUnsignedTinyInt:
            t = deTipo(kIntN, 1);
            break;
        case adSmallInt:
            t = deTipo(kIntN, 2);
            break;
        case adBigInt:
            t = deTipo(kIntN, 8);
            break;
        case adBoolean:
            t = deTipo(kBitN, 1);
            break;
        case adCurrency:
            t = deTipo(kMoneyN, n == 4 ? 4 : 8);
            break;
        case adDouble:
            t = deTipo(kFltN, 8);
            break;
        case adSingle:
            t = deTipo(kFltN, 4);
            break;
        case adDBTimeStamp:
        case adDate:
            // datetime (8 bytes), smalldatetime (4), datetime2 and datetimeoffset
            // (16), date (the engine gives no size).
            t = n == 8 || n == 4 ? deTipo(kDateTimeN, static_cast<std::uint32_t>(n))
                : n == 16        ? columnaPrecisa(tipoPreciso)
                                 : deTipo(kDateN, 3);
            break;
        case adDBTime:
            t = columnaPrecisa(tipoPreciso.isEmpty() ? QStringLiteral("time") : tipoPreciso);
            break;
        case adDBDate:
            t = deTipo(kDateN, 3);
            break;
        case adNumeric:
        case adDecimal:
            t = deTipo(kDecimalN, 0);
            t.precision = static_cast<std::uint8_t>(precision > 0 ? qMin(precision, 38) : 38);
            t.escala = static_cast<std::uint8_t>(qBound(0, escala, int(t.precision)));
            t.largo = static_cast<std::uint32_t>(largoDecimal(t.precision));
            break;
        case adGUID:
            t = deTipo(kGuid, 16);
            break;
        default:
            t = deTipo(kIntN, 4);
            break;
    }
    t.nombre = c.name;
    t.tabla = c.baseTable;
    t.nullable = c.nullable;
    return t;
}

int escalaDeValores(const std::vector<std::vector<QVariant>>& filas, std::size_t columna) {
    int escala = 0;
    for (const auto& f : filas) {
        const QVariant& v = f[columna];
        if (v.isNull()) {
            continue;
        }
        // Fifteen significant digits: what a double holds; beyond that is noise.
        const QString g = QString::number(v.toDouble(), 'g', 15);
        const qsizetype punto = g.indexOf(QLatin1Char('.'));
        if (punto >= 0 && !g.contains(QLatin1Char('e'))) {
            escala = qMax(escala, static_cast<int>(g.size() - punto - 1));
        }
    }
    return qMin(escala, 18);
}

void escribirInfoTipo(EscritorTds& e, const ColumnaTds& c) {
    e.u8(c.tipo);
    switch (c.tipo) {
        case kIntN:
        case kBitN:
        case kFltN:
        case kMoneyN:
        case kDateTimeN:
        case kGuid:
            e.u8(static_cast<std::uint8_t>(c.largo));
            break;
        case kDateN:
            break;
        case kTimeN:
        case kDateTime2N:
        case kDateTimeOffsetN:
            e.u8(c.escala);
            break;
        case kDecimalN:
        case kNumericN:
            e.u8(static_cast<std::uint8_t>(c.largo));
            e.u8(c.precision);
            e.u8(c.escala);
            break;
        case kBigVarChar:
        case kBigChar:
        case kNVarChar:
        case kNChar:
            e.u16(static_cast<std::uint16_t>(c.largo));
            e.bytes(colacionServidor());
            break;
        case kBigVarBinary:
        case kBigBinary:
            e.u16(static_cast<std::uint16_t>(c.largo));
            break;
        case kText:
        case kNText:
        case kImage:
            e.u32(c.largo);
            if (c.tipo != kImage) {
                e.bytes(colacionServidor());
            }
            break;
        default:
            break;
    }
}

void escribirColMetadata(EscritorTds& e, const std::vector<ColumnaTds>& columnas) {
    e.u8(kTokenColMetadata);
    e.u16(static_cast<std::uint16_t>(columnas.size()));
    for (const ColumnaTds& c : columnas) {
        e.u32(0);  // user type
        // Nullable when it may be; whether it can be written back: unknown.
        e.u16(static_cast<std::uint16_t>((c.nullable ? 0x0001 : 0) | 0x0008));
        escribirInfoTipo(e, c);
        if (c.tipo == kText || c.tipo == kNText || c.tipo == kImage) {
            e.u8(1);
            e.usVarchar(c.tabla.isEmpty() ? QStringLiteral("t") : c.tabla);
        }
        e.bVarchar(c.nombre);
    }
}

void escribirValor(EscritorTds& e, const ColumnaTds& c, const QVariant& v) {
    const bool nulo = v.isNull();
    switch (c.tipo) {
        case kBigVarChar:
        case kBigChar:
        case kNVarChar:
        case kNChar:
        case kBigVarBinary:
        case kBigBinary: {
            const bool ancho = c.tipo == kNVarChar || c.tipo == kNChar;
            const bool binario = c.tipo == kBigVarBinary || c.tipo == kBigBinary;
            const QByteArray d = nulo      ? QByteArray()
                                 : binario ? v.toByteArray()
                                 : ancho   ? utf16(v.toString())
                                           : aCp1252(v.toString());
            if (c.enTrozos) {
                if (nulo) {
                    e.u64(kPlpNulo);
                } else {
                    escribirTrozos(e, d);
                }
            } else if (nulo) {
                e.u16(0xFFFF);
            } else {
                e.u16(static_cast<std::uint16_t>(qMin<qsizetype>(d.size(), c.largo)));
                e.bytes(d.left(c.largo));
            }
            return;
        }
        case kText:
        case kNText:
        case kImage:
            if (nulo) {
                e.u8(0);
            } else {
                escribirLargo(e, c.tipo == kImage  ? v.toByteArray()
                                 : c.tipo == kNText ? utf16(v.toString())
                                                    : aCp1252(v.toString()));
            }
            return;
        default:
            break;
    }
    if (nulo) {
        e.u8(0);
        return;
    }
    switch (c.tipo) {
        case kIntN: {
            const qint64 n = v.toLongLong();
            e.u8(static_cast<std::uint8_t>(c.largo));
            if (c.largo == 1) {
                e.u8(static_cast<std::uint8_t>(n));
            } else if (c.largo == 2) {
                e.u16(static_cast<std::uint16_t>(n));
            } else if (c.largo == 4) {
                e.u32(static_cast<std::uint32_t>(n));
            } else {
                e.u64(static_cast<std::uint64_t>(n));
            }
            return;
        }
        case kBitN:
            e.u8(1);
            e.u8(v.toBool() ? 1 : 0);
            return;
        case kFltN:
            if (c.largo == 4) {
                const float f = v.toFloat();
                std::uint32_t bits;
                std::memcpy(&bits, &f, 4);
                e.u8(4);
                e.u32(bits);
            } else {
                const double d = v.toDouble();
                std::uint64_t bits;
                std::memcpy(&bits, &d, 8);
                e.u8(8);
                e.u64(bits);
            }
            return;
        case kMoneyN:
            escribirMoneda(e, c, v.toDouble());
            return;
        case kDecimalN:
        case kNumericN:
            escribirDecimal(e, c, v.toDouble());
            return;
        case kDateTimeN:
        case kDateN:
        case kTimeN:
        case kDateTime2N:
        case kDateTimeOffsetN:
            escribirFecha(e, c, v);
            return;
        case kGuid:
            escribirGuid(e, v);
            return;
        default:
            e.u8(0);
            return;
    }
}

void escribirFila(EscritorTds& e, const std::vector<ColumnaTds>& columnas,
                  const std::vector<QVariant>& valores) {
    bool hayNulos = false;
    for (const QVariant& v : valores) {
        hayNulos = hayNulos || v.isNull();
    }
    if (!hayNulos) {
        e.u8(kTokenRow);
        for (std::size_t i = 0; i < columnas.size(); ++i) {
            escribirValor(e, columnas[i], valores[i]);
        }
        return;
    }
    e.u8(kTokenNbcRow);
    QByteArray mapa((static_cast<qsizetype>(columnas.size()) + 7) / 8, '\0');
    for (std::size_t i = 0; i < columnas.size(); ++i) {
        if (valores[i].isNull()) {
            mapa[static_cast<qsizetype>(i / 8)] |= static_cast<char>(1 << (i % 8));
        }
    }
    e.bytes(mapa);
    for (std::size_t i = 0; i < columnas.size(); ++i) {
        if (!valores[i].isNull()) {
            escribirValor(e, columnas[i], valores[i]);
        }
    }
}

}  // namespace ado::tds
