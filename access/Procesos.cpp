#include "access/Procesos.h"

#include "platform/RunError.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

namespace acceso {

namespace {

[[noreturn]] void noSePudoIniciar(const QString& programa, const QString& detalle) {
    if (!QFileInfo::exists(programa)) {
        throw platform::RunError(platform::err::kFileNotFound,
                                 QStringLiteral("File not found: %1").arg(programa),
                                 QStringLiteral("Quillon"));
    }
    throw platform::RunError(platform::err::kInvalidCall,
                             QStringLiteral("No se pudo ejecutar %1: %2").arg(programa, detalle),
                             QStringLiteral("Quillon"));
}

class IniciadorSistema : public IniciadorProcesos {
  public:
    qint64 iniciar(const Orden& orden, Ventana) override {
        qint64 pid = 0;
        QProcess proceso;
        proceso.setProgram(orden.programa);
        proceso.setArguments(orden.argumentos);
        proceso.setStandardInputFile(QProcess::nullDevice());
        if (!proceso.startDetached(&pid) || pid == 0) {
            noSePudoIniciar(orden.programa, QStringLiteral("no se pudo iniciar el proceso"));
        }
        return pid;
    }

    int ejecutarYEsperar(const Orden& orden, Ventana) override {
        QProcess proceso;
        proceso.setProgram(orden.programa);
        proceso.setArguments(orden.argumentos);
        proceso.setStandardInputFile(QProcess::nullDevice());
        proceso.start();
        if (!proceso.waitForStarted()) {
            noSePudoIniciar(orden.programa, proceso.errorString());
        }
        // The window stays responsive while the other program runs.
        while (!proceso.waitForFinished(50)) {
            if (proceso.state() == QProcess::NotRunning) {
                break;
            }
            QCoreApplication::processEvents();
        }
        return proceso.exitStatus() == QProcess::NormalExit ? proceso.exitCode() : -1;
    }
};

}  // namespace

IniciadorProcesos& iniciadorDelSistema() {
    static IniciadorSistema iniciador;
    return iniciador;
}

QString ejecutableLocal(const QString& ruta) {
    if (QFileInfo::exists(ruta)) {
        return ruta;
    }
    if (ruta.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) {
        const QString sinExtension = ruta.left(ruta.size() - 4);
        if (QFileInfo(sinExtension).isFile()) {
            return sinExtension;
        }
    }
    return ruta;
}

}  // namespace acceso
