#include "platform/qt/PrepararForm.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

namespace platform {

namespace {

QRect zonaDeReferencia(const QWidget* ventana) {
    if (const QWidget* padre = ventana->parentWidget(); padre && padre->isVisible()) {
        return padre->window()->frameGeometry();
    }
    const QScreen* pantalla = ventana->screen() ? ventana->screen() : QApplication::primaryScreen();
    return pantalla ? pantalla->availableGeometry() : QRect();
}

}  // namespace

void PrepararForm(QWidget* ventana, const QVariant& opcion) {
    if (!ventana) {
        return;
    }
    ventana->ensurePolished();
    ventana->resize(ventana->size().expandedTo(ventana->minimumSizeHint()));

    const bool centrar = !opcion.isValid() || opcion.toBool();
    const QRect zona = zonaDeReferencia(ventana);
    if (centrar && zona.isValid()) {
        QRect marco = ventana->frameGeometry();
        marco.moveCenter(zona.center());
        ventana->move(marco.topLeft());
    }
}

}  // namespace platform
