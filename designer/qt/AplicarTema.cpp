#include "designer/qt/AplicarTema.h"

#include "app/Globales.h"
#include "designer/Tema.h"
#include "platform/Equipo.h"

#include <QDir>
#include <QFile>
#include <QWidget>

namespace designer {

QString AplicarTema(QWidget& ventana, const QString& carpetaPrograma) {
    app::inicio().gEstilo = leerEstilo();
    const Tema tema = temaPorEstilo(app::inicio().gEstilo);
    const QDir carpeta(carpetaPrograma.isEmpty() ? platform::carpetaPrograma() : carpetaPrograma);
    const QString ruta = carpeta.filePath(tema.archivo);
    QFile hoja(ruta);
    if (!hoja.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    // Pictures named in a sheet are found in the themes' folder, wherever the
    // program was installed.
    QString texto = QString::fromUtf8(hoja.readAll());
    texto.replace(QStringLiteral("%ESTILOS%"), carpeta.absoluteFilePath(QStringLiteral("Styles")));
    ventana.setStyleSheet(texto);
    return ruta;
}

}  // namespace designer
