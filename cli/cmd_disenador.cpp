#include "cli/Comandos.h"
#include "cli/ventanas/ModuloVentanas.h"
#include "platform/Equipo.h"

#include <dlfcn.h>

#include <QDir>
#include <QFile>

namespace cli {

namespace {

QString rutaModulo() {
    return QDir(platform::carpetaPrograma()).filePath(QString::fromLatin1(kModuloVentanas));
}

}  // namespace

int abrirDisenador(int argc, char** argv, const QString& parametros) {
    const QString ruta = rutaModulo();
    // Kept loaded to the end: the window's objects live until the program exits.
    void* modulo = dlopen(QFile::encodeName(ruta).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!modulo) {
        imprimirError(QStringLiteral("quillon: no se pudieron cargar las ventanas (%1): %2")
                          .arg(ruta, QString::fromLocal8Bit(dlerror())));
        return 1;
    }
    auto* abrir = reinterpret_cast<decltype(&quillon_abrir_disenador)>(
        dlsym(modulo, "quillon_abrir_disenador"));
    if (!abrir) {
        imprimirError(
            QStringLiteral("quillon: %1 no es el módulo de ventanas de este programa").arg(ruta));
        return 1;
    }
    return abrir(argc, argv, parametros);
}

}  // namespace cli
