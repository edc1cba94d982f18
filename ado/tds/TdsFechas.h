#pragma once

// The date and time family on the wire: datetime and smalldatetime (days since
// 1900 and 1/300 s or minutes), date (days since year 1), and TDS 7.3's time,
// datetime2 and datetimeoffset, whose time is a count of 10^-scale seconds in
// 3 to 5 bytes, so that the column's digits of fraction travel with it.
#include "ado/tds/TdsColumnas.h"

namespace ado::tds {

// The TDS column for time, datetime2 or datetimeoffset declared as `tipoSql`
// ("datetime2(3)"; seven digits when none are written).
ColumnaTds columnaPrecisa(const QString& tipoSql);

// Whether the provider's column is a time, datetime2 or datetimeoffset.
bool esFechaPrecisa(const Columna& c);

// Its declaration for columnaPrecisa: time, or datetime2 unless a value of the
// column carries an offset (datetimeoffset), with `fraccion` digits.
QString tipoPreciso(const Columna& c, const std::vector<std::vector<QVariant>>& filas,
                    std::size_t columna, int fraccion);

// A value of the family that is not NULL. Throws FalloConversion (241) when
// it is no date.
void escribirFecha(EscritorTds& e, const ColumnaTds& c, const QVariant& v);

}  // namespace ado::tds
