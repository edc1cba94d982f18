#include "ado/embedded/TipoEscrito.h"

#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/TiposAlias.h"
#include "ado/embedded/Traductor.h"

namespace ado::embedded {

namespace {

// The words that may follow the first word of a type of several words.
bool continuaTipo(const QString& hasta, const Token& t) {
    const QString h = hasta.toLower();
    if (h == QLatin1String("double")) {
        return t.es("PRECISION");
    }
    if (h == QLatin1String("national")) {
        return t.es("CHARACTER") || t.es("CHAR") || t.es("TEXT");
    }
    if (h == QLatin1String("character") || h == QLatin1String("char") ||
        h == QLatin1String("national character") || h == QLatin1String("national char") ||
        h == QLatin1String("binary")) {
        return t.es("VARYING");
    }
    return false;
}

}  // namespace

QString leerTipoEscrito(const std::vector<Token>& t, int& i, int b) {
    QString nombre = leerNombreObjeto(t, i, b);
    if (nombre.isEmpty()) {
        return nombre;
    }
    while (i < b && continuaTipo(nombre, t[i])) {
        nombre += QLatin1Char(' ') + t[i++].texto;
    }
    if (i < b && t[i].simbolo('(')) {
        const int cierre = cierreParentesis(t, i, b);
        for (int j = i; j <= cierre; ++j) {
            nombre += t[j].texto;
        }
        i = cierre + 1;
    }
    return nombre;
}

TipoSql tipoDeclarado(const QString& escrito, bool* noNulo) {
    TipoSql t = leerTipo(escrito);
    bool sinNulos = t.base == QLatin1String("sysname");
    if (!t.conocido() && !escrito.contains(QLatin1Char('('))) {
        if (const auto alias = buscarTipoAlias(escrito)) {
            t = leerTipo(alias->base);
            sinNulos = alias->noNulo;
        }
    }
    if (noNulo) {
        *noNulo = sinNulos;
    }
    if (!t.conocido()) {
        const QString nombre = escrito.section(QLatin1Char('('), 0, 0);
        lanzarNativo(2715,
                     QStringLiteral("Column, parameter, or variable #1: Cannot find data type %1.")
                         .arg(nombre.trimmed()));
    }
    if (!t.fraccionValida()) {
        lanzarNativo(1002,
                     QStringLiteral("Line 1: Specified scale %1 is invalid.")
                         .arg(t.escala == 99 ? QStringLiteral("max") : QString::number(t.escala)));
    }
    return t;
}

}  // namespace ado::embedded
