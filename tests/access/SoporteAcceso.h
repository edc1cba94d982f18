#pragma once

#include "access/Procesos.h"
#include "platform/RunError.h"
#include "tests/support/TestEnv.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <ostream>
#include <vector>

namespace pruebas {

inline QByteArray leerBytes(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void escribirBytes(const QString& ruta, const QByteArray& bytes) {
    QFile f(ruta);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(bytes);
    }
}

// Records the orders instead of running them; answers with the next process id,
// or throws the queued error.
class IniciadorGrabador : public acceso::IniciadorProcesos {
  public:
    struct Llamada {
        acceso::Orden orden;
        acceso::Ventana ventana;
        bool espera;
    };

    qint64 iniciar(const acceso::Orden& orden, acceso::Ventana ventana) override {
        llamadas.push_back({orden, ventana, false});
        return responder();
    }
    int ejecutarYEsperar(const acceso::Orden& orden, acceso::Ventana ventana) override {
        llamadas.push_back({orden, ventana, true});
        responder();
        return 0;
    }

    std::vector<Llamada> llamadas;
    std::vector<platform::RunError> fallos;  // thrown in order, before any success
    qint64 siguientePid = 4242;

  private:
    qint64 responder() {
        if (!fallos.empty()) {
            const platform::RunError e = fallos.front();
            fallos.erase(fallos.begin());
            throw e;
        }
        return siguientePid;
    }
};

}  // namespace pruebas
