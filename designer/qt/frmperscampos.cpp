#include "designer/qt/frmperscampos.h"

#include "controls/qt/UtilKorQt.h"
#include "db/DB_Dll.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace designer {

namespace {

template <typename W>
W* nombrado(W* w, const char* nombre) {
    w->setObjectName(QString::fromLatin1(nombre));
    return w;
}

QLabel* etiqueta(const QString& texto, QWidget* compania, const char* nombre) {
    auto* l = nombrado(new QLabel(texto), nombre);
    l->setBuddy(compania);
    return l;
}

}  // namespace

frmperscampos::frmperscampos(db::DB_Dll& base, QWidget* parent) : QMainWindow(parent), db_(base) {
    setObjectName(QStringLiteral("frmperscampos"));
    setWindowTitle(QStringLiteral("Definición de Campos Personalizados"));
    construir();
    disenador_ = std::make_unique<Disenador>(base, UtilKor1_->estado());
    conectar();
    refrescar();
}

frmperscampos::~frmperscampos() = default;

void frmperscampos::construir() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("fondo"));
    auto* columna = new QVBoxLayout(central);
    columna->setContentsMargins(10, 6, 10, 8);
    columna->setSpacing(8);

    UtilKor1_ = nombrado(new controls::UtilKorQt(central), "UtilKor1");
    columna->addWidget(UtilKor1_);

    auto* cuerpo = new QHBoxLayout;
    cuerpo->setSpacing(10);
    cuerpo->addWidget(construirListas(), 2);
    cuerpo->addWidget(construirEditor(), 3);
    columna->addLayout(cuerpo, 1);
    setCentralWidget(central);

    lblConexion = nombrado(new QLabel, "lblConexion");
    statusBar()->addPermanentWidget(lblConexion);
    resize(900, 640);
}

QWidget* frmperscampos::construirListas() {
    auto* panel = new QWidget;
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);

    Frame2 = nombrado(new QGroupBox(QStringLiteral(" Lista de Tablas ")), "Frame2");
    txtTableName = nombrado(new QComboBox, "txtTableName");
    txtTableName->setEditable(false);  // a table is picked, never typed
    auto* f2 = new QVBoxLayout(Frame2);
    f2->addWidget(etiqueta(QStringLiteral("Nombre de la tabla: "), txtTableName, "lblTableName"));
    f2->addWidget(txtTableName);
    v->addWidget(Frame2);

    Frame1 = nombrado(new QGroupBox(QStringLiteral(" Lista de Campos ")), "Frame1");
    lstFields = nombrado(new QListWidget, "lstFields");
    lstFields->setAlternatingRowColors(true);
    auto* f1 = new QVBoxLayout(Frame1);
    f1->addWidget(lstFields);
    v->addWidget(Frame1, 1);
    return panel;
}

QWidget* frmperscampos::construirEditor() {
    picFieldProps1 = nombrado(new QFrame, "picFieldProps1");
    picFieldProps1->setFrameShape(QFrame::StyledPanel);
    auto* v = new QVBoxLayout(picFieldProps1);
    v->setContentsMargins(12, 12, 12, 12);
    v->setSpacing(10);

    txtFieldName = nombrado(new QLineEdit, "txtFieldName");
    txtFieldName->setMaxLength(126);
    txtFieldName->setPlaceholderText(QStringLiteral("se guarda como P_ + nombre"));
    cboFieldType = nombrado(new QComboBox, "cboFieldType");
    txtFieldSize = nombrado(new QLineEdit, "txtFieldSize");
    txtFieldSize->setMaximumWidth(120);
    txtDefaultValue = nombrado(new QLineEdit, "txtDefaultValue");
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(10);
    form->addRow(etiqueta(QStringLiteral("Nombre: "), txtFieldName, "lblFieldName"), txtFieldName);
    form->addRow(etiqueta(QStringLiteral("Tipo: "), cboFieldType, "lblFieldType"), cboFieldType);
    form->addRow(etiqueta(QStringLiteral("Tamaño: "), txtFieldSize, "lblFieldSize"), txtFieldSize);
    form->addRow(
        etiqueta(QStringLiteral("Valor predeterminado:"), txtDefaultValue, "lblDefaultValue"),
        txtDefaultValue);
    v->addLayout(form);
    v->addWidget(construirRegla(), 1);

    cmdVerSQL = nombrado(new QPushButton(QStringLiteral("Ver &SQL...")), "cmdVerSQL");
    cmdVerSQL->setToolTip(
        QStringLiteral("Muestra las sentencias que enviarán Grabar y Borrar, sin enviarlas"));
    auto* pie = new QHBoxLayout;
    pie->addStretch(1);
    pie->addWidget(cmdVerSQL);
    v->addLayout(pie);
    return picFieldProps1;
}

QWidget* frmperscampos::construirRegla() {
    FrmDatos = nombrado(new QFrame, "FrmDatos");
    auto* v = new QVBoxLayout(FrmDatos);
    v->setContentsMargins(0, 4, 0, 0);
    chkValida = nombrado(new QCheckBox(QStringLiteral("Regla de Validación")), "chkValida");
    v->addWidget(chkValida);

    frmValida = nombrado(new QGroupBox(QStringLiteral(" Regla de Validación ")), "frmValida");
    auto* r = new QVBoxLayout(frmValida);
    Label3 = nombrado(new QLabel(QStringLiteral(
                          "Ingrese la Condición que deben cumplir los valores ingresados:")),
                      "Label3");
    Label3->setWordWrap(true);
    r->addWidget(Label3);

    CboOperadores = nombrado(new QComboBox, "CboOperadores");
    CboOperadores->setEditable(false);  // an operator is picked from the list only
    CboOperadores->addItems(textos::operadores());
    CboOperadores->setMinimumWidth(70);
    txtValor = nombrado(new QLineEdit, "txtValor");
    cmdGenerar = nombrado(new QPushButton(QStringLiteral("&Generar")), "cmdGenerar");
    auto* condicion = new QHBoxLayout;
    condicion->addWidget(etiqueta(QStringLiteral("Operadores:"), CboOperadores, "lblOperadores"));
    condicion->addWidget(CboOperadores);
    condicion->addSpacing(8);
    condicion->addWidget(etiqueta(QStringLiteral("Valor:"), txtValor, "lblValor"));
    condicion->addWidget(txtValor, 1);
    condicion->addWidget(cmdGenerar);
    r->addLayout(condicion);

    txtValidationText = nombrado(new QLineEdit, "txtValidationText");
    auto* mensaje = new QHBoxLayout;
    mensaje->addWidget(
        etiqueta(QStringLiteral("Texto de validación:"), txtValidationText, "lblValidationText"));
    mensaje->addWidget(txtValidationText, 1);
    r->addLayout(mensaje);

    txtValidationRule = nombrado(new QPlainTextEdit, "txtValidationRule");
    txtValidationRule->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    txtValidationRule->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtValidationRule->setMinimumHeight(90);
    r->addWidget(txtValidationRule, 1);
    v->addWidget(frmValida, 1);
    return FrmDatos;
}

}  // namespace designer
