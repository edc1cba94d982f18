#pragma once

#include "designer/Disenador.h"

#include <QMainWindow>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace controls {
class UtilKorQt;
}
namespace db {
class DB_Dll;
}

namespace designer {

// The custom field designer window. It only copies the designer's state
// (Disenador) into its controls and the operator's input back; every rule
// lives in Disenador. Controls carry the names the family's window gives them.
class frmperscampos : public QMainWindow {
    Q_OBJECT

  public:
    explicit frmperscampos(db::DB_Dll& base, QWidget* parent = nullptr);
    ~frmperscampos() override;

    // The load after start-up: theme, window preparation, lists and toolbar.
    // On failure the operator is told why and false is returned (the caller
    // then closes the window). `carpetaPrograma` locates the themes ("" = the
    // program's own folder).
    bool Cargar(const QString& carpetaPrograma = {});

    Disenador& disenador() { return *disenador_; }
    controls::UtilKorQt* UtilKor1() const { return UtilKor1_; }

    // The statements a save, and a removal, would send now ("" when refused).
    QString textoVerSQL();

  protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

  private:
    void construir();
    QWidget* construirListas();
    QWidget* construirEditor();
    QWidget* construirRegla();
    void conectar();
    void refrescar();
    void ponerFoco(Foco f);
    void mostrarSQL();
    void fijarTamanoMinimo();

    std::unique_ptr<Disenador> disenador_;
    db::DB_Dll& db_;
    bool refrescando_ = false;

    controls::UtilKorQt* UtilKor1_ = nullptr;
    QGroupBox* Frame2 = nullptr;
    QComboBox* txtTableName = nullptr;
    QGroupBox* Frame1 = nullptr;
    QListWidget* lstFields = nullptr;
    QFrame* picFieldProps1 = nullptr;
    QLineEdit* txtFieldName = nullptr;
    QComboBox* cboFieldType = nullptr;
    QLineEdit* txtFieldSize = nullptr;
    QLineEdit* txtDefaultValue = nullptr;
    QFrame* FrmDatos = nullptr;
    QCheckBox* chkValida = nullptr;
    QGroupBox* frmValida = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* CboOperadores = nullptr;
    QLineEdit* txtValor = nullptr;
    QPushButton* cmdGenerar = nullptr;
    QPlainTextEdit* txtValidationRule = nullptr;
    QLineEdit* txtValidationText = nullptr;
    QPushButton* cmdVerSQL = nullptr;
    QLabel* lblConexion = nullptr;
};

}  // namespace designer
