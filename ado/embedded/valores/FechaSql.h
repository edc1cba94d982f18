#pragma once

// SQL Server's dates and times as values: reading a string the way CAST,
// CONVERT and an INSERT into a date column read it (SET DATEFORMAT, the
// session language's month names, the language-independent forms, CONVERT's
// styles), the precision of each type, and writing a value in CONVERT's styles.
#include "ado/embedded/valores/Idiomas.h"

#include <QDate>
#include <QString>
#include <optional>

namespace ado::embedded::valores {

// The date and time types a string may be converted to.
enum class ClaseFecha { DateTime, SmallDateTime, Date, DateTime2 };

// A date and the milliseconds since its midnight, with no time zone (as SQL
// Server's types have none).
struct Momento {
    QDate fecha;
    int ms = 0;
    bool operator==(const Momento&) const = default;
};

// What decides how a numeric date is read: SET DATEFORMAT and SET LANGUAGE;
// and which day starts a week for DATEPART: SET DATEFIRST, else the language's.
struct ReglasFecha {
    OrdenFecha orden = OrdenFecha::mdy;
    const Idioma* idioma = &idiomaIngles();
    int primerDia = 0;  // 1 Monday ... 7 Sunday; 0 until SET DATEFIRST

    // @@DATEFIRST.
    int diaInicial() const { return primerDia ? primerDia : (idioma ? idioma->primerDia : 7); }
};

// Reads `texto` as a value of `clase`, with CONVERT's `estilo` when given (0
// otherwise), rounded to the type's precision. Throws FalloValor: 241 for a text
// that is no date, 242 for a date out of the type's range.
Momento leerMomento(const QString& texto, ClaseFecha clase, const ReglasFecha& reglas,
                    int estilo = 0);

// The engine's stored form "yyyy-MM-dd HH:mm:ss.zzz" and its fast reading (the
// stored form is always year-month-day, whatever DATEFORMAT says).
QString formaGuardada(const Momento& m);
std::optional<Momento> leerGuardada(QStringView texto);

// The value rounded as `clase` keeps it: datetime to 1/300 s (.000, .003,
// .007), smalldatetime to the minute (29.999 s up), date to the day.
Momento ajustar(Momento m, ClaseFecha clase);
// Whether the value lies in the type's range.
bool enRango(const Momento& m, ClaseFecha clase);

// The value as text in CONVERT's style `estilo` (0, 1-14, 20-25, 100-114,
// 120-127) with the language's month names. Throws FalloValor 281 for another.
QString escribirMomento(const Momento& m, int estilo, const Idioma& idioma);

// The type name in SQL Server's messages: "datetime", "smalldatetime"...
QString nombreClase(ClaseFecha clase);

}  // namespace ado::embedded::valores
