#include "access/qt/DialogoAccesoQt.h"

#include "access/qt/FrmAcceso.h"

#include <QApplication>

namespace acceso {

DialogoAccesoQt::DialogoAccesoQt(std::function<ControlAcceso()> fabrica)
    : fabrica_(fabrica ? std::move(fabrica) : [] { return ControlAcceso(); }) {}

DialogoAccesoQt::~DialogoAccesoQt() = default;

DialogoAccesoQt::Cargado* DialogoAccesoQt::actual() const {
    return pila_.empty() ? nullptr : pila_.back().get();
}

FrmAcceso* DialogoAccesoQt::formulario() const {
    return actual() ? actual()->frm.get() : nullptr;
}

void DialogoAccesoQt::cargar() {
    if (!actual() || actual()->mostrando) {
        auto cargado = std::make_unique<Cargado>();
        cargado->frm = std::make_unique<FrmAcceso>(fabrica_());
        pila_.push_back(std::move(cargado));
    }
}

void DialogoAccesoQt::escribir(const db::CamposAcceso& campos) {
    cargar();
    actual()->frm->escribir(campos);
}

void DialogoAccesoQt::mostrarModal() {
    cargar();
    Cargado* cargado = actual();
    // Start-up shows the hourglass; the operator needs the normal pointer here.
    int relojes = 0;
    while (QApplication::overrideCursor()) {
        QApplication::restoreOverrideCursor();
        ++relojes;
    }
    cargado->mostrando = true;
    cargado->frm->exec();
    cargado->mostrando = false;
    for (int i = 0; i < relojes; ++i) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
}

bool DialogoAccesoQt::Aceptar() const {
    return actual() && actual()->frm->Aceptar();
}

db::CamposAcceso DialogoAccesoQt::leer() const {
    return actual() ? actual()->frm->leer() : db::CamposAcceso{};
}

void DialogoAccesoQt::ocultar() {
    if (actual() && !actual()->mostrando) {
        actual()->frm->hide();
    }
}

void DialogoAccesoQt::descargar() {
    if (actual() && !actual()->mostrando) {
        pila_.pop_back();
    }
}

void instalarDialogoAccesoQt() {
    static DialogoAccesoQt dialogo;
    db::instalarDialogoAcceso(&dialogo);
}

}  // namespace acceso
