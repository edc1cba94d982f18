#pragma once

// Conversions between SQL Server's types with its rules and errors, on the
// values as the engine holds them: null, qint64 (integers and bit), double
// (float, real, and money and decimal rounded to their scale), QString (text,
// and dates in the stored form "yyyy-MM-dd HH:mm:ss.zzz") and QByteArray.
#include "ado/embedded/Tipos.h"
#include "ado/embedded/valores/FechaSql.h"

#include <QVariant>

namespace ado::embedded::valores {

enum class Modo {
    Explicito,  // CAST and CONVERT: a text type cuts the text to its length
    Columna,    // INSERT and UPDATE into a column: the column's length check refuses it
};

// `v` converted to `t`; `estilo` is CONVERT's third argument (-1 when absent).
// Throws FalloValor with SQL Server's number and message (241, 242, 245, 248,
// 220, 235, 8114, 8115, 8169, 529).
QVariant convertirValor(const QVariant& v, const TipoSql& t, const ReglasFecha& reglas,
                        Modo modo = Modo::Explicito, int estilo = -1);

// The date class of a date type (datetime, smalldatetime, date, datetime2).
ClaseFecha claseDe(const TipoSql& t);

// A date value held as text in the stored form, as CONVERT writes it in a style.
QString fechaComoTexto(const Momento& m, int estilo, const ReglasFecha& reglas);

}  // namespace ado::embedded::valores
