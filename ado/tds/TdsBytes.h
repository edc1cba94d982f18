#pragma once

// Little-endian building and reading of TDS messages. A reader that runs past
// the end throws ProtocoloRoto: a client's bytes are outside input, so a short
// or lying length field ends that client's session, never the server.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <stdexcept>

namespace ado::tds {

struct ProtocoloRoto : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class EscritorTds {
  public:
    void u8(std::uint8_t v) { b_.append(static_cast<char>(v)); }
    void u16(std::uint16_t v) {
        u8(static_cast<std::uint8_t>(v));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    void u64(std::uint64_t v) {
        u32(static_cast<std::uint32_t>(v));
        u32(static_cast<std::uint32_t>(v >> 32));
    }
    void u16be(std::uint16_t v) {
        u8(static_cast<std::uint8_t>(v >> 8));
        u8(static_cast<std::uint8_t>(v));
    }
    void bytes(const QByteArray& d) { b_.append(d); }
    // Text as UTF-16LE, without a length.
    void utf16(const QString& s);
    // B_VARCHAR: a one-byte character count (texts are cut at 255 characters).
    void bVarchar(const QString& s);
    // US_VARCHAR: a two-byte character count.
    void usVarchar(const QString& s);
    // Overwrites a two-byte length written earlier at `pos`.
    void poner16(int pos, std::uint16_t v) {
        b_[pos] = static_cast<char>(v);
        b_[pos + 1] = static_cast<char>(v >> 8);
    }
    int tamano() const { return static_cast<int>(b_.size()); }
    const QByteArray& datos() const { return b_; }
    QByteArray tomar() { return std::move(b_); }

  private:
    QByteArray b_;
};

class LectorTds {
  public:
    explicit LectorTds(const QByteArray& b, int pos = 0) : b_(b), pos_(pos) {}
    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    std::uint64_t u64();
    std::uint16_t u16be();
    QByteArray bytes(int n);
    QString utf16(int caracteres);
    QString bVarchar() { return utf16(u8()); }
    QString usVarchar() { return utf16(u16()); }
    void saltar(int n) { bytes(n); }
    int pos() const { return pos_; }
    void irA(int pos);
    int quedan() const { return static_cast<int>(b_.size()) - pos_; }

  private:
    void exigir(int n) const;
    const QByteArray& b_;
    int pos_;
};

}  // namespace ado::tds
