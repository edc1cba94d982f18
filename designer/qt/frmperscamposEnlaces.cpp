// The window's wiring: operator input into the designer, the designer's state
// back into the controls, the toolbar and its keys.
#include "ui/ReporteErrores.h"
#include "controls/qt/UtilKorQt.h"
#include "db/DB_Dll.h"
#include "designer/qt/AplicarTema.h"
#include "designer/qt/frmperscampos.h"
#include "platform/qt/PrepararForm.h"
#include "ui/Operador.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace designer {

namespace {

void ponerTexto(QLineEdit* e, const QString& t) {
    if (e->text() != t) {
        e->setText(t);
    }
}

void ponerCombo(QComboBox* c, const QString& texto) {
    const int i = c->findText(texto, Qt::MatchFixedString);
    c->setCurrentIndex(i);  // -1 shows the box empty
}

}  // namespace

void frmperscampos::conectar() {
    Disenador& d = *disenador_;
    d.cambio = [this] { refrescar(); };
    d.foco = [this](Foco f) { ponerFoco(f); };
    d.cerrar = [this] { close(); };

    connect(UtilKor1_, &controls::UtilKorQt::click, this,
            [this](const QString& tag) { disenador_->comando(tag); });
    connect(txtTableName, &QComboBox::activated, this,
            [this](int) { disenador_->seleccionarTabla(txtTableName->currentText()); });
    connect(lstFields, &QListWidget::currentRowChanged, this, [this](int fila) {
        if (!refrescando_) {
            disenador_->seleccionarCampo(fila);
        }
    });
    // A click on the column already highlighted changes no row, yet it too
    // leaves a new column being typed.
    connect(lstFields, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (!refrescando_ && disenador_->CampoNuevo) {
            disenador_->seleccionarCampo(lstFields->row(item));
        }
    });
    auto enlazar = [this](QLineEdit* e, QString EditorCampo::*campo) {
        connect(e, &QLineEdit::textEdited, this,
                [this, campo](const QString& t) { disenador_->editor.*campo = t; });
    };
    enlazar(txtFieldName, &EditorCampo::txtFieldName);
    enlazar(txtFieldSize, &EditorCampo::txtFieldSize);
    enlazar(txtDefaultValue, &EditorCampo::txtDefaultValue);
    enlazar(txtValor, &EditorCampo::txtValor);
    enlazar(txtValidationText, &EditorCampo::txtValidationText);
    connect(txtValidationRule, &QPlainTextEdit::textChanged, this, [this] {
        if (!refrescando_) {
            disenador_->editor.txtValidationRule = txtValidationRule->toPlainText();
        }
    });
    connect(cboFieldType, &QComboBox::activated, this,
            [this](int) { disenador_->cboFieldType_Click(cboFieldType->currentText()); });
    connect(CboOperadores, &QComboBox::activated, this,
            [this](int) { disenador_->editor.CboOperadores = CboOperadores->currentText(); });
    connect(chkValida, &QCheckBox::clicked, this,
            [this](bool marcado) { disenador_->chkValida_Click(marcado); });
    connect(cmdGenerar, &QPushButton::clicked, this, [this] { disenador_->VerificaTrigger(); });
    connect(cmdVerSQL, &QPushButton::clicked, this, [this] { mostrarSQL(); });

    // The window sees the keys before its controls, so the toolbar's keys work
    // wherever the focus is; Enter in the table box loads its columns.
    qApp->installEventFilter(this);
}

bool frmperscampos::Cargar(const QString& carpetaPrograma) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    AplicarTema(*this, carpetaPrograma);
    platform::PrepararForm(this);
    bool ok = true;
    try {
        disenador_->Cargar();
    } catch (const platform::RunError& e) {
        ok = false;
        QApplication::restoreOverrideCursor();
        ui::AvisoErrorLib(e, ui::mb::kOKOnly + ui::mb::kCritical, QStringLiteral("Form_Load"));
    }
    if (ok) {
        QApplication::restoreOverrideCursor();
    }
    lblConexion->setText(QStringLiteral("Servidor: %1    Base de datos: %2    Usuario: %3")
                             .arg(db_.gServidor, db_.gDBName, db_.gUsuario));
    refrescar();
    fijarTamanoMinimo();
    return ok;
}

// Measured once the theme and the lists are in: at its smallest the window
// still shows every toolbar button whole and the longest table name.
void frmperscampos::fijarTamanoMinimo() {
    UtilKor1_->setMinimumWidth(UtilKor1_->sizeHint().width());
    txtTableName->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    txtTableName->setMinimumWidth(txtTableName->sizeHint().width());
    // The layouts keep their old measures until they are laid out again.
    centralWidget()->layout()->invalidate();
    layout()->invalidate();
    layout()->activate();
    setMinimumSize(minimumSizeHint());
    resize(size().expandedTo(minimumSize()));
}

void frmperscampos::refrescar() {
    if (refrescando_) {
        return;
    }
    refrescando_ = true;
    const Disenador& d = *disenador_;
    {
        const QSignalBlocker b1(txtTableName), b2(lstFields), b3(cboFieldType), b4(CboOperadores),
            b5(chkValida), b6(txtValidationRule);
        // A column of a type outside the list (an image, a decimal) still shows
        // its type: the box lists it after the offered ones.
        QStringList tipos = d.tiposCampo;
        if (!d.editor.cboFieldType.isEmpty() &&
            !tipos.contains(d.editor.cboFieldType, Qt::CaseInsensitive)) {
            tipos << d.editor.cboFieldType;
        }
        QStringList tiposAhora;
        for (int i = 0; i < cboFieldType->count(); ++i) {
            tiposAhora << cboFieldType->itemText(i);
        }
        if (tiposAhora != tipos) {
            cboFieldType->clear();
            cboFieldType->addItems(tipos);
        }
        QStringList tablas;
        for (int i = 0; i < txtTableName->count(); ++i) {
            tablas << txtTableName->itemText(i);
        }
        if (tablas != d.tablas) {
            txtTableName->clear();
            txtTableName->addItems(d.tablas);
        }
        ponerCombo(txtTableName, d.tabla);
        QStringList campos;
        for (int i = 0; i < lstFields->count(); ++i) {
            campos << lstFields->item(i)->text();
        }
        if (campos != d.campos) {
            lstFields->clear();
            lstFields->addItems(d.campos);
        }
        lstFields->setCurrentRow(d.campoSeleccionado);

        const EditorCampo& e = d.editor;
        ponerTexto(txtFieldName, e.txtFieldName);
        ponerCombo(cboFieldType, e.cboFieldType);
        ponerTexto(txtFieldSize, e.txtFieldSize);
        ponerTexto(txtDefaultValue, e.txtDefaultValue);
        chkValida->setChecked(e.chkValida);
        ponerCombo(CboOperadores, e.CboOperadores);
        ponerTexto(txtValor, e.txtValor);
        ponerTexto(txtValidationText, e.txtValidationText);
        if (txtValidationRule->toPlainText() != e.txtValidationRule) {
            txtValidationRule->setPlainText(e.txtValidationRule);
        }
    }
    const HabilitacionEditor& h = d.habilitacion;
    txtFieldName->setEnabled(h.txtFieldName);
    cboFieldType->setEnabled(h.cboFieldType);
    txtFieldSize->setEnabled(h.txtFieldSize);
    txtDefaultValue->setEnabled(h.txtDefaultValue);
    chkValida->setEnabled(h.chkValida);
    frmValida->setEnabled(h.frmValida);
    refrescando_ = false;
}

void frmperscampos::ponerFoco(Foco f) {
    switch (f) {
        case Foco::lstFields:
            lstFields->setFocus();
            break;
        case Foco::txtFieldName:
            txtFieldName->setFocus();
            break;
        case Foco::Ninguno:
            break;
    }
}

bool frmperscampos::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() != QEvent::KeyPress) {
        return QMainWindow::eventFilter(objeto, evento);
    }
    auto* w = qobject_cast<QWidget*>(objeto);
    if (!w || w->window() != this) {
        return QMainWindow::eventFilter(objeto, evento);
    }
    const auto* tecla = static_cast<QKeyEvent*>(evento);
    if (objeto == txtTableName &&
        (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter)) {
        disenador_->seleccionarTabla(txtTableName->currentText());
        lstFields->setFocus();
        return true;
    }
    const int codigo = controls::codigoTecla(tecla->key());
    const bool deBarra = codigo == 27 || (codigo >= 113 && codigo <= 117) || codigo == 121;
    if (deBarra && !tecla->isAutoRepeat()) {
        return !UtilKor1_->KeyAnalisis(codigo).isEmpty();
    }
    return QMainWindow::eventFilter(objeto, evento);
}

QString frmperscampos::textoVerSQL() {
    Disenador& d = *disenador_;
    QString texto;
    QString error;
    QStringList grabar;
    try {
        grabar = d.sqlGrabar(&error);
    } catch (const platform::RunError& e) {
        error = e.description();
    }
    texto += QStringLiteral("-- Al grabar se enviará:\r\n");
    texto += error.isEmpty() ? grabar.join(QStringLiteral("\r\n")) : QStringLiteral("-- ") + error;
    if (d.CampoNuevo) {
        return texto;  // the column being typed is not in the table yet: nothing to remove
    }
    texto +=
        QStringLiteral("\r\n\r\n-- Al quitar el campo %1 se enviará:\r\n").arg(d.campoActual());
    QString script;
    try {
        script = d.sqlQuitar(&error);
    } catch (const platform::RunError& e) {
        error = e.description();
    }
    texto += error.isEmpty() ? script : QStringLiteral("-- ") + error;
    return texto;
}

void frmperscampos::mostrarSQL() {
    QDialog dialogo(this);
    dialogo.setObjectName(QStringLiteral("frmVerSQL"));
    dialogo.setWindowTitle(QStringLiteral("Sentencias SQL"));
    auto* v = new QVBoxLayout(&dialogo);
    auto* texto = new QPlainTextEdit(textoVerSQL(), &dialogo);
    texto->setReadOnly(true);
    texto->setLineWrapMode(QPlainTextEdit::NoWrap);
    texto->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    v->addWidget(texto);
    auto* botones = new QDialogButtonBox(QDialogButtonBox::Close, &dialogo);
    connect(botones, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    v->addWidget(botones);
    dialogo.resize(760, 520);
    dialogo.exec();
}

}  // namespace designer
