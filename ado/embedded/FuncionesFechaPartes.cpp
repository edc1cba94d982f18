// DATEPART and DATENAME in the session's language and first day of the week,
// and the date functions of later SQL Server versions: EOMONTH,
// DATEFROMPARTS, DATETIMEFROMPARTS, SMALLDATETIMEFROMPARTS, ISDATE,
// SYSDATETIME, SYSUTCDATETIME, GETUTCDATE.
#include "ado/embedded/FuncionesSql.h"
#include "ado/embedded/valores/Idiomas.h"

#include <QDateTime>

namespace ado::embedded {

using namespace sql;

namespace {

const valores::ReglasFecha& reglas(sqlite3_context* ctx) {
    static const valores::ReglasFecha porDefecto;
    const Sesion* s = sesionDe(ctx);
    return s ? s->fechas : porDefecto;
}

const valores::Idioma& idioma(sqlite3_context* ctx) {
    const valores::Idioma* i = reglas(ctx).idioma;
    return i ? *i : valores::idiomaIngles();
}

// The part DATEPART names, by any of SQL Server's spellings; 0 for none.
char parte(const QString& nombre) {
    static const struct {
        const char* nombre;
        char parte;
    } partes[] = {{"year", 'y'},      {"yy", 'y'},        {"yyyy", 'y'},   {"quarter", 'q'},
                  {"qq", 'q'},        {"q", 'q'},         {"month", 'm'},  {"mm", 'm'},
                  {"m", 'm'},         {"dayofyear", 'j'}, {"dy", 'j'},     {"y", 'j'},
                  {"day", 'd'},       {"dd", 'd'},        {"d", 'd'},      {"week", 'w'},
                  {"wk", 'w'},        {"ww", 'w'},        {"weekday", 'a'}, {"dw", 'a'},
                  {"w", 'a'},         {"hour", 'h'},      {"hh", 'h'},     {"minute", 'n'},
                  {"mi", 'n'},        {"n", 'n'},         {"second", 's'}, {"ss", 's'},
                  {"s", 's'},         {"millisecond", 'l'}, {"ms", 'l'},   {"iso_week", 'i'},
                  {"isowk", 'i'},     {"isoww", 'i'}};
    for (const auto& p : partes) {
        if (nombre.compare(QLatin1String(p.nombre), Qt::CaseInsensitive) == 0) {
            return p.parte;
        }
    }
    return 0;
}

// The day of the week from 1, counted from the language's first day (@@DATEFIRST).
int diaSemana(const QDate& d, int primerDia) {
    return (d.dayOfWeek() - primerDia + 7) % 7 + 1;
}

int valorParte(char p, const valores::Momento& m, int primerDia) {
    const QDate& d = m.fecha;
    switch (p) {
        case 'y':
            return d.year();
        case 'q':
            return (d.month() + 2) / 3;
        case 'm':
            return d.month();
        case 'j':
            return d.dayOfYear();
        case 'd':
            return d.day();
        case 'w':
            // Week 1 holds January 1st; each week starts on the first day.
            return (d.dayOfYear() + diaSemana(QDate(d.year(), 1, 1), primerDia) - 2) / 7 + 1;
        case 'a':
            return diaSemana(d, primerDia);
        case 'h':
            return m.ms / 3600000;
        case 'n':
            return m.ms / 60000 % 60;
        case 's':
            return m.ms / 1000 % 60;
        case 'l':
            return m.ms % 1000;
        case 'i':
            return d.weekNumber();
    }
    return 0;
}

QString nombreDia(const valores::Idioma& idioma, const QDate& d) {
    static const char* ingles[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                   "Friday", "Saturday", "Sunday"};
    static const char* espanol[] = {"Lunes",   "Martes", "Miércoles", "Jueves",
                                    "Viernes", "Sábado", "Domingo"};
    const bool es = &idioma == &valores::idiomaEspanol();
    return QString::fromUtf8((es ? espanol : ingles)[d.dayOfWeek() - 1]);
}

// qx_datepart(part, value) and qx_datename(part, value).
void parteONombre(sqlite3_context* ctx, sqlite3_value** argv, bool nombre) {
    if (nulo(argv[1])) {
        return sqlite3_result_null(ctx);
    }
    const char p = parte(arg(argv[0]));
    try {
        const valores::Momento m =
            valores::leerMomento(arg(argv[1]), valores::ClaseFecha::DateTime, reglas(ctx));
        const valores::Idioma& i = idioma(ctx);
        if (nombre && p == 'm') {
            return resultado(ctx, i.meses.value(m.fecha.month() - 1));
        }
        if (nombre && p == 'a') {
            return resultado(ctx, nombreDia(i, m.fecha));
        }
        const int v = valorParte(p, m, reglas(ctx).diaInicial());
        if (nombre) {
            return resultado(ctx, QString::number(v));
        }
        sqlite3_result_int(ctx, v);
    } catch (const valores::FalloValor& f) {
        errorValor(ctx, f);
    }
}

QX_FN(fnDatepart) {
    Q_UNUSED(argc);
    parteONombre(ctx, argv, false);
}

QX_FN(fnDatename) {
    Q_UNUSED(argc);
    parteONombre(ctx, argv, true);
}

QX_FN(fnIsDate) {
    Q_UNUSED(argc);
    if (nulo(argv[0]) || sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        return sqlite3_result_int(ctx, 0);
    }
    try {
        valores::leerMomento(arg(argv[0]), valores::ClaseFecha::DateTime, reglas(ctx));
        sqlite3_result_int(ctx, 1);
    } catch (const valores::FalloValor&) {
        sqlite3_result_int(ctx, 0);
    }
}

QX_FN(fnEomonth) {
    if (nulo(argv[0]) || (argc > 1 && nulo(argv[1]))) {
        return sqlite3_result_null(ctx);
    }
    try {
        // Its argument is a date: a text is read as one, so "2024-02-10" is
        // February under any DATEFORMAT (datetime's year-day-month quirk is not date's).
        const valores::Momento m =
            valores::leerMomento(arg(argv[0]), valores::ClaseFecha::Date, reglas(ctx));
        const QDate d = m.fecha.addMonths(argc > 1 ? sqlite3_value_int(argv[1]) : 0);
        if (!d.isValid() || d.year() > 9999 || d.year() < 1) {
            return errorValor(ctx, {517, QStringLiteral("Adding a value to a 'date' column "
                                                        "caused an overflow.")});
        }
        const valores::Momento fin{QDate(d.year(), d.month(), d.daysInMonth()), 0};
        resultado(ctx, valores::formaGuardada(fin));
    } catch (const valores::FalloValor& f) {
        errorValor(ctx, f);
    }
}

// DATEFROMPARTS (3 arguments), SMALLDATETIMEFROMPARTS (5), DATETIMEFROMPARTS (7).
QX_FN(fnDesdePartes) {
    for (int i = 0; i < argc; ++i) {
        if (nulo(argv[i])) {
            return sqlite3_result_null(ctx);
        }
    }
    auto n = [&](int i) { return i < argc ? sqlite3_value_int(argv[i]) : 0; };
    const QDate d(n(0), n(1), n(2));
    const QTime t(n(3), n(4), n(5), n(6));
    const valores::ClaseFecha clase = argc == 3   ? valores::ClaseFecha::Date
                                      : argc == 5 ? valores::ClaseFecha::SmallDateTime
                                                  : valores::ClaseFecha::DateTime;
    const valores::Momento m{d, t.isValid() ? t.msecsSinceStartOfDay() : 0};
    if (!d.isValid() || !t.isValid() || !valores::enRango(m, clase)) {
        return errorValor(ctx, {289, QStringLiteral("Cannot construct data type %1, some of the "
                                                    "arguments have values which are not valid.")
                                         .arg(valores::nombreClase(clase))});
    }
    resultado(ctx, valores::formaGuardada(valores::ajustar(m, clase)));
}

// SYSDATETIME() and SYSUTCDATETIME() (user data 1): datetime2's seven digits.
QX_FN(fnAhoraPreciso) {
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    const QDateTime ahora = sqlite3_user_data(ctx) ? QDateTime::currentDateTimeUtc()
                                                   : QDateTime::currentDateTime();
    resultado(ctx, ahora.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) +
                       QStringLiteral("0000"));
}

QX_FN(fnGetutcdate) {
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    const QDateTime ahora = QDateTime::currentDateTimeUtc();
    const valores::Momento m{ahora.date(), ahora.time().msecsSinceStartOfDay()};
    resultado(ctx, valores::formaGuardada(valores::ajustar(m, valores::ClaseFecha::DateTime)));
}

// @@DATEFIRST.
QX_FN(fnDatefirst) {
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    sqlite3_result_int(ctx, reglas(ctx).diaInicial());
}

// @@LANGUAGE (0) and @@LANGID (1), as syslanguages numbers them.
QX_FN(fnIdioma) {
    Q_UNUSED(argc);
    const valores::Idioma& i = idioma(ctx);
    if (sqlite3_value_int(argv[0]) == 0) {
        return resultado(ctx, i.nombre);
    }
    sqlite3_result_int(ctx, &i == &valores::idiomaEspanol() ? 5 : 0);
}

}  // namespace

void sql::registrarFuncionesFechaPartes(sqlite3* db, Sesion* sesion) {
    static int nombre = 1;
    const int flags = SQLITE_UTF16;
    auto crear = [&](const char* n, int argumentos, void* datos,
                     void (*f)(sqlite3_context*, int, sqlite3_value**)) {
        sqlite3_create_function_v2(db, n, argumentos, flags, datos, f, nullptr, nullptr, nullptr);
    };
    // The parts and names depend on the session's language: not deterministic.
    crear("qx_datepart", 2, sesion, fnDatepart);
    crear("qx_datename", 2, sesion, fnDatename);
    crear("isdate", 1, sesion, fnIsDate);
    crear("eomonth", 1, sesion, fnEomonth);
    crear("eomonth", 2, sesion, fnEomonth);
    crear("datefromparts", 3, nullptr, fnDesdePartes);
    crear("smalldatetimefromparts", 5, nullptr, fnDesdePartes);
    crear("datetimefromparts", 7, nullptr, fnDesdePartes);
    crear("sysdatetime", 0, nullptr, fnAhoraPreciso);
    crear("sysutcdatetime", 0, &nombre, fnAhoraPreciso);
    crear("getutcdate", 0, nullptr, fnGetutcdate);
    crear("qx_datefirst", 0, sesion, fnDatefirst);
    crear("qx_idioma", 1, sesion, fnIdioma);
}

}  // namespace ado::embedded
