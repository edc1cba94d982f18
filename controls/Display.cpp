#include "controls/Display.h"

#include "platform/RunError.h"

#include <QCoreApplication>

namespace controls {

Dll_Display::~Dll_Display() = default;

VentanaCartel& Dll_Display::cartel() {
    if (!ventana_) {
        ventana_ = fabrica_ ? fabrica_() : std::make_unique<CartelSinVentana>();
        // A fresh banner starts without an abort request.
        ventana_->setCaptionBoton(kCaptionCancelar);
    }
    return *ventana_;
}

void Dll_Display::CartelInicio(const QString& Titulo, bool PermiteCancelar) {
    VentanaCartel& v = cartel();
    v.setTitulo(Titulo);
    v.setCancelable(PermiteCancelar);
    v.mostrar();
}

QString Dll_Display::NuloATexto(const QVariant& valor) {
    if (valor.isNull()) {
        return {};
    }
    if (!valor.canConvert<QString>()) {
        throw platform::RunError(platform::err::kTypeMismatch,
                                 QStringLiteral("No coinciden los tipos"),
                                 QStringLiteral("Dll_Display"));
    }
    return valor.toString();
}

void Dll_Display::CartelMostrar(bool& Cancelado, const std::optional<QVariant>& L1,
                                const std::optional<QVariant>& l2,
                                const std::optional<QVariant>& l3) {
    VentanaCartel& v = cartel();
    const std::optional<QVariant>* lineas[] = {&L1, &l2, &l3};
    for (int i = 0; i < 3; ++i) {
        if (lineas[i]->has_value()) {
            v.setLinea(i, NuloATexto(**lineas[i]));
        }
    }
    v.repintar();
    Cancelado = v.captionBoton() == kAbortado;
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::processEvents();
    }
}

void Dll_Display::CartelCerrar() {
    cartel().ocultar();
    ventana_.reset();
}

void Dll_Display::setSiempre_Visible(bool valor) {
    cartel().setSiempreVisible(valor);
}

}  // namespace controls
