#include "access/qt/FrmAcceso.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace acceso {

namespace {

QLineEdit* nuevaCaja(const char* nombre, const QString& ayuda, QWidget* padre) {
    auto* caja = new QLineEdit(padre);
    caja->setObjectName(QLatin1String(nombre));
    caja->setToolTip(ayuda);
    return caja;
}

QPushButton* nuevoBoton(const char* nombre, const QString& texto, QWidget* padre) {
    auto* boton = new QPushButton(texto, padre);
    boton->setObjectName(QLatin1String(nombre));
    boton->setAutoDefault(false);
    return boton;
}

}  // namespace

FrmAcceso::FrmAcceso(QWidget* parent) : FrmAcceso(ControlAcceso(), parent) {}

FrmAcceso::FrmAcceso(ControlAcceso logica, QWidget* parent)
    : QDialog(parent), logica_(std::move(logica)) {
    setObjectName(QStringLiteral("frmAcceso"));
    setWindowTitle(QStringLiteral("Control de Acceso"));
    setModal(true);
    construir();
    conectar();
    // What the form does when it is loaded.
    centrar();
    llenarlist();
    for (QLineEdit* caja : {TxtUserId_, TxtUserPassword_, TxtDbName_, TxtServidor_}) {
        MensajeInicial(caja);
    }
}

void FrmAcceso::construir() {
    framAcceso_ = new QGroupBox(QStringLiteral("Complete los datos de conexion"), this);
    framAcceso_->setObjectName(QStringLiteral("framAcceso"));
    TxtServidor_ = nuevaCaja(
        "TxtServidor", QStringLiteral("ingrese el nombre del servidor e instancia"), framAcceso_);
    TxtDbName_ = nuevaCaja("TxtDbName", QStringLiteral("ingrese el nombre de la base de datos"),
                           framAcceso_);
    TxtUserId_ =
        nuevaCaja("TxtUserId", QStringLiteral("Ingrese el nombre de usuario"), framAcceso_);
    TxtUserPassword_ =
        nuevaCaja("TxtUserPassword", QStringLiteral("Ingrese la contraseña"), framAcceso_);
    TxtUserPassword_->setEchoMode(QLineEdit::Password);
    TxtPuerto_ = nuevaCaja("TxtPuerto", QStringLiteral("Ingrese el Puerto "), framAcceso_);
    TxtPuerto_->setText(logica_.TxtPuerto);
    CboPlataformaDB_ = new QComboBox(framAcceso_);
    CboPlataformaDB_->setObjectName(QStringLiteral("CboPlataformaDB"));
    CboPlataformaDB_->addItems({QStringLiteral("SQL Server"), QStringLiteral("ORACLE")});

    auto* campos = new QFormLayout(framAcceso_);
    campos->addRow(QStringLiteral("Plataforma"), CboPlataformaDB_);
    campos->addRow(QStringLiteral("Servidor"), TxtServidor_);
    campos->addRow(QStringLiteral("Puerto"), TxtPuerto_);
    campos->addRow(QStringLiteral("Base de datos"), TxtDbName_);
    campos->addRow(QStringLiteral("Usuario"), TxtUserId_);
    campos->addRow(QStringLiteral("Contraseña"), TxtUserPassword_);

    lstBases_ = new QListWidget(this);
    lstBases_->setObjectName(QStringLiteral("lstBases"));
    auto* etiquetaBases = new QLabel(QStringLiteral("Conexiones registradas"), this);
    etiquetaBases->setBuddy(lstBases_);

    bcAceptar_ = nuevoBoton("bcAceptar", QStringLiteral("Aceptar"), this);
    bcAceptar_->setDefault(true);
    bcCancelar_ = nuevoBoton("bcCancelar", QStringLiteral("Cancelar"), this);
    CmdRegistrar_ = nuevoBoton("CmdRegistrar", QStringLiteral("Registrar"), this);
    CmdLineaComando_ = nuevoBoton("CmdLineaComando", QStringLiteral("Crear Acceso Directo"), this);

    auto* izquierda = new QVBoxLayout;
    izquierda->addWidget(framAcceso_);
    auto* derecha = new QVBoxLayout;
    derecha->addWidget(etiquetaBases);
    derecha->addWidget(lstBases_);
    auto* cuerpo = new QHBoxLayout;
    cuerpo->addLayout(izquierda, 3);
    cuerpo->addLayout(derecha, 2);

    auto* botones = new QHBoxLayout;
    botones->addWidget(CmdRegistrar_);
    botones->addWidget(CmdLineaComando_);
    botones->addStretch();
    botones->addWidget(bcAceptar_);
    botones->addWidget(bcCancelar_);

    auto* todo = new QVBoxLayout(this);
    todo->addLayout(cuerpo);
    todo->addLayout(botones);
}

void FrmAcceso::conectar() {
    connect(bcAceptar_, &QPushButton::clicked, this, &FrmAcceso::bcAceptar);
    connect(bcCancelar_, &QPushButton::clicked, this, &FrmAcceso::bcCancelar);
    connect(CmdRegistrar_, &QPushButton::clicked, this, &FrmAcceso::CmdRegistrar);
    connect(CmdLineaComando_, &QPushButton::clicked, this, &FrmAcceso::CmdLineaComando);
    // A click, a key that moves the selection and a double click all fill the boxes.
    connect(lstBases_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { elegirBase(lstBases_->row(item), false); });
    connect(lstBases_, &QListWidget::currentRowChanged, this,
            [this](int fila) { elegirBase(fila, false); });
    connect(lstBases_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { elegirBase(lstBases_->row(item), true); });
    for (QLineEdit* caja : {TxtDbName_, TxtServidor_, TxtUserPassword_}) {
        connect(caja, &QLineEdit::textChanged, this, [this, caja] { MensajeInicial(caja); });
    }
    for (QLineEdit* caja : {TxtServidor_, TxtDbName_, TxtUserId_}) {
        caja->installEventFilter(this);
    }
    lstBases_->installEventFilter(this);
}

void FrmAcceso::centrar() {
    adjustSize();
    if (const QScreen* pantalla = QGuiApplication::primaryScreen()) {
        const QRect area = pantalla->geometry();
        move(area.width() / 2 - width() / 2, area.height() / 2 - height() / 2);
    }
}

void FrmAcceso::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    centrar();
}

bool FrmAcceso::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == lstBases_ && evento->type() == QEvent::KeyPress) {
        // Any key in the list fills the boxes again, once the list has acted on it.
        QTimer::singleShot(0, this, [this] { elegirBase(lstBases_->currentRow(), false); });
    }
    auto* caja = qobject_cast<QLineEdit*>(objeto);
    if (caja && evento->type() == QEvent::FocusIn) {
        if (caja == TxtUserId_) {
            MensajeInicial(caja);
        }
        // A click would leave the cursor inside the hint; selecting it again
        // once the click is handled keeps "typing replaces it" true.
        QTimer::singleShot(0, caja, [caja, tipo = cajaDe(caja)] {
            if (!caja->text().isEmpty() && caja->text().trimmed() == hintDe(tipo)) {
                caja->selectAll();
            }
        });
    }
    return QDialog::eventFilter(objeto, evento);
}

Caja FrmAcceso::cajaDe(const QLineEdit* caja) const {
    if (caja == TxtServidor_) {
        return Caja::TxtServidor;
    }
    if (caja == TxtDbName_) {
        return Caja::TxtDbName;
    }
    if (caja == TxtUserId_) {
        return Caja::TxtUserId;
    }
    if (caja == TxtUserPassword_) {
        return Caja::TxtUserPassword;
    }
    return Caja::TxtPuerto;
}

void FrmAcceso::MensajeInicial(QLineEdit* ObjTxt) {
    QString texto = ObjTxt->text();
    if (!acceso::MensajeInicial(texto, cajaDe(ObjTxt))) {
        return;
    }
    if (ObjTxt->text() != texto) {
        ObjTxt->setText(texto);
    }
    QPalette colores = ObjTxt->palette();
    colores.setColor(QPalette::Text, QColor::fromRgb(2, 0, 0));
    ObjTxt->setPalette(colores);
    ObjTxt->setSelection(0, static_cast<int>(texto.trimmed().size()));
    ObjTxt->update();
}

void FrmAcceso::aLogica() {
    logica_.TxtServidor = TxtServidor_->text();
    logica_.TxtDbName = TxtDbName_->text();
    logica_.TxtUserId = TxtUserId_->text();
    logica_.TxtUserPassword = TxtUserPassword_->text();
    logica_.TxtPuerto = TxtPuerto_->text();
    logica_.CboPlataformaDB = CboPlataformaDB_->currentIndex();
    logica_.lstBasesIndice = lstBases_->currentRow();
}

void FrmAcceso::deLogica() {
    copiando_ = true;
    const auto poner = [](QLineEdit* caja, const QString& texto) {
        if (caja->text() != texto) {
            caja->setText(texto);
        }
    };
    poner(TxtServidor_, logica_.TxtServidor);
    poner(TxtDbName_, logica_.TxtDbName);
    poner(TxtUserId_, logica_.TxtUserId);
    poner(TxtUserPassword_, logica_.TxtUserPassword);
    poner(TxtPuerto_, logica_.TxtPuerto);
    CboPlataformaDB_->setCurrentIndex(logica_.CboPlataformaDB);
    QStringList actuales;
    for (int i = 0; i < lstBases_->count(); ++i) {
        actuales << lstBases_->item(i)->text();
    }
    if (actuales != logica_.lstBases) {
        lstBases_->clear();
        lstBases_->addItems(logica_.lstBases);
    }
    lstBases_->setCurrentRow(logica_.lstBasesIndice);
    copiando_ = false;
}

void FrmAcceso::llenarlist() {
    aLogica();
    logica_.llenarlist();
    deLogica();
}

void FrmAcceso::AsignarDatosBase() {
    aLogica();
    logica_.AsignarDatosBase();
    deLogica();
}

void FrmAcceso::elegirBase(int fila, bool aceptar) {
    if (copiando_ || fila < 0) {
        return;
    }
    aLogica();
    logica_.seleccionar(fila);
    deLogica();
    if (aceptar) {
        bcAceptar();
    }
}

void FrmAcceso::escribir(const db::CamposAcceso& campos) {
    aLogica();
    logica_.escribir(campos);
    deLogica();
}

db::CamposAcceso FrmAcceso::leer() {
    aLogica();
    return logica_.leer();
}

void FrmAcceso::bcAceptar() {
    logica_.bcAceptar();
    hide();
}

void FrmAcceso::bcCancelar() {
    logica_.bcCancelar();
    hide();
}

void FrmAcceso::reject() {
    logica_.bcCancelar();
    QDialog::reject();
}

void FrmAcceso::CmdRegistrar() {
    aLogica();
    logica_.CmdRegistrar();
    deLogica();
}

void FrmAcceso::CmdLineaComando() {
    logica_.CmdLineaComando();
}

}  // namespace acceso
