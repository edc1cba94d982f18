#include "controls/qt/DisplayQt.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QtMath>

namespace controls {

namespace {
constexpr double kOpacidad = 200.0 / 255.0;
}

AnimacionDisplay::AnimacionDisplay(QWidget* parent) : QWidget(parent) {
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);
}

void AnimacionDisplay::setCuadro(int cuadro) {
    cuadro_ = cuadro;
    update();
}

QImage AnimacionDisplay::dibujar(int cuadro, const QSize& tamano) {
    QImage img(tamano, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double radio = std::min(tamano.width(), tamano.height()) / 2.0;
    p.translate(tamano.width() / 2.0, tamano.height() / 2.0);
    QPen pen;
    pen.setCapStyle(Qt::RoundCap);
    pen.setWidthF(std::max(2.0, radio / 6));
    for (int i = 0; i < AnimacionCartel::kCuadros; ++i) {
        // Spoke i is brightest in frame i+1 and fades over the next frames.
        const int atras = (cuadro - 1 - i + AnimacionCartel::kCuadros) % AnimacionCartel::kCuadros;
        QColor color(0, 0, 128);
        color.setAlphaF(1.0 - atras / double(AnimacionCartel::kCuadros));
        pen.setColor(color);
        p.setPen(pen);
        p.save();
        p.rotate(i * 360.0 / AnimacionCartel::kCuadros);
        p.drawLine(QPointF(0, -radio * 0.45), QPointF(0, -radio * 0.85));
        p.restore();
    }
    return img;
}

void AnimacionDisplay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, dibujar(cuadro_, size()));
}

Lbf_CtrlDisplay::Lbf_CtrlDisplay(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Lbf_CtrlDisplay"));
    setWindowTitle(kTituloCartel);
    setAttribute(Qt::WA_DeleteOnClose, false);

    LblTitulo = new QLabel(windowTitle(), this);
    QFont negrita = LblTitulo->font();
    negrita.setBold(true);
    LblTitulo->setFont(negrita);
    Image1 = new AnimacionDisplay(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    auto* textos = new QVBoxLayout;
    for (int i = 0; i < 3; ++i) {
        LblCtrol[i] = new QLabel(this);
        LblCtrol[i]->setObjectName(QStringLiteral("LblCtrol%1").arg(i));
        LblCtrol[i]->setMinimumWidth(260);
        textos->addWidget(LblCtrol[i]);
    }
    CmdDisplayCancelar = new QPushButton(QStringLiteral("&Cancelar "), this);
    CmdDisplayCancelar->setObjectName(QStringLiteral("CmdDisplayCancelar"));
    connect(CmdDisplayCancelar, &QPushButton::clicked, this,
            [this] { CmdDisplayCancelar->setText(kAbortado); });

    auto* cuerpo = new QHBoxLayout;
    cuerpo->addWidget(Image1, 0, Qt::AlignTop);
    cuerpo->addLayout(textos, 1);
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(LblTitulo);
    raiz->addLayout(cuerpo);
    raiz->addWidget(CmdDisplayCancelar, 0, Qt::AlignRight);

    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &Lbf_CtrlDisplay::avanzar);
    cargar();
    Timer1->start();
}

// Loading: centred, no abort pending, first frame, translucent. Nothing here may
// stop the banner from showing, so each step stands on its own.
void Lbf_CtrlDisplay::cargar() {
    adjustSize();
    if (const QScreen* pantalla = QGuiApplication::primaryScreen()) {
        const QRect area = pantalla->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    CmdDisplayCancelar->setText(kCaptionCancelar);
    Image1->setCuadro(1);
    setWindowOpacity(kOpacidad);
}

void Lbf_CtrlDisplay::avanzar() {
    Image1->setCuadro(animacion_.tick());
}

void Lbf_CtrlDisplay::setTitulo(const QString& titulo) {
    setWindowTitle(titulo);
    LblTitulo->setText(titulo);
}

void Lbf_CtrlDisplay::setLinea(int indice, const QString& texto) {
    LblCtrol[indice]->setText(texto);
}

QString Lbf_CtrlDisplay::linea(int indice) const {
    return LblCtrol[indice]->text();
}

void Lbf_CtrlDisplay::setCancelable(bool visible) {
    CmdDisplayCancelar->setVisible(visible);
}

void Lbf_CtrlDisplay::mostrar() {
    show();
}

void Lbf_CtrlDisplay::repintar() {
    repaint();
}

void Lbf_CtrlDisplay::setSiempreVisible(bool encima) {
    // Keeps its place and size: only the stacking changes.
    const QRect lugar = geometry();
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, encima);
    setGeometry(lugar);
    if (visible) {
        show();
    }
}

void Lbf_CtrlDisplay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setPen(QColor(0, 0, 128));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

FabricaCartel fabricaCartelQt() {
    return [] { return std::make_unique<Lbf_CtrlDisplay>(); };
}

}  // namespace controls
