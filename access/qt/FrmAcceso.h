#pragma once

#include "access/ControlAcceso.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace acceso {

// frmAcceso, "Control de Acceso": the modal dialog in which the operator gives
// the connection parameters. The widgets carry the control names as object
// names; the rules live in ControlAcceso, which this window only feeds.
class FrmAcceso : public QDialog {
    Q_OBJECT

  public:
    explicit FrmAcceso(QWidget* parent = nullptr);
    // A dialog on another registry, shared connection or process starter (tests).
    FrmAcceso(ControlAcceso logica, QWidget* parent = nullptr);

    // The form's public flag: true after "Aceptar", false after "Cancelar".
    bool Aceptar() const { return logica_.Aceptar; }

    // The contract with OpenServerADODB.
    void escribir(const db::CamposAcceso& campos);
    db::CamposAcceso leer();

    // The public procedures of the form.
    void llenarlist();
    void AsignarDatosBase();
    void MensajeInicial(QLineEdit* ObjTxt);

    ControlAcceso& logica() { return logica_; }

  public slots:
    // Escape and the window's close button act as "Cancelar".
    void reject() override;

  protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

  private:
    void construir();
    void conectar();
    void centrar();
    void aLogica();
    void deLogica();
    Caja cajaDe(const QLineEdit* caja) const;

    void bcAceptar();
    void bcCancelar();
    void CmdRegistrar();
    void CmdLineaComando();
    void elegirBase(int fila, bool aceptar);

    ControlAcceso logica_;
    bool copiando_ = false;

    QGroupBox* framAcceso_ = nullptr;
    QLineEdit* TxtServidor_ = nullptr;
    QLineEdit* TxtDbName_ = nullptr;
    QLineEdit* TxtUserId_ = nullptr;
    QLineEdit* TxtUserPassword_ = nullptr;
    QLineEdit* TxtPuerto_ = nullptr;
    QComboBox* CboPlataformaDB_ = nullptr;
    QListWidget* lstBases_ = nullptr;
    QPushButton* bcAceptar_ = nullptr;
    QPushButton* bcCancelar_ = nullptr;
    QPushButton* CmdRegistrar_ = nullptr;
    QPushButton* CmdLineaComando_ = nullptr;
};

}  // namespace acceso
