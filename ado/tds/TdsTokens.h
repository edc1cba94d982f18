#pragma once

// The tokens of a server's answer that carry no rows: LOGINACK, ENVCHANGE,
// INFO/ERROR, DONE and the return values of a procedure call.
#include "ado/tds/TdsBytes.h"

#include <QString>
#include <cstdint>

namespace ado::tds {

enum Token : std::uint8_t {
    kTokenReturnStatus = 0x79,
    kTokenColMetadata = 0x81,
    kTokenError = 0xAA,
    kTokenInfo = 0xAB,
    kTokenReturnValue = 0xAC,
    kTokenLoginAck = 0xAD,
    kTokenRow = 0xD1,
    kTokenNbcRow = 0xD2,
    kTokenEnvChange = 0xE3,
    kTokenDone = 0xFD,
    kTokenDoneProc = 0xFE,
    kTokenDoneInProc = 0xFF,
};

// DONE status bits.
enum EstadoDone : std::uint16_t {
    kDoneFinal = 0x00,
    kDoneMas = 0x01,
    kDoneError = 0x02,
    kDoneEnTransaccion = 0x04,
    kDoneCuenta = 0x10,
    kDoneAtencion = 0x20,
};

// ENVCHANGE types used here.
enum CambioEntorno : std::uint8_t {
    kCambioBase = 1,
    kCambioIdioma = 2,
    kCambioPaquete = 4,
    kCambioColacion = 7,
    kCambioInicioTransaccion = 8,
    kCambioFinTransaccion = 9,
    kCambioDeshacerTransaccion = 10,
};

// The server's collation, SQL_Latin1_General_CP1_CI_AS (code page 1252): the
// five bytes of a COLLATION field.
QByteArray colacionServidor();

// An ERROR or INFO record as the server sends it.
struct AvisoTds {
    long numero = 0;
    int estado = 1;
    int clase = 0;  // severity: up to 10 informational, 11 and above an error
    QString texto;
    QString servidor;
    QString procedimiento;
    int linea = 1;
};

void escribirAviso(EscritorTds& e, const AvisoTds& a);
void escribirDone(EscritorTds& e, std::uint8_t token, std::uint16_t estado, std::uint64_t filas,
                  std::uint16_t comando = 0);
void escribirCambioTexto(EscritorTds& e, std::uint8_t tipo, const QString& nuevo,
                         const QString& viejo);
void escribirCambioBytes(EscritorTds& e, std::uint8_t tipo, const QByteArray& nuevo,
                         const QByteArray& viejo);
void escribirLoginAck(EscritorTds& e);

}  // namespace ado::tds
