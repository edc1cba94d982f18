#include "access/qt/FrmAcceso.h"

#include "SoporteAcceso.h"
#include "GuionDialogos.h"
#include "access/qt/DialogoAccesoQt.h"
#include "ado/Constantes.h"
#include "ado/embedded/Embebido.h"
#include "db/DB_Dll.h"
#include "platform/Utilidades.h"
#include "ui/OperadorGuionado.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using acceso::ControlAcceso;
using acceso::FrmAcceso;
using acceso::RegistroBases;
using pruebas::caja;

namespace {

const QString kServidor = QStringLiteral("SRVACCESO");
const QString kBase = QStringLiteral("MA_BASE");
const QString kClave = QStringLiteral("buena");

class Dialogo : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ado::embedded::crearServidor(kServidor);
        ado::embedded::crearBase(kServidor, kBase);
        ado::embedded::crearLogin(kServidor, QStringLiteral("admin"), kClave, true);
    }

    void SetUp() override { operador_.aceptarAvisos(true); }

    QString ruta() const { return carpeta_.filePath(QStringLiteral("BASES.TXT")); }
    ControlAcceso logica() { return ControlAcceso(RegistroBases(ruta()), db_, iniciador_); }
    void registrar(const QString& nombre, const QString& base, const QString& servidor) {
        RegistroBases(ruta()).registrar(nombre, base, base, base, servidor);
    }
    QListWidget* lista(FrmAcceso& frm) { return frm.findChild<QListWidget*>("lstBases"); }
    void pulsar(FrmAcceso& frm, const char* boton) {
        frm.findChild<QPushButton*>(QLatin1String(boton))->click();
    }
    void clicEnLista(FrmAcceso& frm, int fila) {
        QListWidget* l = lista(frm);
        const QRect zona = l->visualItemRect(l->item(fila));
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, zona.center());
    }

    QTemporaryDir carpeta_;
    db::DB_Dll db_;
    pruebas::IniciadorGrabador iniciador_;
    ui::OperadorGuionado operador_;
    ui::OperadorEnUso enUso_{operador_};
};

TEST_F(Dialogo, ControlsCarryTheirNamesTextsAndToolTips) {
    FrmAcceso frm(logica());
    EXPECT_EQ(frm.objectName(), QStringLiteral("frmAcceso"));
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("Control de Acceso"));
    EXPECT_TRUE(frm.isModal());
    struct Caja {
        const char* nombre;
        QString ayuda;
    } cajas[] = {
        {"TxtServidor", QStringLiteral("ingrese el nombre del servidor e instancia")},
        {"TxtDbName", QStringLiteral("ingrese el nombre de la base de datos")},
        {"TxtUserId", QStringLiteral("Ingrese el nombre de usuario")},
        {"TxtUserPassword", QStringLiteral("Ingrese la contraseña")},
        {"TxtPuerto", QStringLiteral("Ingrese el Puerto ")},
    };
    for (const Caja& c : cajas) {
        ASSERT_NE(caja(frm, c.nombre), nullptr) << c.nombre;
        EXPECT_EQ(caja(frm, c.nombre)->toolTip(), c.ayuda) << c.nombre;
    }
    EXPECT_EQ(caja(frm, "TxtPuerto")->text(), QStringLiteral("1433"));
    EXPECT_EQ(caja(frm, "TxtUserPassword")->echoMode(), QLineEdit::Password);
    auto* combo = frm.findChild<QComboBox*>("CboPlataformaDB");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("SQL Server"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("ORACLE"));
    const std::pair<const char*, QString> botones[] = {
        {"bcAceptar", QStringLiteral("Aceptar")},
        {"bcCancelar", QStringLiteral("Cancelar")},
        {"CmdRegistrar", QStringLiteral("Registrar")},
        {"CmdLineaComando", QStringLiteral("Crear Acceso Directo")},
    };
    for (const auto& [nombre, texto] : botones) {
        auto* boton = frm.findChild<QPushButton*>(QLatin1String(nombre));
        ASSERT_NE(boton, nullptr) << nombre;
        EXPECT_EQ(boton->text(), texto);
    }
    EXPECT_EQ(frm.findChild<QGroupBox*>("framAcceso")->title(),
              QStringLiteral("Complete los datos de conexion"));
    QStringList etiquetas;
    for (auto* l : frm.findChildren<QLabel*>()) {
        etiquetas << l->text();
    }
    EXPECT_TRUE(etiquetas.contains(QStringLiteral("Conexiones registradas")));
    EXPECT_NE(lista(frm), nullptr);
}

TEST_F(Dialogo, EmptyBoxesShowTheirHintSelectedAndTypingReplacesIt) {
    FrmAcceso frm(logica());
    frm.escribir({});  // what OpenServerADODB writes when nothing is known
    const std::pair<const char*, QString> hints[] = {
        {"TxtServidor", QStringLiteral("ingrese el nombre del servidor e instancia")},
        {"TxtDbName", QStringLiteral("ingrese el nombre de la base de datos")},
    };
    for (const auto& [nombre, hint] : hints) {
        EXPECT_EQ(caja(frm, nombre)->text(), hint) << nombre;
        EXPECT_EQ(caja(frm, nombre)->selectedText(), hint) << nombre;
    }
    EXPECT_EQ(caja(frm, "TxtUserPassword")->text(), QString());

    // The login box shows its hint when it gets the focus.
    frm.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
    QLineEdit* usuario = caja(frm, "TxtUserId");
    EXPECT_EQ(usuario->text(), QString());
    usuario->setFocus();
    QTest::qWait(20);
    EXPECT_EQ(usuario->text(), QStringLiteral("Ingrese el usuario"));
    EXPECT_EQ(usuario->selectedText(), QStringLiteral("Ingrese el usuario"));
    QTest::keyClicks(usuario, QStringLiteral("sa"));
    EXPECT_EQ(usuario->text(), QStringLiteral("sa"));

    // Clearing a box brings its hint back.
    caja(frm, "TxtDbName")->setText(QStringLiteral("X"));
    caja(frm, "TxtDbName")->clear();
    EXPECT_EQ(caja(frm, "TxtDbName")->text(),
              QStringLiteral("ingrese el nombre de la base de datos"));

    // A hint still in a box is not a value.
    const db::CamposAcceso leidos = frm.leer();
    EXPECT_EQ(leidos.TxtServidor, QString());
    EXPECT_EQ(leidos.TxtDbName, QString());
    EXPECT_EQ(leidos.TxtUserId, QStringLiteral("sa"));
}

TEST_F(Dialogo, ChoosingARegisteredConnectionSplitsServerAndPortAndEmptiesTheLogin) {
    registrar(QStringLiteral("OTRA / SRV02"), QStringLiteral("OTRA"), QStringLiteral("srv02"));
    registrar(QStringLiteral("MA_BASE / SRV01"), kBase, QStringLiteral("srv01:1500"));
    FrmAcceso frm(logica());
    frm.show();
    ASSERT_EQ(lista(frm)->count(), 2);
    // The first entry is chosen on load.
    EXPECT_EQ(caja(frm, "TxtServidor")->text(), QStringLiteral("srv02"));
    EXPECT_EQ(caja(frm, "TxtPuerto")->text(), QStringLiteral("1433"));

    caja(frm, "TxtUserId")->setText(QStringLiteral("sa"));
    caja(frm, "TxtUserPassword")->setText(QStringLiteral("secreta"));
    clicEnLista(frm, 1);
    EXPECT_EQ(caja(frm, "TxtServidor")->text(), QStringLiteral("SRV01"));
    EXPECT_EQ(caja(frm, "TxtPuerto")->text(), QStringLiteral("1500"));
    EXPECT_EQ(caja(frm, "TxtDbName")->text(), kBase);
    EXPECT_EQ(caja(frm, "TxtUserId")->text(), QString());
    EXPECT_EQ(caja(frm, "TxtUserPassword")->text(), QString());

    // Any key in the list fills the boxes again from the chosen entry.
    caja(frm, "TxtServidor")->setText(QStringLiteral("otro"));
    QTest::keyClick(lista(frm), Qt::Key_End);
    QTest::qWait(10);
    EXPECT_EQ(caja(frm, "TxtServidor")->text(), QStringLiteral("SRV01"));

    // An entry without a port keeps the port already in the box.
    lista(frm)->setCurrentRow(0);
    EXPECT_EQ(caja(frm, "TxtServidor")->text(), QStringLiteral("srv02"));
    EXPECT_EQ(caja(frm, "TxtPuerto")->text(), QStringLiteral("1500"));
}

TEST_F(Dialogo, DoubleClickChoosesAndAccepts) {
    registrar(QStringLiteral("MA_BASE / SRV01"), kBase, QStringLiteral("srv01"));
    FrmAcceso frm(logica());
    frm.show();
    QListWidget* l = lista(frm);
    const QPoint punto = l->visualItemRect(l->item(0)).center();
    // The first click of a double click arrives as a click of its own.
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, punto);
    QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, punto);
    EXPECT_TRUE(frm.Aceptar());
    EXPECT_FALSE(frm.isVisible());
    EXPECT_EQ(frm.leer().TxtServidor, QStringLiteral("srv01"));
}

TEST_F(Dialogo, RegisteringAKnownConnectionIsRefusedInAnyCase) {
    // A line written by hand in mixed case names the same connection.
    registrar(QStringLiteral("Ma_Base / Srv01"), kBase, QStringLiteral("srv01:1433"));
    const QByteArray antes = pruebas::leerBytes(ruta());
    FrmAcceso frm(logica());
    caja(frm, "TxtServidor")->setText(QStringLiteral(" Srv01:1500 "));
    caja(frm, "TxtDbName")->setText(QStringLiteral("ma_base"));
    pulsar(frm, "CmdRegistrar");

    ASSERT_EQ(operador_.mostrados().size(), 1u);
    EXPECT_EQ(operador_.mostrados()[0].prompt,
              QStringLiteral("La conexion que intenta registrar ya existe "));
    EXPECT_EQ(operador_.mostrados()[0].title, QStringLiteral("Atencion"));
    EXPECT_EQ(pruebas::leerBytes(ruta()), antes);
    EXPECT_TRUE(iniciador_.llamadas.empty());
}

TEST_F(Dialogo, RegisteringTestsTheTypedLoginAndAppendsTheConnection) {
    // The ODBC helper beside the registry is started after a registration.
    pruebas::escribirBytes(carpeta_.filePath(QStringLiteral("ODBC")), "#");
    FrmAcceso frm(logica());
    caja(frm, "TxtServidor")->setText(kServidor.toLower());
    caja(frm, "TxtDbName")->setText(QStringLiteral(" ") + kBase);
    caja(frm, "TxtUserId")->setText(QStringLiteral("admin"));
    caja(frm, "TxtUserPassword")->setText(kClave);
    pulsar(frm, "CmdRegistrar");

    EXPECT_TRUE(operador_.mostrados().empty());
    const QByteArray esperado = kBase.toLatin1() + " / SRVACCESO," + kBase.toLatin1() + "," +
                                kBase.toLatin1() + "," + platform::Codificar(kBase).toLatin1() +
                                ",srvacceso\r\n";
    EXPECT_EQ(pruebas::leerBytes(ruta()), esperado);
    EXPECT_EQ(lista(frm)->count(), 1);
    EXPECT_EQ(caja(frm, "TxtDbName")->text(), kBase);  // trimmed in place
    ASSERT_EQ(iniciador_.llamadas.size(), 1u);
    EXPECT_EQ(iniciador_.llamadas[0].orden.programa, carpeta_.filePath(QStringLiteral("ODBC")));
    EXPECT_EQ(iniciador_.llamadas[0].orden.argumentos,
              QStringList{QStringLiteral("Server=srvacceso;DB=MA_BASE;")});
    EXPECT_EQ(iniciador_.llamadas[0].ventana, acceso::Ventana::MinimizadaSinFoco);
    EXPECT_FALSE(iniciador_.llamadas[0].espera);
    // Registering leaves the shared connection closed.
    EXPECT_NE(db_.gCnn->State(), ado::adStateOpen);
}

TEST_F(Dialogo, RegisteringWithAWrongPasswordWritesNothing) {
    FrmAcceso frm(logica());
    caja(frm, "TxtServidor")->setText(kServidor);
    caja(frm, "TxtDbName")->setText(kBase);
    caja(frm, "TxtUserId")->setText(QStringLiteral("admin"));
    caja(frm, "TxtUserPassword")->setText(QStringLiteral("mala"));
    operador_.responder(ui::kNo);  // the connection's own "try again?" question
    pulsar(frm, "CmdRegistrar");

    ASSERT_EQ(operador_.mostrados().size(), 2u);
    EXPECT_EQ(operador_.mostrados()[0].title, QStringLiteral(" Error de Conexion a Base de Datos"));
    EXPECT_EQ(operador_.mostrados()[1].prompt,
              QStringLiteral("NO SE PUDO CONECTAR AL SERVIDOR SRVACCESO VERIFIQUE EL NOMBRE DE "
                             "USUARIO Y PASSWORD INGRESADO"));
    EXPECT_EQ(operador_.mostrados()[1].title, QStringLiteral("AVISO AL OPERADOR"));
    EXPECT_FALSE(QFile::exists(ruta()));
    for (const auto& m : operador_.mostrados()) {
        EXPECT_FALSE(m.prompt.contains(QStringLiteral("mala")));
    }
}

TEST_F(Dialogo, CancellingHidesTheDialogWithAceptarFalse) {
    FrmAcceso frm(logica());
    QTimer::singleShot(0, &frm, [&] { pulsar(frm, "bcCancelar"); });
    frm.exec();
    EXPECT_FALSE(frm.Aceptar());
    EXPECT_FALSE(frm.isVisible());

    FrmAcceso otro(logica());
    QTimer::singleShot(0, &otro, [&] { pulsar(otro, "bcAceptar"); });
    otro.exec();
    EXPECT_TRUE(otro.Aceptar());
}

TEST_F(Dialogo, ShortcutIsWrittenOnTheDesktopAndAFailureIsReported) {
    FrmAcceso frm(logica());
    pulsar(frm, "CmdLineaComando");
    const QString escritorio = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    EXPECT_TRUE(QFile::exists(QDir(escritorio).filePath(QStringLiteral("Dediv Adivuv.desktop"))));
    EXPECT_TRUE(operador_.mostrados().empty());

    QTemporaryDir otra;
    pruebas::escribirBytes(otra.filePath(QStringLiteral("no-es-carpeta")), "x");
    EXPECT_EQ(frm.logica().CmdLineaComando(otra.filePath(QStringLiteral("no-es-carpeta"))),
              QString());
    ASSERT_EQ(operador_.mostrados().size(), 1u);
    EXPECT_TRUE(operador_.mostrados()[0].prompt.startsWith(
        QStringLiteral("No se pudo crear el acceso directo")));
}

}  // namespace
