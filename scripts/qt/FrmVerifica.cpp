#include "scripts/qt/FrmVerifica.h"

#include "controls/qt/DisplayQt.h"
#include "platform/Equipo.h"
#include "platform/qt/PrepararForm.h"
#include "scripts/qt/CajaEstadoQt.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace scripts {

FrmVerifica::FrmVerifica(QWidget* parent)
    : QDialog(parent), cartel_(controls::fabricaCartelQt()), verifica_(this) {
    setObjectName(QStringLiteral("FrmVerifica"));
    setWindowTitle(QStringLiteral("Verifica Base de Datos"));
    construir();
    verifica_.setCartel(&cartel_);
    verifica_.setMostrarEstado([this](bool visible) {
        picStatusBox->setVisible(visible);
        if (visible) {
            picStatusBox->repaint();
        }
    });
    cargar();
}

FrmVerifica::~FrmVerifica() = default;

CajaEstado* FrmVerifica::picStatus() {
    return picStatusBox;
}

namespace {

QPushButton* botonBuscar(QWidget* parent, int index) {
    auto* b = new QPushButton(QStringLiteral(">>>"), parent);
    b->setObjectName(QStringLiteral("CmdBuscar%1").arg(index));
    b->setFixedWidth(40);
    return b;
}

// Empty: cargar() fills in the default paths.
QLineEdit* cajaTexto(QWidget* parent, const char* nombre) {
    auto* t = new QLineEdit(parent);
    t->setObjectName(QString::fromLatin1(nombre));
    t->setMinimumWidth(320);
    return t;
}

}  // namespace

void FrmVerifica::construir() {
    static const char* const kCaptions[8] = {
        "Tablas",
        "Campos",
        "Vistas",
        "Disparadores (Trigger)",
        "Procesos Almacenados",
        "Crear Menu ZIMO",
        "Crear Todos los Objetos de la base (Tablas, Disparadores, Vistas, Procesos)",
        "Indices",
    };
    for (int i = 0; i < 8; ++i) {
        Chk[i] = new QCheckBox(QString::fromLatin1(kCaptions[i]), this);
        Chk[i]->setObjectName(QStringLiteral("Chk%1").arg(i));
    }
    for (int i = 0; i < 5; ++i) {
        CmdBuscar[i] = botonBuscar(this, i);
        connect(CmdBuscar[i], &QPushButton::clicked, this, [this, i] { CmdBuscar_Click(i); });
    }
    TxtVistas = cajaTexto(this, "TxtVistas");
    TxtStores = cajaTexto(this, "TxtStores");
    TxtMenu = cajaTexto(this, "TxtMenu");
    TxtCompleto = cajaTexto(this, "TxtCompleto");
    txtArchSQL = cajaTexto(this, "txtArchSQL");

    auto* actualizaciones = new QGroupBox(QStringLiteral("Control de Actualizaciones"), this);
    auto* g = new QGridLayout(actualizaciones);
    g->addWidget(Chk[0], 0, 0);
    g->addWidget(Chk[1], 1, 0);
    g->addWidget(Chk[2], 2, 0);
    g->addWidget(TxtVistas, 2, 1);
    g->addWidget(CmdBuscar[0], 2, 2);
    g->addWidget(Chk[3], 3, 0);
    g->addWidget(Chk[4], 4, 0);
    g->addWidget(TxtStores, 4, 1);
    g->addWidget(CmdBuscar[1], 4, 2);
    g->addWidget(Chk[5], 5, 0);
    g->addWidget(TxtMenu, 5, 1);
    g->addWidget(CmdBuscar[2], 5, 2);
    g->addWidget(Chk[7], 6, 0);

    auto* crear = new QGroupBox(QStringLiteral("Crear "), this);
    auto* gc = new QGridLayout(crear);
    ChkDesactivarTrigger =
        new QCheckBox(QStringLiteral("DESACTIVAR TODOS LOS DISPARADORES (Trigger)"), crear);
    ChkDesactivarTrigger->setObjectName(QStringLiteral("ChkDesactivarTrigger"));
    Label1 = new QLabel(QStringLiteral("Archivo SQL:"), crear);
    gc->addWidget(Chk[6], 0, 0, 1, 3);
    gc->addWidget(ChkDesactivarTrigger, 1, 0, 1, 3);
    gc->addWidget(Label1, 2, 0);
    gc->addWidget(TxtCompleto, 2, 1);
    gc->addWidget(CmdBuscar[3], 2, 2);

    auto* personal = new QGroupBox(QStringLiteral(" Archivo Sql Personalizado "), this);
    auto* gp = new QGridLayout(personal);
    chkArchSQL = new QCheckBox(QStringLiteral("Archivo SQL:"), personal);
    chkArchSQL->setObjectName(QStringLiteral("chkArchSQL"));
    ChkSentencia = new QCheckBox(QStringLiteral("Una sentencia por linea"), personal);
    ChkSentencia->setObjectName(QStringLiteral("ChkSentencia"));
    gp->addWidget(chkArchSQL, 0, 0);
    gp->addWidget(txtArchSQL, 0, 1);
    gp->addWidget(CmdBuscar[4], 0, 2);
    gp->addWidget(ChkSentencia, 1, 0, 1, 3);

    picStatusBox = new CajaEstadoQt(this);
    picStatusBox->hide();
    CmdEjecutar = new QPushButton(QStringLiteral("&Ejecutar"), this);
    CmdEjecutar->setObjectName(QStringLiteral("CmdEjecutar"));
    CmdCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    CmdCancelar->setObjectName(QStringLiteral("CmdCancelar"));
    connect(CmdEjecutar, &QPushButton::clicked, this, &FrmVerifica::CmdEjecutar_Click);
    connect(CmdCancelar, &QPushButton::clicked, this, &FrmVerifica::CmdCancelar_Click);

    auto* botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(CmdEjecutar);
    botones->addWidget(CmdCancelar);
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(actualizaciones);
    raiz->addWidget(crear);
    raiz->addWidget(personal);
    raiz->addWidget(picStatusBox);
    raiz->addLayout(botones);
}

void FrmVerifica::cargar() {
    platform::PrepararForm(this);
    const OpcionesVerifica o = Verifica::opcionesPorDefecto(platform::carpetaPrograma());
    TxtVistas->setText(o.txtVistas);
    TxtStores->setText(o.txtStores);
    TxtMenu->setText(o.txtMenu);
    TxtCompleto->setText(o.txtCompleto);
}

OpcionesVerifica FrmVerifica::opciones() const {
    OpcionesVerifica o;
    o.tablas = Chk[0]->isChecked();
    o.campos = Chk[1]->isChecked();
    o.vistas = Chk[2]->isChecked();
    o.disparadores = Chk[3]->isChecked();
    o.procesos = Chk[4]->isChecked();
    o.menu = Chk[5]->isChecked();
    o.completo = Chk[6]->isChecked();
    o.indices = Chk[7]->isChecked();
    o.desactivarDisparadores = ChkDesactivarTrigger->isChecked();
    o.archivoSQL = chkArchSQL->isChecked();
    o.txtVistas = TxtVistas->text();
    o.txtStores = TxtStores->text();
    o.txtMenu = TxtMenu->text();
    o.txtCompleto = TxtCompleto->text();
    o.txtArchSQL = txtArchSQL->text();
    return o;
}

void FrmVerifica::CmdEjecutar_Click() {
    const OpcionesVerifica o = opciones();
    // The run lets the window breathe between statements; a second click must not
    // start another run inside this one.
    CmdEjecutar->setEnabled(false);
    setCursor(Qt::WaitCursor);
    const auto fin = qScopeGuard([this] {
        unsetCursor();
        CmdEjecutar->setEnabled(true);
    });
    resultado_ = verifica_.ejecutar(o);
}

void FrmVerifica::CmdCancelar_Click() {
    gEjecutar = false;
    hide();
}

QLineEdit* FrmVerifica::cajaRuta(int index) const {
    QLineEdit* const cajas[5] = {TxtVistas, TxtStores, TxtMenu, TxtCompleto, txtArchSQL};
    return cajas[index];
}

void FrmVerifica::CmdBuscar_Click(int index) {
    cajaRuta(index)->setText(Verifica::Buscar());
}

}  // namespace scripts
