#pragma once

#include "access/Procesos.h"
#include "access/RegistroBases.h"
#include "db/DialogoAcceso.h"

#include <QString>
#include <QStringList>

namespace db {
class DB_Dll;
}

namespace acceso {

// The text boxes of the access dialog that carry a hint.
enum class Caja { TxtServidor, TxtDbName, TxtUserId, TxtUserPassword, TxtPuerto };

// The hint a box shows while it is empty (empty for the password and port).
QString hintDe(Caja caja);

// The hint rule of the dialog: when the trimmed text is empty or equals the hint
// (exact case), the box shows the hint, selected, so typing replaces it.
// Returns true when `texto` was set to the hint.
bool MensajeInicial(QString& texto, Caja caja);

// A box's value as the operator meant it: a hint still in the box means empty.
QString valorDe(const QString& texto, Caja caja);

// How "Registrar" ended.
enum class ResultadoRegistro {
    Registrada,    // the line was appended
    YaExiste,      // "La conexion que intenta registrar ya existe "
    SinConexion,   // neither test could connect
    DatoInvalido,  // a field cannot be stored in the registry
    Error,         // an unexpected error was shown to the operator
};

// The rules of frmAcceso ("Control de Acceso"), without a window: the boxes as
// public members, the registered connections, and the handlers of the buttons.
// The Qt dialog copies its widgets into these members before each handler and
// back afterwards.
class ControlAcceso {
  public:
    ControlAcceso(RegistroBases registro, db::DB_Dll& db,
                  IniciadorProcesos& iniciador = iniciadorDelSistema());
    // The default registry beside the program and the shared connection.
    ControlAcceso();

    // --- The boxes ----------------------------------------------------------
    QString TxtServidor;
    QString TxtDbName;
    QString TxtUserId;
    QString TxtUserPassword;
    QString TxtPuerto = QStringLiteral("1433");
    int CboPlataformaDB = 0;  // 0 "SQL Server", 1 "ORACLE"
    QStringList lstBases;
    int lstBasesIndice = -1;  // the selected entry, -1 when none
    bool Aceptar = false;

    // --- Kept by DatosBase ----------------------------------------------------
    QString servidorGuardado;
    QString baseGuardada;
    QString usuarioGuardado;
    QString passwordGuardado;

    // Fills the list from the registry and selects the first entry (which fills
    // the boxes). No registry: the list is empty and the boxes keep their values.
    void llenarlist();
    // Keeps the fields of the registry line named `Nombre` (exact case); returns
    // whether it was found. A name not found leaves the kept values unchanged.
    bool DatosBase(const QString& Nombre);
    // Fills the boxes from the selected entry: server and port split at ":",
    // login and password emptied (the operator types them every time).
    void AsignarDatosBase();
    // Selects a list entry and fills the boxes from it.
    void seleccionar(int indice);

    void bcAceptar() { Aceptar = true; }
    void bcCancelar() { Aceptar = false; }

    // Tests and registers the connection in the boxes; shows its own messages.
    ResultadoRegistro CmdRegistrar();
    // Puts a shortcut to the program on the desktop; a failure is shown to the
    // operator. Returns the path written, empty on failure.
    QString CmdLineaComando(const QString& carpeta = {});

    // Whether a connection can be opened with these values (on the shared
    // connection, which is left closed). Never throws.
    bool ExisteBaseDeDatos(const QString& Servidor, const QString& Dbname, const QString& Usuario,
                           const QString& Password, const QString& Proveedor);
    // Runs a command line (split into program and arguments, no shell) and waits
    // for it; false with "Error al ejecutar el comando" when it could not start.
    bool EjecutarCmdRegDB(const QString& Archivo, QString& ErrDevuelto);

    // The contract with OpenServerADODB.
    void escribir(const db::CamposAcceso& campos);
    db::CamposAcceso leer() const;

    const RegistroBases& registro() const { return registro_; }

  private:
    void iniciarOdbc();

    RegistroBases registro_;
    db::DB_Dll& db_;
    IniciadorProcesos& iniciador_;
};

// The command line that starts the ODBC helper after a registration, or an
// order with an empty program when the helper is not installed in `carpeta`.
Orden ordenOdbc(const QString& carpeta, const QString& servidor, const QString& base);

}  // namespace acceso
