/*
 * Declares the Qt-backed Operador, which keeps only an optional parent widget that each dialog it
 * opens is attached to.
 */
#pragma once

#include "ui/Operador.h"

class QWidget;

namespace ui {

// The operator in front of the windows: QMessageBox and QInputDialog.
class OperadorQt : public Operador {
  public:
    explicit OperadorQt(QWidget* parent = nullptr) : parent_(parent) {}

    int msgBox(const QString& prompt, int style, const QString& title) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;
    std::optional<QString> passwordBox(const QString& prompt, const QString& title) override;
    std::optional<QString> elegirArchivo(const QString& titulo, const QString& filtro,
                                         const QString& patron) override;

  private:
    // Not owned and may be null, in which case the dialogs open without a parent window.
    QWidget* parent_;
};

}  // namespace ui
