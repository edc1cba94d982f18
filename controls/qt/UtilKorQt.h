#pragma once

#include "controls/UtilKor.h"

#include <QWidget>
#include <array>

class QAction;
class QSettings;
class QToolBar;
class QToolButton;

namespace controls {

// The family's key code for a Qt key (F1..F12 are 112..123, Esc 27, Enter 13,
// letters and digits their upper-case character); 0 when it has none.
int codigoTecla(int qtKey);

// The record-maintenance toolbar as a widget: eight buttons drawn from the
// theme's picture strip, laid out across when the control is wider than tall
// and down otherwise. Its state and rules live in UtilKor (estado()); this
// class only shows them and turns presses into the click signal.
class UtilKorQt : public QWidget {
    Q_OBJECT

  public:
    explicit UtilKorQt(QWidget* parent = nullptr);

    UtilKor& estado() { return estado_; }
    const UtilKor& estado() const { return estado_; }

    // Every flag back to True, the bar rebuilt and the pictures reloaded.
    void ActualizarBotones();
    // Passes a key from the host's own key handling; returns the word raised.
    QString KeyAnalisis(int keyCode) { return estado_.KeyAnalisis(keyCode); }

    // The host's saved properties, under their persisted names (current group).
    void leerPropiedades(const QSettings& origen);
    void guardarPropiedades(QSettings& destino) const;

    // The button with that control id (for tests and the host's focus handling).
    QToolButton* boton(int id) const;
    Disposicion disposicionActual() const;
    // Where the pictures came from: the strip's path, or "" when drawn in memory.
    QString tiraCargada() const { return tiraCargada_; }

  signals:
    void click(const QString& BTag);

  protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

  private:
    void construir();
    void cargarFiguras();
    void refrescar();  // the update pass: captions flag, enabled and visible states
    void disponer();

    UtilKor estado_;
    QToolBar* barra_ = nullptr;
    std::array<QToolButton*, kBotonesUtilKor> botones_{};
    std::array<QAction*, kBotonesUtilKor> acciones_{};
    QString tiraCargada_;
};

}  // namespace controls
