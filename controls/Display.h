#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace controls {

// The banner's cancel button doubles as the abort flag: this caption means "go
// on", kAbortado that the user pressed it.
inline const QString kCaptionCancelar = QStringLiteral("&Cancelar");
inline const QString kAbortado = QStringLiteral("Abortado");
inline const QString kTituloCartel = QStringLiteral("Procesando Datos");

// The banner window as Dll_Display drives it (Lbf_CtrlDisplay on screen; a
// window-less stand-in for the command line and for tests of the core).
class VentanaCartel {
  public:
    virtual ~VentanaCartel() = default;
    virtual void setTitulo(const QString& titulo) = 0;
    virtual QString titulo() const = 0;
    virtual void setLinea(int indice, const QString& texto) = 0;  // 0..2
    virtual QString linea(int indice) const = 0;
    virtual void setCancelable(bool visible) = 0;  // shows or hides the cancel button
    virtual bool cancelable() const = 0;
    virtual QString captionBoton() const = 0;
    virtual void setCaptionBoton(const QString& caption) = 0;
    virtual void mostrar() = 0;  // modeless: the caller keeps running
    virtual void repintar() = 0;
    virtual void ocultar() = 0;
    virtual void setSiempreVisible(bool encima) = 0;
};

// The window-less banner: it keeps its texts and flag and shows nothing.
class CartelSinVentana : public VentanaCartel {
  public:
    CartelSinVentana() : boton_(kCaptionCancelar) {}
    void setTitulo(const QString& titulo) override { titulo_ = titulo; }
    QString titulo() const override { return titulo_; }
    void setLinea(int indice, const QString& texto) override { lineas_[indice] = texto; }
    QString linea(int indice) const override { return lineas_[indice]; }
    void setCancelable(bool visible) override { cancelable_ = visible; }
    bool cancelable() const override { return cancelable_; }
    QString captionBoton() const override { return boton_; }
    void setCaptionBoton(const QString& caption) override { boton_ = caption; }
    void mostrar() override { visible_ = true; }
    void repintar() override {}
    void ocultar() override { visible_ = false; }
    void setSiempreVisible(bool) override {}
    bool visible() const { return visible_; }

  private:
    QString titulo_ = kTituloCartel;
    QString lineas_[3];
    QString boton_;
    bool cancelable_ = true;
    bool visible_ = false;
};

using FabricaCartel = std::function<std::unique_ptr<VentanaCartel>()>;

// The frames of the banner's animation: each tick shows the next of twelve and
// then starts again at the first (1, 2, ..., 12, 1, ...).
class AnimacionCartel {
  public:
    static constexpr int kCuadros = 12;
    int tick() {
        ++contador_;
        const int cuadro = contador_;
        if (contador_ >= kCuadros) {
            contador_ = 0;
        }
        return cuadro;
    }

  private:
    int contador_ = 0;
};

// The progress banner of a long operation: open it with CartelInicio, update it
// with CartelMostrar (which also lets the interface breathe and says whether the
// user asked to abort), close it with CartelCerrar. The window is created on
// first use of any operation and destroyed by CartelCerrar.
class Dll_Display {
  public:
    // `fabrica` makes the window (the Qt banner in the windows; none gives the
    // window-less one).
    explicit Dll_Display(FabricaCartel fabrica = {}) : fabrica_(std::move(fabrica)) {}
    ~Dll_Display();
    Dll_Display(const Dll_Display&) = delete;
    Dll_Display& operator=(const Dll_Display&) = delete;

    void CartelInicio(const QString& Titulo, bool PermiteCancelar);
    // Each line given replaces its text (a null value empties it); lines not given
    // keep theirs. Throws RunError 13 for a value that has no text form.
    void CartelMostrar(bool& Cancelado, const std::optional<QVariant>& L1 = std::nullopt,
                       const std::optional<QVariant>& l2 = std::nullopt,
                       const std::optional<QVariant>& l3 = std::nullopt);
    void CartelCerrar();
    void setSiempre_Visible(bool valor);

    // The current window, nullptr when none is loaded (for tests).
    VentanaCartel* ventana() const { return ventana_.get(); }

  private:
    VentanaCartel& cartel();
    static QString NuloATexto(const QVariant& valor);

    FabricaCartel fabrica_;
    std::unique_ptr<VentanaCartel> ventana_;
};

}  // namespace controls
