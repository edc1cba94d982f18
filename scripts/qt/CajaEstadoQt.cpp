#include "scripts/qt/CajaEstadoQt.h"

#include <QPainter>

namespace scripts {

namespace {
const QColor kAzulOscuro(0, 0, 128);
// A script of thousands of lines calls for thousands of paintings: the box is
// redrawn at once at most this often, and otherwise at the next event turn.
constexpr qint64 kIntervaloRepintadoMs = 40;
}  // namespace

CajaEstadoQt::CajaEstadoQt(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("picStatus"));
    setMinimumHeight(20);
}

void CajaEstadoQt::pintar(double fraccion, const QString& texto) {
    fraccion_ = fraccion;
    texto_ = texto;
    if (!ultimoRepintado_.isValid() || ultimoRepintado_.elapsed() >= kIntervaloRepintadoMs) {
        ultimoRepintado_.start();
        repaint();
    } else {
        update();
    }
}

void CajaEstadoQt::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const QFontMetrics fm(font());
    const QSize t(fm.horizontalAdvance(texto_), fm.height());
    const QRect area(width() / 2 - t.width() / 2, height() / 2 - t.height() / 2, t.width(),
                     t.height());
    p.setPen(kAzulOscuro);
    p.drawText(area, Qt::AlignCenter, texto_);
    if (fraccion_ > 0) {
        // Inverting the ribbon keeps the text readable where it is covered.
        p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        p.fillRect(QRect(0, 0, static_cast<int>(width() * fraccion_), height()), kAzulOscuro);
    }
}

}  // namespace scripts
