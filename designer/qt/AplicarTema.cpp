#include "designer/qt/AplicarTema.h"

#include "app/Globales.h"
#include "designer/Tema.h"
#include "platform/Equipo.h"

#include <QDir>
#include <QFile>
#include <QWidget>

namespace designer {

QString AplicarTema(QWidget& ventana, const QString& carpetaPrograma) {
    app::gEstilo = leerEstilo();
    const Tema tema = temaPorEstilo(app::gEstilo);
    const QDir carpeta(carpetaPrograma.isEmpty() ? platform::carpetaPrograma() : carpetaPrograma);
    const QString ruta = carpeta.filePath(tema.archivo);
    QFile hoja(ruta);
    if (!hoja.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    ventana.setStyleSheet(QString::fromUtf8(hoja.readAll()));
    return ruta;
}

}  // namespace designer
