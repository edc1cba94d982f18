#pragma once

#include "access/qt/FrmAcceso.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <deque>
#include <functional>

namespace pruebas {

// Acts on each access dialog as it appears on the screen, in turn: the modal
// loop of the dialog runs for real, and the next action fills and closes it.
class GuionDialogos {
  public:
    using Accion = std::function<void(acceso::FrmAcceso&)>;

    GuionDialogos() { programar(); }

    void luego(Accion accion) { acciones_.push_back(std::move(accion)); }
    int vistos() const { return vistos_; }
    bool agotado() const { return acciones_.empty(); }

  private:
    // A new single-shot timer each time: a repeating timer would not fire again
    // while its own action waits in a nested dialog.
    void programar() {
        QTimer::singleShot(10, &contexto_, [this] { revisar(); });
    }

    void revisar() {
        programar();
        auto* frm = qobject_cast<acceso::FrmAcceso*>(QApplication::activeModalWidget());
        if (!frm || frm->property("guionVisto").toBool() || !frm->isVisible()) {
            return;
        }
        frm->setProperty("guionVisto", true);
        ++vistos_;
        if (acciones_.empty()) {
            frm->reject();  // an unexpected dialog must not hang the test
            return;
        }
        Accion accion = std::move(acciones_.front());
        acciones_.pop_front();
        accion(*frm);
    }

    QObject contexto_;
    std::deque<Accion> acciones_;
    int vistos_ = 0;
};

inline QLineEdit* caja(QWidget& frm, const char* nombre) {
    return frm.findChild<QLineEdit*>(QLatin1String(nombre));
}

}  // namespace pruebas
