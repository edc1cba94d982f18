#pragma once

// datetime2, time and datetimeoffset: dates and times to 100 ns with 0 to 7
// digits of fraction (and, for datetimeoffset, the offset from UTC the value
// was written with). The engine keeps them as text that sorts as the values
// do within a column: "2024-01-02 03:04:05.1230000", "10:11:12.35",
// "2024-01-02 03:04:05.12 +02:00".
#include "ado/embedded/Tipos.h"
#include "ado/embedded/valores/FechaSql.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace ado::embedded::valores {

struct MomentoPreciso {
    QDate fecha;             // 1900-01-01 for a time alone
    qint64 tics = 0;         // 100 ns since midnight
    int desfaseMinutos = 0;  // datetimeoffset: from UTC
    bool conDesfase = false;
};

// Reads text (any form CAST reads for datetime, with up to 7 digits of
// fraction and an optional "+hh:mm"/"Z"), rounded to `digitos`. Throws
// FalloValor 241 when it is no date or time, 242 when out of range.
MomentoPreciso leerMomentoPreciso(const QString& texto, const ReglasFecha& reglas, int digitos);

// The stored text of a value of `t` (datetime2, time or datetimeoffset).
QString formaPrecisa(const MomentoPreciso& m, const TipoSql& t);

// `v` (text, or a binary date) converted to `t`; the stored text. Numbers are
// refused as the server refuses them (529).
QString convertirPreciso(const QVariant& v, const TipoSql& t, const ReglasFecha& reglas);

// A stored value as ADO hands it over: QDateTime (to the millisecond) for
// datetime2 and datetimeoffset (with its offset), QTime for time; an invalid
// QVariant when the text is not in the stored form.
QVariant valorAdoPreciso(const QString& guardado, const TipoSql& t);

// A datetime2, time or datetimeoffset value as the engine stores it: which of
// them its text is and with how many digits of fraction (a time alone is a
// time, an offset makes a datetimeoffset); nothing for text in another form.
std::optional<TipoSql> tipoDeGuardado(const QString& guardado);

// CONVERT(text, v, 126 | 127) of a stored datetimeoffset: ISO 8601 with a
// "T"; 126 keeps the offset ("2024-01-02T03:04:05.12+02:00"), 127 writes the
// moment at UTC marked "Z". Nothing for another value or style.
std::optional<QString> desfaseEnIso(const QString& guardado, int estilo, const ReglasFecha& reglas);

// DATEADD(unidad, n, v) for such a value (`unidad` as parteFecha gives it:
// y q m w d h n s l), in the same type and form. Throws 9810 for a part its
// type lacks (a day of a time), 517 past the type's range.
QString sumarPreciso(char unidad, qint64 n, const QString& guardado, const TipoSql& t,
                     const ReglasFecha& reglas);

// The date and time of such a value to the millisecond, for DATEDIFF; a
// datetimeoffset's at UTC, as SQL Server compares them.
QDateTime momentoParaDiferencia(const QString& guardado, const TipoSql& t,
                                const ReglasFecha& reglas);

// SQL Server's binary form of datetime (days since 1900 and 1/300 s, 8 bytes)
// and smalldatetime (days and minutes, 4 bytes), as a date value.
Momento momentoBinario(const QByteArray& b, ClaseFecha clase);

}  // namespace ado::embedded::valores
