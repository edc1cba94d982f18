#pragma once

// The program run as its users run it, and the demonstration database that the
// cases of this test program share (created once per process).
#include "ado/Lanzamiento.h"
#include "ado/demo/Demo.h"
#include "app/ClavesPredeterminadas.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace pruebas {

struct Salida {
    int estado = -1;
    QString texto;
    QString errores;
};

// Runs the program to its end (two minutes at most) with `entrada` on its
// standard input.
inline Salida correr(const QString& programa, const QStringList& argumentos,
                     const QProcessEnvironment& entorno = QProcessEnvironment::systemEnvironment(),
                     const QByteArray& entrada = {}) {
    QProcess p;
    p.setProcessEnvironment(entorno);
    p.start(programa, argumentos);
    p.write(entrada);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

inline const QString kPrograma = QStringLiteral(QUILLON_PROGRAMA);

inline const QString kClaveOperador = QStringLiteral("Clave.Operador1");

inline const ado::Lanzamiento& demoCreada() {
    static const ado::Lanzamiento demo =
        ado::demo::existe()
            ? ado::demo::restablecerAdministrador(QStringLiteral("Clave.Prueba1"))
            : ado::demo::crear(QStringLiteral("Clave.Prueba1"), app::usuarioEstadisticas(),
                               app::claveEstadisticas(), kClaveOperador);
    return demo;
}

// The option that connects a subcommand as `l` (the demonstration's administrator
// by default).
inline QString conexion(const ado::Lanzamiento& l = demoCreada()) {
    return QStringLiteral("--conexion=") + ado::textoLanzamiento(l);
}

}  // namespace pruebas
