/*
 * Shows the Operador dialogs through Qt: message boxes, text and password prompts, and an
 * open-file picker, each modal over the stored parent widget. msgBox splits its style bits into an
 * icon and a button set using two local helpers, then maps the pressed Qt button back to an
 * Operador result code. The prompts and the picker return an empty optional on cancel.
 */
#include "ui/qt/OperadorQt.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace ui {

namespace {

// Only the bits under mb::kIconMask count, so button bits in the same style value are ignored; an
// unknown icon value shows no icon.
QMessageBox::Icon iconFor(int style) {
    switch (style & mb::kIconMask) {
        case mb::kCritical:
            return QMessageBox::Critical;
        case mb::kQuestion:
            return QMessageBox::Question;
        case mb::kExclamation:
            return QMessageBox::Warning;
        case mb::kInformation:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

// Links a Qt standard button to the result code msgBox returns for it.
struct Boton {
    QMessageBox::StandardButton qt;
    int resultado;
};

// Any unrecognised value under mb::kButtonsMask yields a lone OK button, which is the
// single-button case msgBox answers with kOK.
std::vector<Boton> buttonsFor(int style) {
    switch (style & mb::kButtonsMask) {
        case mb::kOKCancel:
            return {{QMessageBox::Ok, kOK}, {QMessageBox::Cancel, kCancel}};
        case mb::kAbortRetryIgnore:
            return {{QMessageBox::Abort, kAbort},
                    {QMessageBox::Retry, kRetry},
                    {QMessageBox::Ignore, kIgnore}};
        case mb::kYesNoCancel:
            return {
                {QMessageBox::Yes, kYes}, {QMessageBox::No, kNo}, {QMessageBox::Cancel, kCancel}};
        case mb::kYesNo:
            return {{QMessageBox::Yes, kYes}, {QMessageBox::No, kNo}};
        case mb::kRetryCancel:
            return {{QMessageBox::Retry, kRetry}, {QMessageBox::Cancel, kCancel}};
        default:
            return {{QMessageBox::Ok, kOK}};
    }
}

}  // namespace

int OperadorQt::msgBox(const QString& prompt, int style, const QString& title) {
    QMessageBox box(iconFor(style), title.isEmpty() ? QApplication::applicationName() : title,
                    prompt, QMessageBox::NoButton, parent_);
    const auto buttons = buttonsFor(style);
    for (const auto& b : buttons) {
        box.addButton(b.qt);
    }
    // exec returns the StandardButton value of the clicked button, which the loop below matches.
    const int chosen = box.exec();
    for (const auto& b : buttons) {
        if (b.qt == chosen) {
            return b.resultado;
        }
    }
    // Closing the box with Escape or the title bar counts as its cancel button.
    return buttons.size() == 1 ? kOK : kCancel;
}

std::optional<QString> OperadorQt::inputBox(const QString& prompt, const QString& title,
                                            const QString& defaultText) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent_, title, prompt, QLineEdit::Normal, defaultText, &ok);
    // A false ok separates a cancelled dialog from a confirmed empty string.
    if (!ok) {
        return std::nullopt;
    }
    return text;
}

std::optional<QString> OperadorQt::passwordBox(const QString& prompt, const QString& title) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent_, title, prompt, QLineEdit::Password, {}, &ok);
    if (!ok) {
        return std::nullopt;
    }
    return text;
}

std::optional<QString> OperadorQt::elegirArchivo(const QString& titulo, const QString& filtro,
                                                 const QString& patron) {
    // "Descripcion |*.EXT" becomes Qt's "Descripcion (*.EXT)".
    QString qtFilter = filtro;
    // Only the first bar splits the text, and a filter without one reaches Qt unchanged.
    const int bar = filtro.indexOf(QLatin1Char('|'));
    if (bar >= 0) {
        qtFilter = filtro.left(bar).trimmed() + QStringLiteral(" (") +
                   filtro.mid(bar + 1).trimmed() + QLatin1Char(')');
    }
    // patron goes in as Qt's starting directory; an empty path means the user cancelled.
    const QString path = QFileDialog::getOpenFileName(parent_, titulo, patron, qtFilter);
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path;
}

}  // namespace ui
