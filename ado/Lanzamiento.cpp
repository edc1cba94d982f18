#include "ado/Lanzamiento.h"

#include "ado/CadenaConexion.h"

#include <QStringList>

namespace ado {

namespace {

// The value of one parameter: the entry whose name is exactly `nombre` (so
// "@Usuario" is not taken from "@UsuarioLogeado").
QString parametro(const QString& texto, const QString& nombre) {
    const QStringList entradas = texto.split(u';');
    for (const QString& entrada : entradas) {
        const QString e = entrada.trimmed();
        const qsizetype igual = e.indexOf(u'=');
        const QString n = (igual < 0 ? e : e.left(igual)).trimmed();
        if (n.compare(nombre, Qt::CaseInsensitive) == 0) {
            QString v = igual < 0 ? QString() : e.mid(igual + 1);
            v.remove(u'=');
            return v.trimmed();
        }
    }
    return {};
}

}  // namespace

Lanzamiento leerLanzamiento(const QString& texto) {
    return Lanzamiento{parametro(texto, QStringLiteral("@Server")),
                       parametro(texto, QStringLiteral("@DbName")),
                       parametro(texto, QStringLiteral("@Usuario")),
                       parametro(texto, QStringLiteral("@Password"))};
}

QString textoLanzamiento(const Lanzamiento& l) {
    return QStringLiteral("@Server=%1;@DbName=%2;@Usuario=%3;@Password=%4;")
        .arg(l.servidor, l.base, l.usuario, l.clave);
}

QString cadenaSqlServer(const Lanzamiento& l) {
    return QStringLiteral("PROVIDER=SQLOLEDB;Server=") + valorCadena(l.servidor) +
           QStringLiteral(";Database =") + valorCadena(l.base) + u';';
}

}  // namespace ado
