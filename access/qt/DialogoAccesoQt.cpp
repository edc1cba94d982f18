#include "access/qt/DialogoAccesoQt.h"

#include "access/qt/FrmAcceso.h"

#include <QApplication>

namespace acceso {

DialogoAccesoQt::DialogoAccesoQt(std::function<ControlAcceso()> fabrica)
    : fabrica_(fabrica ? std::move(fabrica) : [] { return ControlAcceso(); }) {}

DialogoAccesoQt::~DialogoAccesoQt() = default;

void DialogoAccesoQt::cargar() {
    if (!frm_) {
        frm_ = std::make_unique<FrmAcceso>(fabrica_());
    }
}

void DialogoAccesoQt::escribir(const db::CamposAcceso& campos) {
    cargar();
    frm_->escribir(campos);
}

void DialogoAccesoQt::mostrarModal() {
    cargar();
    // Start-up shows the hourglass; the operator needs the normal pointer here.
    int relojes = 0;
    while (QApplication::overrideCursor()) {
        QApplication::restoreOverrideCursor();
        ++relojes;
    }
    frm_->exec();
    for (int i = 0; i < relojes; ++i) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
}

bool DialogoAccesoQt::Aceptar() const {
    return frm_ && frm_->Aceptar();
}

db::CamposAcceso DialogoAccesoQt::leer() const {
    return frm_ ? frm_->leer() : db::CamposAcceso{};
}

void DialogoAccesoQt::ocultar() {
    if (frm_) {
        frm_->hide();
    }
}

void DialogoAccesoQt::descargar() {
    frm_.reset();
}

void instalarDialogoAccesoQt() {
    static DialogoAccesoQt dialogo;
    db::instalarDialogoAcceso(&dialogo);
}

}  // namespace acceso
