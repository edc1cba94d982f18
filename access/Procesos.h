#pragma once

#include <QString>
#include <QStringList>

namespace acceso {

// How the started program's window should appear. The family asks for these
// styles; platforms that cannot honour them start the program normally.
enum class Ventana {
    Normal,             // normal window with the focus
    MinimizadaConFoco,  // minimised, with the focus
    MinimizadaSinFoco,  // minimised, without the focus
};

// A program and its arguments, started directly (never through a shell), so no
// text in an argument can run another command.
struct Orden {
    QString programa;
    QStringList argumentos;
};

// Starts other programs. The program passes the system's implementation; tests pass
// one that records the orders instead of running them.
class IniciadorProcesos {
  public:
    virtual ~IniciadorProcesos() = default;

    // Starts the order without waiting and returns its process id (never 0).
    // Throws platform::RunError (53 when the file is missing, 5 otherwise) when
    // the program cannot be started.
    virtual qint64 iniciar(const Orden& orden, Ventana ventana) = 0;

    // Starts the order and waits until it ends, giving the window system a turn
    // while it waits. Returns the program's exit code; throws like iniciar().
    virtual int ejecutarYEsperar(const Orden& orden, Ventana ventana) = 0;
};

// The operating system's starter (QProcess, no shell).
IniciadorProcesos& iniciadorDelSistema();

// The executable a stored name refers to on this platform: the name itself when
// that file exists; otherwise, for a name ending in ".exe" (any case), the same
// name without the extension when that file exists; otherwise the name unchanged.
QString ejecutableLocal(const QString& ruta);

}  // namespace acceso
