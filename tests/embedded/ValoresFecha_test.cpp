// Date strings read and written as SQL Server does: every DATEFORMAT order, the
// language-independent forms, the datetime quirk under dmy, the precision of
// each type, CONVERT's styles both ways, and errors 241 / 242 / 281.
#include "ado/embedded/valores/FalloValor.h"
#include "ado/embedded/valores/FechaSql.h"

#include <gtest/gtest.h>

namespace prueba {
namespace {

using namespace ado::embedded::valores;

ReglasFecha reglas(OrdenFecha o, const Idioma& i = idiomaIngles()) {
    return ReglasFecha{o, &i};
}

QString leido(const char* texto, OrdenFecha o, ClaseFecha c = ClaseFecha::DateTime, int estilo = 0,
              const Idioma& i = idiomaIngles()) {
    return formaGuardada(leerMomento(QString::fromUtf8(texto), c, reglas(o, i), estilo));
}

long error(const char* texto, OrdenFecha o, ClaseFecha c = ClaseFecha::DateTime) {
    try {
        leerMomento(QString::fromUtf8(texto), c, reglas(o));
    } catch (const FalloValor& f) {
        return f.nativo;
    }
    return 0;
}

TEST(ValoresFecha, CadaOrdenDeDateformatLeeLosTresNumeros) {
    const struct {
        OrdenFecha orden;
        const char* esperado;
    } casos[] = {
        {OrdenFecha::mdy, "2003-01-02"}, {OrdenFecha::dmy, "2003-02-01"},
        {OrdenFecha::ymd, "2001-02-03"}, {OrdenFecha::ydm, "2001-03-02"},
        {OrdenFecha::myd, "2002-01-03"}, {OrdenFecha::dym, "2002-03-01"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(leido("01/02/03", c.orden).left(10), QString::fromLatin1(c.esperado))
            << textoOrden(c.orden).toStdString();
    }
}

TEST(ValoresFecha, FormasDeFechaYHora) {
    using O = OrdenFecha;
    using C = ClaseFecha;
    const struct {
        const char* texto;
        O orden;
        C clase;
        const char* esperado;
    } casos[] = {
        {"7/4/1996", O::mdy, C::DateTime, "1996-07-04 00:00:00.000"},
        {"7/4/1996", O::dmy, C::DateTime, "1996-04-07 00:00:00.000"},
        {"7/16/1996", O::mdy, C::DateTime, "1996-07-16 00:00:00.000"},
        {"2021/1/1", O::mdy, C::DateTime, "2021-01-01 00:00:00.000"},
        {"15.04.96", O::dmy, C::DateTime, "1996-04-15 00:00:00.000"},
        {"4-15-49", O::mdy, C::DateTime, "2049-04-15 00:00:00.000"},  // two-digit cutoff
        {"4-15-50", O::mdy, C::DateTime, "1950-04-15 00:00:00.000"},
        {"1996/15/04", O::dmy, C::DateTime, "1996-04-15 00:00:00.000"},
        // The documented quirk: under dmy a datetime reads yyyy-mm-dd as year-day-month,
        // date and datetime2 do not.
        {"2021-01-02", O::dmy, C::DateTime, "2021-02-01 00:00:00.000"},
        {"2021-01-02", O::dmy, C::SmallDateTime, "2021-02-01 00:00:00.000"},
        {"2021-01-02", O::dmy, C::Date, "2021-01-02 00:00:00.000"},
        {"2021-01-02", O::dmy, C::DateTime2, "2021-01-02 00:00:00.000"},
        {"2021-01-02", O::mdy, C::DateTime, "2021-01-02 00:00:00.000"},
        // Language-independent forms.
        {"20210102", O::dmy, C::DateTime, "2021-01-02 00:00:00.000"},
        {"20210102 10:20", O::ydm, C::DateTime, "2021-01-02 10:20:00.000"},
        {"2021-01-02T10:20:30.123", O::dmy, C::DateTime, "2021-01-02 10:20:30.123"},
        {"{ts '2021-01-02 10:20:30'}", O::dmy, C::DateTime, "2021-01-02 10:20:30.000"},
        {"{d '2021-01-02'}", O::dmy, C::DateTime, "2021-01-02 00:00:00.000"},
        // Month names, times alone, AM/PM, fractions after a colon (thousandths).
        {"Apr 15 1996 2:30PM", O::dmy, C::DateTime, "1996-04-15 14:30:00.000"},
        {"15 April 1996", O::mdy, C::DateTime, "1996-04-15 00:00:00.000"},
        {"April 15, 96", O::mdy, C::DateTime, "1996-04-15 00:00:00.000"},
        {"12:30:20:1", O::mdy, C::DateTime, "1900-01-01 12:30:20.000"},
        {"12:30:20.1", O::mdy, C::DateTime, "1900-01-01 12:30:20.100"},
        {"12AM", O::mdy, C::DateTime, "1900-01-01 00:00:00.000"},
        {"", O::mdy, C::DateTime, "1900-01-01 00:00:00.000"},
        // datetime keeps 1/300 s, smalldatetime the minute, date the day.
        {"2021-01-01 23:59:59.999", O::mdy, C::DateTime, "2021-01-02 00:00:00.000"},
        {"2021-01-01 10:00:00.995", O::mdy, C::DateTime, "2021-01-01 10:00:00.997"},
        {"2021-01-01 10:00:00.994", O::mdy, C::DateTime, "2021-01-01 10:00:00.993"},
        {"2021-01-01 10:00:00.002", O::mdy, C::DateTime, "2021-01-01 10:00:00.003"},
        {"2021-01-01 10:00:00.001", O::mdy, C::DateTime, "2021-01-01 10:00:00.000"},
        {"2021-01-01 10:00:29.998", O::mdy, C::SmallDateTime, "2021-01-01 10:00:00.000"},
        {"2021-01-01 10:00:29.999", O::mdy, C::SmallDateTime, "2021-01-01 10:01:00.000"},
        {"2021-01-01 10:00:29", O::mdy, C::Date, "2021-01-01 00:00:00.000"},
        {"1752-12-31", O::mdy, C::Date, "1752-12-31 00:00:00.000"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(leido(c.texto, c.orden, c.clase), QString::fromUtf8(c.esperado))
            << c.texto << " " << textoOrden(c.orden).toStdString() << " "
            << nombreClase(c.clase).toStdString();
    }
    EXPECT_EQ(leido("15 abril 1996", OrdenFecha::dmy, ClaseFecha::DateTime, 0, idiomaEspanol()),
              QStringLiteral("1996-04-15 00:00:00.000"));
}

TEST(ValoresFecha, TextosQueNoSonFechaOQuedanFueraDelTipo) {
    using O = OrdenFecha;
    using C = ClaseFecha;
    const struct {
        const char* texto;
        O orden;
        C clase;
        long nativo;
    } casos[] = {
        {"ayer", O::mdy, C::DateTime, 241},
        {"2021-01-01 10:00:00.1234", O::mdy, C::DateTime, 241},  // four decimals
        {"25:00", O::mdy, C::DateTime, 241},
        {"7/16/1996", O::dmy, C::DateTime, 242},   // month 16
        {"2021-02-30", O::mdy, C::DateTime, 242},  // no such day: out of range...
        {"2021-02-30", O::mdy, C::Date, 241},      // ...but no date for the newer types
        {"2021-01-13", O::dmy, C::DateTime, 242},  // year-day-month: month 13
        {"1752-12-31", O::mdy, C::DateTime, 242},
        {"2079-06-07", O::mdy, C::SmallDateTime, 242},
        {"9999-12-31 23:59:59.999", O::mdy, C::DateTime, 242},  // rounds past the last day
        {"Abr 15 1996", O::mdy, C::DateTime, 241},              // a Spanish month in English
    };
    for (const auto& c : casos) {
        EXPECT_EQ(error(c.texto, c.orden, c.clase), c.nativo) << c.texto;
    }
}

TEST(ValoresFecha, EstilosDeConvertAlEscribir) {
    const Momento m{QDate(2021, 1, 2), ((14 * 60 + 5) * 60 + 6) * 1000 + 7};
    const struct {
        int estilo;
        const char* esperado;
    } casos[] = {
        {0, "Jan  2 2021  2:05PM"},
        {100, "Jan  2 2021  2:05PM"},
        {1, "01/02/21"},
        {101, "01/02/2021"},
        {3, "02/01/21"},
        {103, "02/01/2021"},
        {104, "02.01.2021"},
        {105, "02-01-2021"},
        {108, "14:05:06"},
        {110, "01-02-2021"},
        {111, "2021/01/02"},
        {112, "20210102"},
        {120, "2021-01-02 14:05:06"},
        {121, "2021-01-02 14:05:06.007"},
        {126, "2021-01-02T14:05:06.007"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(escribirMomento(m, c.estilo, idiomaIngles()), QString::fromLatin1(c.esperado))
            << c.estilo;
    }
    EXPECT_EQ(escribirMomento(m, 100, idiomaEspanol()), QStringLiteral("Ene  2 2021  2:05PM"));
    EXPECT_EQ(escribirMomento(Momento{QDate(2021, 1, 2), 0}, 126, idiomaIngles()),
              QStringLiteral("2021-01-02T00:00:00"));
    try {
        escribirMomento(m, 99, idiomaIngles());
        ADD_FAILURE() << "style 99 accepted";
    } catch (const FalloValor& f) {
        EXPECT_EQ(f.nativo, 281);
    }
}

TEST(ValoresFecha, EstilosDeConvertAlLeerImponenElOrden) {
    const struct {
        const char* texto;
        int estilo;
        const char* esperado;
    } casos[] = {
        {"02/01/2021", 103, "2021-01-02"},
        {"02/01/2021", 101, "2021-02-01"},
        {"02/01/21", 3, "2021-01-02"},
        {"02/01/21", 1, "2021-02-01"},
        {"02.01.2021", 104, "2021-01-02"},
        {"02-01-2021", 105, "2021-01-02"},
        {"01-02-2021", 110, "2021-01-02"},
        {"2021/01/02", 111, "2021-01-02"},
        {"20210102", 112, "2021-01-02"},
        {"2021-01-02 14:05:06", 120, "2021-01-02"},
        {"2021-01-02 14:05:06.007", 121, "2021-01-02"},
        {"2021-01-02T14:05:06", 126, "2021-01-02"},
    };
    // Under dmy, so that the styles visibly decide.
    for (const auto& c : casos) {
        EXPECT_EQ(leido(c.texto, OrdenFecha::dmy, ClaseFecha::DateTime, c.estilo).left(10),
                  QString::fromLatin1(c.esperado))
            << c.texto << " " << c.estilo;
    }
}

}  // namespace
}  // namespace prueba
