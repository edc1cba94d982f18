#pragma once

#include "access/ControlAcceso.h"
#include "db/DialogoAcceso.h"

#include <functional>
#include <memory>
#include <vector>

namespace acceso {

class FrmAcceso;

// frmAcceso as the connection code drives it (load, fill, show modally, read,
// unload), so that a missing or failing connection asks the operator.
class DialogoAccesoQt : public db::DialogoAcceso {
  public:
    // `fabrica` builds the form's rules on each load (default: the registry
    // beside the program and the shared connection).
    explicit DialogoAccesoQt(std::function<ControlAcceso()> fabrica = {});
    ~DialogoAccesoQt() override;

    void cargar() override;
    void escribir(const db::CamposAcceso& campos) override;
    void mostrarModal() override;
    bool Aceptar() const override;
    db::CamposAcceso leer() const override;
    void ocultar() override;
    void descargar() override;

    // The form loaded last (nullptr when none is loaded), for tests.
    FrmAcceso* formulario() const;

  private:
    struct Cargado {
        std::unique_ptr<FrmAcceso> frm;
        bool mostrando = false;  // inside its modal loop
    };
    Cargado* actual() const;

    std::function<ControlAcceso()> fabrica_;
    // "Registrar" opens the shared connection from inside the dialog, and a
    // failure there may ask for parameters again: that second request gets a
    // form of its own on top, so the one waiting underneath is never reused,
    // hidden or destroyed while it is on the screen.
    std::vector<std::unique_ptr<Cargado>> pila_;
};

// Installs the access dialog for this process (the windows' start-up calls it
// once, before the connection is opened). Idempotent.
void instalarDialogoAccesoQt();

}  // namespace acceso
