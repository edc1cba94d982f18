#pragma once

// The session languages the engine knows, as SQL Server's syslanguages lists
// them: the date order that SET LANGUAGE brings, the first day of the week and
// the month names used to read and write dates.
#include <QString>
#include <QStringList>
#include <optional>

namespace ado::embedded::valores {

// The order of day, month and year in a numeric date (SET DATEFORMAT).
enum class OrdenFecha { mdy, dmy, ymd, ydm, myd, dym };

// "mdy", "DMY"...: the order it names, if any.
std::optional<OrdenFecha> leerOrden(const QString& texto);
QString textoOrden(OrdenFecha o);

struct Idioma {
    QString nombre;  // as @@LANGUAGE gives it: "us_english", "Español"
    QString alias;   // the English alias: "English", "Spanish"
    OrdenFecha orden;
    int primerDia;  // @@DATEFIRST: 7 = Sunday, 1 = Monday
    QStringList meses;
    QStringList mesesCortos;
};

const Idioma& idiomaIngles();
const Idioma& idiomaEspanol();
// The language called `nombre` or by its alias (without regard to case), if known.
const Idioma* buscarIdioma(const QString& nombre);

}  // namespace ado::embedded::valores
