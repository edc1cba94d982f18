#pragma once

#include <QString>
#include <optional>

namespace ui {

// Message-box styles and results with the original runtime's numbers, so that
// styles can be added together (buttons + icon) as the callers do.
namespace mb {
constexpr int kOKOnly = 0;
constexpr int kOKCancel = 1;
constexpr int kAbortRetryIgnore = 2;
constexpr int kYesNoCancel = 3;
constexpr int kYesNo = 4;
constexpr int kRetryCancel = 5;
constexpr int kCritical = 16;
constexpr int kQuestion = 32;
constexpr int kExclamation = 48;
constexpr int kInformation = 64;
constexpr int kButtonsMask = 0x0F;
constexpr int kIconMask = 0x70;
}  // namespace mb

enum Resultado : int {
    kOK = 1,
    kCancel = 2,
    kAbort = 3,
    kRetry = 4,
    kIgnore = 5,
    kYes = 6,
    kNo = 7,
};

// Everything the program asks of or tells the operator goes through this one
// interface: the windows use the Qt implementation, tests and the command line a
// scripted one. Nothing in the core opens a dialog by itself.
class Operador {
  public:
    virtual ~Operador() = default;

    // Shows a message box; returns one of Resultado.
    virtual int msgBox(const QString& prompt, int style = mb::kOKOnly,
                       const QString& title = {}) = 0;

    // Asks for a line of text; nullopt when the operator cancels.
    virtual std::optional<QString> inputBox(const QString& prompt, const QString& title = {},
                                            const QString& defaultText = {}) = 0;

    // Asks for a secret (a password); the text is never echoed or recorded.
    virtual std::optional<QString> passwordBox(const QString& prompt,
                                               const QString& title = {}) = 0;

    // Asks for a file to open; nullopt when the operator cancels. `filtro` is
    // "Descripcion |*.EXT" as the family writes it.
    virtual std::optional<QString> elegirArchivo(const QString& titulo, const QString& filtro,
                                                 const QString& patron = {}) = 0;
};

// The operator of this process. Until one is installed, a scripted operator with
// no answers stands in, so a question asked headless fails instead of hanging.
Operador& operador();
void instalarOperador(Operador* op);  // nullptr restores the default

// Installs an operator for one scope (tests, subcommands) and restores the previous one.
class OperadorEnUso {
  public:
    explicit OperadorEnUso(Operador& op);
    ~OperadorEnUso();
    OperadorEnUso(const OperadorEnUso&) = delete;
    OperadorEnUso& operator=(const OperadorEnUso&) = delete;

  private:
    Operador* previous_;
};

}  // namespace ui
