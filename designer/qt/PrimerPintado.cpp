#include "designer/qt/PrimerPintado.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace designer {

namespace {

class Vigia : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() == QEvent::Paint && !visto_) {
            visto_ = true;
            // Quit once this paint has finished and reached the window system.
            QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        }
        return QObject::eventFilter(objeto, evento);
    }

  private:
    bool visto_ = false;
};

}  // namespace

void salirAlPrimerPintado(QWidget* ventana) {
    ventana->installEventFilter(new Vigia(ventana));
}

}  // namespace designer
