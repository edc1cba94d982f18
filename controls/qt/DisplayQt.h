#pragma once

#include "controls/Display.h"

#include <QPushButton>
#include <QTimer>
#include <QWidget>

class QLabel;

namespace controls {

// One frame of the banner's animation, drawn rather than loaded: twelve spokes
// round a centre, the spoke of the current frame brightest and the ones before it
// fading, so the frames 1..12 make one turn.
class AnimacionDisplay : public QWidget {
    Q_OBJECT
  public:
    explicit AnimacionDisplay(QWidget* parent = nullptr);
    void setCuadro(int cuadro);  // 1..12
    int cuadro() const { return cuadro_; }
    QSize sizeHint() const override { return {48, 48}; }
    // Draws frame `cuadro` into an image of the given size (tests compare frames).
    static QImage dibujar(int cuadro, const QSize& tamano);

  protected:
    void paintEvent(QPaintEvent* e) override;

  private:
    int cuadro_ = 1;
};

// The banner window "Procesando Datos": a title, three lines of text, the
// animation and the cancel button, slightly translucent, centred on the screen.
class Lbf_CtrlDisplay : public QWidget, public VentanaCartel {
    Q_OBJECT
  public:
    explicit Lbf_CtrlDisplay(QWidget* parent = nullptr);

    void setTitulo(const QString& titulo) override;
    QString titulo() const override { return windowTitle(); }
    void setLinea(int indice, const QString& texto) override;
    QString linea(int indice) const override;
    void setCancelable(bool visible) override;
    bool cancelable() const override { return !CmdDisplayCancelar->isHidden(); }
    QString captionBoton() const override { return CmdDisplayCancelar->text(); }
    void setCaptionBoton(const QString& caption) override { CmdDisplayCancelar->setText(caption); }
    void mostrar() override;
    void repintar() override;
    void ocultar() override { hide(); }
    void setSiempreVisible(bool encima) override;

    QPushButton* CmdDisplayCancelar;
    QLabel* LblCtrol[3];
    QLabel* LblTitulo;
    AnimacionDisplay* Image1;
    QTimer* Timer1;

  protected:
    void paintEvent(QPaintEvent* e) override;

  private:
    void cargar();
    void avanzar();

    AnimacionCartel animacion_;
};

// Makes Qt banners for Dll_Display.
FabricaCartel fabricaCartelQt();

}  // namespace controls
