#pragma once

#include <QString>

namespace db {

// The boxes of the access dialog that OpenServerADODB fills before showing it
// and reads back after the operator confirms.
struct CamposAcceso {
    QString TxtDbName;
    QString TxtServidor;
    QString TxtUserId;
    QString TxtUserPassword;
    int CboPlataformaDB = 0;  // selected index: 0 SQL Server, above 0 Oracle
};

// The access dialog (frmAcceso) as the connection code drives it: load, fill,
// show modally, read the Aceptar flag and the boxes, unload. The windows provide
// the real dialog; the core never opens a window itself.
class DialogoAcceso {
  public:
    virtual ~DialogoAcceso() = default;

    // Load frmAcceso (creating the window when it does not exist yet).
    virtual void cargar() = 0;
    // Writes the boxes and selects the platform entry.
    virtual void escribir(const CamposAcceso& campos) = 0;
    // Shows the dialog modally; returns once "Aceptar" or "Cancelar" hid it.
    virtual void mostrarModal() = 0;
    // True after "Aceptar", false after "Cancelar" (or the window closed).
    virtual bool Aceptar() const = 0;
    virtual CamposAcceso leer() const = 0;
    // Hides the dialog without unloading it.
    virtual void ocultar() = 0;
    // Unloads the dialog; the next cargar() starts afresh.
    virtual void descargar() = 0;
};

// The dialog of this process; nullptr (the default) means headless: a request
// for connection parameters then fails with a RunError instead of waiting.
DialogoAcceso* dialogoAcceso();
void instalarDialogoAcceso(DialogoAcceso* dialogo);

// Number of the RunError raised when parameters are needed and no dialog is
// installed (the runtime's "cannot create object").
constexpr long kSinDialogoAcceso = 429;

}  // namespace db
