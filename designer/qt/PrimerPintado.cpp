#include "designer/qt/PrimerPintado.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>

namespace designer {

namespace {

long long relojMonotonoNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

class Vigia : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() == QEvent::Paint && !visto_) {
            visto_ = true;
            // Once this paint has finished and reached the window system, say
            // when (on the clock every process shares) and quit: tearing the
            // window down is no part of the start-up.
            QTimer::singleShot(0, QCoreApplication::instance(), [] {
                std::printf("primer-pintado %lld\n", relojMonotonoNs());
                std::fflush(stdout);
                QCoreApplication::quit();
            });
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
