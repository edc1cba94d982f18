#include "ado/embedded/valores/Binarios.h"

#include "ado/embedded/valores/FalloValor.h"

#include <QRegularExpression>
#include <QUuid>

namespace ado::embedded::valores {

qint64 enteroDeBinario(const QByteArray& b, int bytes) {
    const QByteArray cola = b.right(bytes);
    quint64 v = 0;
    for (const char c : cola) {
        v = (v << 8) | static_cast<unsigned char>(c);
    }
    if (cola.size() == bytes && bytes < 8 && (static_cast<unsigned char>(cola[0]) & 0x80)) {
        v |= ~quint64(0) << (8 * bytes);  // the sign of a value of `bytes` bytes
    }
    return static_cast<qint64>(v);
}

QByteArray binarioDe(const QVariant& v, const TipoSql& t) {
    QByteArray b;
    bool numero = false;
    switch (v.typeId()) {
        case QMetaType::QByteArray:
            b = v.toByteArray();
            break;
        case QMetaType::LongLong:
        case QMetaType::Int: {
            const qint64 n = v.toLongLong();
            const int bytes = n >= INT32_MIN && n <= INT32_MAX ? 4 : 8;
            numero = true;
            for (int i = bytes - 1; i >= 0; --i) {
                b.append(static_cast<char>((n >> (8 * i)) & 0xff));
            }
            break;
        }
        default:
            b = v.toString().toUtf8();
    }
    const int n = t.base == QLatin1String("timestamp") ? 8 : t.largo;
    // A number keeps its low bytes and is padded in front; other values keep
    // their first bytes and binary(n) pads them behind.
    if (n > 0 && b.size() > n) {
        b = numero ? b.right(n) : b.left(n);
    }
    if (n > 0 && b.size() < n && t.base != QLatin1String("varbinary")) {
        const QByteArray ceros(n - b.size(), '\0');
        b = numero ? ceros + b : b + ceros;
    }
    return b;
}

QString guidDe(const QVariant& v) {
    if (v.typeId() == QMetaType::QByteArray && v.toByteArray().size() == 16) {
        // The server's byte order: the first three groups little-endian.
        const QByteArray b = v.toByteArray();
        const QByteArray orden = QByteArray::fromHex("03020100050407060809");
        QByteArray r;
        for (const char i : orden) {
            r.append(b[static_cast<unsigned char>(i)]);
        }
        r.append(b.mid(10));
        const QString h = QString::fromLatin1(r.toHex().toUpper());
        return h.left(8) + QLatin1Char('-') + h.mid(8, 4) + QLatin1Char('-') + h.mid(12, 4) +
               QLatin1Char('-') + h.mid(16, 4) + QLatin1Char('-') + h.mid(20);
    }
    static const QRegularExpression forma(QStringLiteral(
        R"(^\{?([0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12})\}?$)"));
    const auto m = forma.match(v.toString().trimmed());
    if (v.typeId() != QMetaType::QString || !m.hasMatch()) {
        fallar(8169, QStringLiteral("Conversion failed when converting from a character string "
                                    "to uniqueidentifier."));
    }
    return m.captured(1).toUpper();
}

QString guidNuevo() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

}  // namespace ado::embedded::valores
