#include "ado/tds/TdsBytes.h"

namespace ado::tds {

void EscritorTds::utf16(const QString& s) {
    for (const QChar c : s) {
        u16(c.unicode());
    }
}

void EscritorTds::bVarchar(const QString& s) {
    const QString t = s.left(255);
    u8(static_cast<std::uint8_t>(t.size()));
    utf16(t);
}

void EscritorTds::usVarchar(const QString& s) {
    const QString t = s.left(65535);
    u16(static_cast<std::uint16_t>(t.size()));
    utf16(t);
}

void LectorTds::exigir(int n) const {
    if (n < 0 || pos_ + n > b_.size()) {
        throw ProtocoloRoto("mensaje TDS mas corto de lo que declara");
    }
}

std::uint8_t LectorTds::u8() {
    exigir(1);
    return static_cast<std::uint8_t>(b_[pos_++]);
}

std::uint16_t LectorTds::u16() {
    const std::uint16_t lo = u8();
    return static_cast<std::uint16_t>(lo | (u8() << 8));
}

std::uint32_t LectorTds::u32() {
    const std::uint32_t lo = u16();
    return lo | (static_cast<std::uint32_t>(u16()) << 16);
}

std::uint64_t LectorTds::u64() {
    const std::uint64_t lo = u32();
    return lo | (static_cast<std::uint64_t>(u32()) << 32);
}

std::uint16_t LectorTds::u16be() {
    const std::uint16_t hi = u8();
    return static_cast<std::uint16_t>((hi << 8) | u8());
}

QByteArray LectorTds::bytes(int n) {
    exigir(n);
    QByteArray r = b_.mid(pos_, n);
    pos_ += n;
    return r;
}

QString LectorTds::utf16(int caracteres) {
    exigir(caracteres * 2);
    QString s(caracteres, Qt::Uninitialized);
    for (int i = 0; i < caracteres; ++i) {
        s[i] = QChar(u16());
    }
    return s;
}

void LectorTds::irA(int pos) {
    if (pos < 0 || pos > b_.size()) {
        throw ProtocoloRoto("desplazamiento fuera del mensaje TDS");
    }
    pos_ = pos;
}

}  // namespace ado::tds
