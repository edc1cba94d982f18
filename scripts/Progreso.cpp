#include "scripts/Progreso.h"

#include <algorithm>
#include <cmath>

namespace scripts {

namespace {
// The last value given to PintarProgreso: one for the whole process, as every
// window shares the same painter.
double ultimoValor = 0;
}  // namespace

PinturaProgreso calcularProgreso(double Actual, double Maximo, bool Limite, const QString& Texto) {
    double valor = Actual;
    if (Actual == -1) {
        valor = ultimoValor;
    } else {
        ultimoValor = Actual;
    }
    PinturaProgreso p;
    p.fraccion = Maximo != 0 ? valor / Maximo : 0;
    p.fraccion = std::clamp(p.fraccion, 0.0, 1.0);
    long porcentaje = static_cast<long>(std::floor(p.fraccion * 100 + 0.5));
    if (!Limite) {
        if (porcentaje == 0) {
            porcentaje = 1;
        } else if (porcentaje == 100) {
            porcentaje = 99;
        }
    }
    p.texto = Texto + QLatin1Char(' ') + QString::number(porcentaje) + QLatin1Char('%');
    return p;
}

void PintarProgreso(CajaEstado& Caja, double Actual, double Maximo, bool Limite,
                    const QString& Texto) {
    const PinturaProgreso p = calcularProgreso(Actual, Maximo, Limite, Texto);
    Caja.pintar(p.fraccion, p.texto);
}

void MostrarProgreso(FormAvance* form, const QString& Texto) {
    if (form == nullptr) {
        return;
    }
    if (CajaEstado* caja = form->picStatus()) {
        PintarProgreso(*caja, -1, 100, false, Texto);
    }
}

}  // namespace scripts
