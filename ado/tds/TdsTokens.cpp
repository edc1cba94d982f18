#include "ado/tds/TdsTokens.h"

namespace ado::tds {

QByteArray colacionServidor() {
    // LCID 0x0409, case-, kana- and width-insensitive, sort order 52.
    return QByteArray::fromHex("0904d00034");
}

void escribirAviso(EscritorTds& e, const AvisoTds& a) {
    e.u8(a.clase > 10 ? kTokenError : kTokenInfo);
    const int inicio = e.tamano();
    e.u16(0);
    e.u32(static_cast<std::uint32_t>(a.numero));
    e.u8(static_cast<std::uint8_t>(qBound(0, a.estado, 255)));
    e.u8(static_cast<std::uint8_t>(qBound(0, a.clase, 25)));
    e.usVarchar(a.texto);
    e.bVarchar(a.servidor);
    e.bVarchar(a.procedimiento);
    e.u32(static_cast<std::uint32_t>(a.linea));
    e.poner16(inicio, static_cast<std::uint16_t>(e.tamano() - inicio - 2));
}

void escribirDone(EscritorTds& e, std::uint8_t token, std::uint16_t estado, std::uint64_t filas,
                  std::uint16_t comando) {
    e.u8(token);
    e.u16(estado);
    e.u16(comando);
    e.u64(filas);
}

void escribirCambioTexto(EscritorTds& e, std::uint8_t tipo, const QString& nuevo,
                         const QString& viejo) {
    e.u8(kTokenEnvChange);
    const int inicio = e.tamano();
    e.u16(0);
    e.u8(tipo);
    e.bVarchar(nuevo);
    e.bVarchar(viejo);
    e.poner16(inicio, static_cast<std::uint16_t>(e.tamano() - inicio - 2));
}

void escribirCambioBytes(EscritorTds& e, std::uint8_t tipo, const QByteArray& nuevo,
                         const QByteArray& viejo) {
    e.u8(kTokenEnvChange);
    const int inicio = e.tamano();
    e.u16(0);
    e.u8(tipo);
    e.u8(static_cast<std::uint8_t>(nuevo.size()));
    e.bytes(nuevo);
    e.u8(static_cast<std::uint8_t>(viejo.size()));
    e.bytes(viejo);
    e.poner16(inicio, static_cast<std::uint16_t>(e.tamano() - inicio - 2));
}

void escribirLoginAck(EscritorTds& e) {
    e.u8(kTokenLoginAck);
    const int inicio = e.tamano();
    e.u16(0);
    e.u8(1);  // the T-SQL interface
    // TDS 7.4, written most significant byte first.
    for (const std::uint8_t b : {0x74, 0x00, 0x00, 0x04}) {
        e.u8(b);
    }
    e.bVarchar(QStringLiteral("Microsoft SQL Server"));
    for (const std::uint8_t b : {15, 0, 0x07, 0xD0}) {  // 15.0.2000
        e.u8(b);
    }
    e.poner16(inicio, static_cast<std::uint16_t>(e.tamano() - inicio - 2));
}

}  // namespace ado::tds
