#pragma once

// Result sets on the wire: the TDS type of each column of a provider's result
// (COLMETADATA) and each row's values (ROW, or NBCROW when a value is NULL).
#include "ado/Proveedor.h"
#include "ado/tds/TdsBytes.h"

#include <QByteArray>
#include <QVariant>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace ado::tds {

// TDS data types used here.
enum TipoTds : std::uint8_t {
    kImage = 0x22,
    kText = 0x23,
    kGuid = 0x24,
    kIntN = 0x26,
    kDateN = 0x28,
    kTimeN = 0x29,
    kDateTime2N = 0x2A,
    kDateTimeOffsetN = 0x2B,
    kNText = 0x63,
    kBitN = 0x68,
    kDecimalN = 0x6A,
    kNumericN = 0x6C,
    kFltN = 0x6D,
    kMoneyN = 0x6E,
    kDateTimeN = 0x6F,
    kBigVarBinary = 0xA5,
    kBigVarChar = 0xA7,
    kBigBinary = 0xAD,
    kBigChar = 0xAF,
    kNVarChar = 0xE7,
    kNChar = 0xEF,
};

// A column as it goes out: the TDS type and its length (bytes, or the maximum
// for "max" types sent in chunks), precision and scale for decimals.
struct ColumnaTds {
    QString nombre;
    QString tabla;  // for text, ntext and image, which name their table
    std::uint8_t tipo = kNVarChar;
    std::uint32_t largo = 0;
    std::uint8_t precision = 0;
    std::uint8_t escala = 0;
    bool enTrozos = false;  // varchar(max), nvarchar(max), varbinary(max)
    bool nullable = true;
};

// A value SQL Server could not convert for the wire (8169 and the like).
struct FalloConversion : std::runtime_error {
    FalloConversion(long numero, const QString& texto)
        : std::runtime_error(texto.toStdString()), numero(numero), texto(texto) {}
    long numero;
    QString texto;
};

// The TDS column for a provider column; `precision` and `escala` apply to
// decimals (0: unknown, the values decide), `tipoPreciso` to time, datetime2
// and datetimeoffset ("datetime2(3)"; empty: seven digits).
ColumnaTds columnaTds(const Columna& c, int precision = 0, int escala = 0,
                      const QString& tipoPreciso = {});

// The smallest scale that shows every value of a decimal column exactly.
int escalaDeValores(const std::vector<std::vector<QVariant>>& filas, std::size_t columna);

void escribirColMetadata(EscritorTds& e, const std::vector<ColumnaTds>& columnas);
// Throws FalloConversion when a value does not fit its column's type.
void escribirFila(EscritorTds& e, const std::vector<ColumnaTds>& columnas,
                  const std::vector<QVariant>& valores);

// Text in the server's code page (1252) and back: what varchar, char and text hold.
QByteArray aCp1252(const QString& s);
QString desdeCp1252(const QByteArray& b);

// The type's description as TYPE_INFO (shared by COLMETADATA and RETURNVALUE).
void escribirInfoTipo(EscritorTds& e, const ColumnaTds& c);
// One value in the type's wire form (NULL included).
void escribirValor(EscritorTds& e, const ColumnaTds& c, const QVariant& v);

}  // namespace ado::tds
