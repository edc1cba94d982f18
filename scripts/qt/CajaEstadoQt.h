#pragma once

#include "scripts/Progreso.h"

#include <QElapsedTimer>
#include <QWidget>

namespace scripts {

// A window's status box (picStatus): a white box with the text centred in dark
// blue and the ribbon drawn over it with an inverting pen up to the fraction.
class CajaEstadoQt : public QWidget, public CajaEstado {
    Q_OBJECT
  public:
    explicit CajaEstadoQt(QWidget* parent = nullptr);
    void pintar(double fraccion, const QString& texto) override;

    QString texto() const { return texto_; }
    double fraccion() const { return fraccion_; }
    QSize sizeHint() const override { return {360, 22}; }

  protected:
    void paintEvent(QPaintEvent* e) override;

  private:
    QString texto_;
    double fraccion_ = 0;
    QElapsedTimer ultimoRepintado_;
};

}  // namespace scripts
