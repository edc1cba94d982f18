#include "controls/qt/UtilKorQt.h"

#include "controls/qt/UtilKorDibujo.h"
#include "platform/Equipo.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageReader>
#include <QResizeEvent>
#include <QSettings>
#include <QToolBar>
#include <QToolButton>

namespace controls {

int codigoTecla(int qtKey) {
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) {
        return 112 + (qtKey - Qt::Key_F1);
    }
    switch (qtKey) {
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        default:
            break;
    }
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) {
        return qtKey;
    }
    return 0;
}

UtilKorQt::UtilKorQt(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    barra_ = new QToolBar(QStringLiteral("Standard"), this);
    barra_->setObjectName(QStringLiteral("Standard"));
    barra_->setMovable(false);
    barra_->setFloatable(false);
    barra_->setIconSize(QSize(kLadoFigura, kLadoFigura));
    layout->addWidget(barra_);
    construir();
    estado_.click = [this](QString& tag) { emit click(tag); };
    estado_.cambio = [this] { refrescar(); };
    cargarFiguras();
    refrescar();
}

void UtilKorQt::construir() {
    const auto& b = botonesUtilKor();
    for (std::size_t i = 0; i < b.size(); ++i) {
        auto* boton = new QToolButton(barra_);
        boton->setObjectName(b[i].nombre);
        boton->setText(b[i].caption);
        boton->setToolTip(b[i].caption.trimmed());
        boton->setProperty("idControl", b[i].id);
        boton->setFocusPolicy(Qt::NoFocus);  // the host keeps the focus on its editor
        boton->setAutoRaise(true);
        boton->setIconSize(QSize(kLadoFigura, kLadoFigura));
        const int id = b[i].id;
        connect(boton, &QToolButton::clicked, this, [this, id] { estado_.pulsar(id); });
        acciones_[i] = barra_->addWidget(boton);
        botones_[i] = boton;
    }
}

void UtilKorQt::cargarFiguras() {
    const QString archivo = UtilKor::archivoTira(UtilKor::temaEstacion());
    const QString ruta = QDir(platform::carpetaPrograma()).filePath(archivo);
    QImage tira;
    if (QFileInfo::exists(ruta)) {
        QImageReader lector(ruta);
        tira = lector.read();
    }
    // A strip that is missing or unreadable is drawn in memory: the bar must
    // stay usable, and the pictures are the same ones the build installs.
    tiraCargada_ = tira.isNull() ? QString() : ruta;
    if (tira.isNull() || tira.height() <= 0 || tira.width() < tira.height() * static_cast<int>(kBotonesUtilKor)) {
        tira = dibujarTira(archivo, kLadoFigura);
        tiraCargada_.clear();
    }
    for (std::size_t i = 0; i < botones_.size(); ++i) {
        botones_[i]->setIcon(QIcon(QPixmap::fromImage(figuraDeTira(tira, static_cast<int>(i)))));
    }
}

void UtilKorQt::refrescar() {
    const auto estilo = estado_.ConTitulo() ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly;
    const auto& b = botonesUtilKor();
    for (std::size_t i = 0; i < b.size(); ++i) {
        botones_[i]->setToolButtonStyle(estilo);
        botones_[i]->setEnabled(estado_.habilitado(b[i].id));
        // A button inside a tool bar is shown and hidden through its action.
        acciones_[i]->setVisible(estado_.visible(b[i].id));
    }
}

void UtilKorQt::ActualizarBotones() {
    estado_.ActualizarBotones();
    cargarFiguras();
    refrescar();
}

void UtilKorQt::leerPropiedades(const QSettings& origen) {
    QVariantMap bolsa;
    for (const QString& clave : UtilKor::clavesPersistidas()) {
        if (origen.contains(clave)) {
            bolsa.insert(clave, origen.value(clave, true));
        }
    }
    estado_.leerPropiedades(bolsa);
}

void UtilKorQt::guardarPropiedades(QSettings& destino) const {
    const QVariantMap bolsa = estado_.propiedades();
    for (const QString& clave : UtilKor::clavesPersistidas()) {
        destino.setValue(clave, bolsa.value(clave, true));
    }
}

QToolButton* UtilKorQt::boton(int id) const {
    const auto& b = botonesUtilKor();
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (b[i].id == id) {
            return botones_[i];
        }
    }
    return nullptr;
}

Disposicion UtilKorQt::disposicionActual() const {
    return barra_->orientation() == Qt::Horizontal ? Disposicion::Horizontal
                                                   : Disposicion::Vertical;
}

void UtilKorQt::disponer() {
    const Disposicion d = UtilKor::disposicion(width(), height());
    barra_->setOrientation(d == Disposicion::Horizontal ? Qt::Horizontal : Qt::Vertical);
}

void UtilKorQt::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    disponer();
}

void UtilKorQt::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    disponer();
}

}  // namespace controls
