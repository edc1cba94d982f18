#pragma once

#include "access/ControlAcceso.h"
#include "db/DialogoAcceso.h"

#include <functional>
#include <memory>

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

    // The loaded form (nullptr when unloaded), for tests.
    FrmAcceso* formulario() const { return frm_.get(); }

  private:
    std::function<ControlAcceso()> fabrica_;
    std::unique_ptr<FrmAcceso> frm_;
};

// Installs the access dialog for this process (the windows' start-up calls it
// once, before the connection is opened). Idempotent.
void instalarDialogoAccesoQt();

}  // namespace acceso
