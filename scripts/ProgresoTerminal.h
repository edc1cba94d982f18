#pragma once

#include "scripts/Progreso.h"

#include <QElapsedTimer>
#include <cstdio>

namespace scripts {

// Progress of a headless run as one line redrawn on a terminal: a bar from the
// runner's position and the status text. It writes only when the stream is a
// terminal (so logs and pipes stay clean) and at most every 100 ms.
class ProgresoTerminal : public FormAvance, public CajaEstado {
  public:
    // `ancho` 0 takes COLUMNS or 80. `forzar` draws even when not a terminal (tests).
    explicit ProgresoTerminal(std::FILE* salida = stderr, int ancho = 0, bool forzar = false);
    ~ProgresoTerminal() override;

    CajaEstado* picStatus() override { return activo_ ? this : nullptr; }
    void avance(long actual, long total, int ciclo) override;
    void pintar(double fraccion, const QString& texto) override;
    // Ends the line so that what follows starts on a clean one.
    void terminar();

    // The line drawn for a position and a text, without control characters.
    static QString linea(long actual, long total, const QString& texto, int ancho);

  private:
    void dibujar(bool siempre);

    std::FILE* salida_;
    int ancho_;
    bool activo_;
    bool dibujado_ = false;
    long actual_ = 0;
    long total_ = 0;
    QString texto_;
    QElapsedTimer reloj_;
};

}  // namespace scripts
