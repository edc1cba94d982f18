#include "ado/embedded/valores/Idiomas.h"

namespace ado::embedded::valores {

namespace {

const char* const kOrdenes[] = {"mdy", "dmy", "ymd", "ydm", "myd", "dym"};

}  // namespace

std::optional<OrdenFecha> leerOrden(const QString& texto) {
    const QString t = texto.trimmed();
    for (int i = 0; i < 6; ++i) {
        if (t.compare(QLatin1String(kOrdenes[i]), Qt::CaseInsensitive) == 0) {
            return static_cast<OrdenFecha>(i);
        }
    }
    return std::nullopt;
}

QString textoOrden(OrdenFecha o) {
    return QString::fromLatin1(kOrdenes[static_cast<int>(o)]);
}

const Idioma& idiomaIngles() {
    static const Idioma i{
        QStringLiteral("us_english"),
        QStringLiteral("English"),
        OrdenFecha::mdy,
        7,
        QStringLiteral("January,February,March,April,May,June,July,August,September,October,"
                       "November,December")
            .split(QLatin1Char(',')),
        QStringLiteral("Jan,Feb,Mar,Apr,May,Jun,Jul,Aug,Sep,Oct,Nov,Dec").split(QLatin1Char(','))};
    return i;
}

const Idioma& idiomaEspanol() {
    static const Idioma i{
        QStringLiteral("Español"),
        QStringLiteral("Spanish"),
        OrdenFecha::dmy,
        1,
        QStringLiteral("Enero,Febrero,Marzo,Abril,Mayo,Junio,Julio,Agosto,Septiembre,Octubre,"
                       "Noviembre,Diciembre")
            .split(QLatin1Char(',')),
        QStringLiteral("Ene,Feb,Mar,Abr,May,Jun,Jul,Ago,Sep,Oct,Nov,Dic").split(QLatin1Char(','))};
    return i;
}

const Idioma* buscarIdioma(const QString& nombre) {
    const QString n = nombre.trimmed();
    for (const Idioma* i : {&idiomaIngles(), &idiomaEspanol()}) {
        if (n.compare(i->nombre, Qt::CaseInsensitive) == 0 ||
            n.compare(i->alias, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return nullptr;
}

}  // namespace ado::embedded::valores
