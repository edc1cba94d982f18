#include "scripts/ArchivoErrores.h"

#include "platform/ArchivoPrivado.h"
#include "platform/ArchivoTexto.h"
#include "platform/Equipo.h"
#include "platform/RunError.h"
#include "platform/Utilidades.h"
#include "scripts/Macros.h"

namespace scripts {

namespace {
const QString kRegla = QString(112, QLatin1Char('*')) + QStringLiteral("\r\n");
}

QString rutaTemporal(const QString& prefijo, const QTime& hora) {
    QString carpeta = qEnvironmentVariable("TEMP").trimmed();
    if (carpeta.isEmpty()) {
        carpeta = platform::CarpetaTrabajo();
    }
    return platform::BarraFinal(carpeta) + prefijo +
           QStringLiteral("%1%2%3.TXT").arg(hora.hour()).arg(hora.minute()).arg(hora.second());
}

QString grupoError(const QDateTime& cuando, long nativo, const QString& descripcion,
                   const QString& lote) {
    QString g = kRegla;
    g += fechaCorta(cuando.date()) + QStringLiteral(" - ") +
         cuando.time().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("\r\n");
    g += QStringLiteral("  Error ") + QString::number(nativo) + QLatin1Char(' ') + descripcion +
         QStringLiteral("\r\n");
    g += kRegla;
    g += lote;
    if (!lote.endsWith(QLatin1Char('\n'))) {
        g += QStringLiteral("\r\n");
    }
    g += kRegla;
    return g;
}

ArchivoErrores::ArchivoErrores(const QString& ruta) : ruta_(ruta) {
    // It holds failed SQL, in a folder other users share: owner-only, never
    // through a link, never a file that another user left there.
    try {
        platform::abrirPrivadoParaAgregar(archivo_, ruta);
    } catch (const platform::RunError& e) {
        throw platform::RunError(platform::err::kPathNotFound, e.description(),
                                 QStringLiteral("Ejecutar"));
    }
}

void ArchivoErrores::registrar(long nativo, const QString& descripcion, const QString& lote) {
    const QByteArray bytes =
        platform::aWindows1252(grupoError(QDateTime::currentDateTime(), nativo, descripcion, lote));
    if (archivo_.write(bytes) != bytes.size() || !archivo_.flush()) {
        throw platform::RunError(platform::err::kPermissionDenied,
                                 QStringLiteral("No se puede escribir el archivo %1: %2")
                                     .arg(ruta_, archivo_.errorString()),
                                 QStringLiteral("Ejecutar"));
    }
}

}  // namespace scripts
