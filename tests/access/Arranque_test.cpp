// The connection at start-up asks the operator through the access dialog when
// its parameters are missing or wrong.
#include "SoporteAcceso.h"
#include "GuionDialogos.h"
#include "access/qt/DialogoAccesoQt.h"
#include "ado/Constantes.h"
#include "ado/demo/Demo.h"
#include "db/DB_Dll.h"
#include "db/DialogoAcceso.h"
#include "ui/OperadorGuionado.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>

using acceso::FrmAcceso;
using pruebas::caja;

namespace {

const QString kClaveAdmin = QStringLiteral("Clave-Demo-1");

class Arranque : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (ado::demo::existe()) {
            ado::demo::restablecerAdministrador(kClaveAdmin);
        } else {
            ado::demo::crear(kClaveAdmin, QStringLiteral("QX_ESTADISTICAS"),
                             QStringLiteral("Clave-Estadisticas-1"));
        }
    }

    void SetUp() override {
        dialogo_ = std::make_unique<acceso::DialogoAccesoQt>([this] {
            return acceso::ControlAcceso(
                acceso::RegistroBases(carpeta_.filePath(QStringLiteral("BASES.TXT"))), db_,
                iniciador_);
        });
        db::instalarDialogoAcceso(dialogo_.get());
    }
    void TearDown() override { db::instalarDialogoAcceso(nullptr); }

    // What start-up does when the server or the login is blank.
    void conectar() { db_.OpenServerADODB(true, ado::adUseClient, QString(), true, true); }

    static std::function<void(FrmAcceso&)> completar(const QString& clave, int plataforma = 0) {
        return [clave, plataforma](FrmAcceso& frm) {
            caja(frm, "TxtServidor")->setText(ado::demo::kServidor);
            caja(frm, "TxtDbName")->setText(ado::demo::kBase);
            caja(frm, "TxtUserId")->setText(ado::demo::kAdministrador);
            caja(frm, "TxtUserPassword")->setText(clave);
            frm.findChild<QComboBox*>("CboPlataformaDB")->setCurrentIndex(plataforma);
            frm.findChild<QPushButton*>("bcAceptar")->click();
        };
    }

    QTemporaryDir carpeta_;
    db::DB_Dll db_;
    pruebas::IniciadorGrabador iniciador_;
    std::unique_ptr<acceso::DialogoAccesoQt> dialogo_;
    ui::OperadorGuionado operador_;
    ui::OperadorEnUso enUso_{operador_};
    pruebas::GuionDialogos guion_;
};

TEST_F(Arranque, AWrongPasswordAsksAgainAndTheRightOneConnects) {
    guion_.luego(completar(QStringLiteral("equivocada")));
    guion_.luego([](FrmAcceso& frm) {
        // The second dialog shows what was typed before, the password masked.
        EXPECT_EQ(caja(frm, "TxtServidor")->text(), ado::demo::kServidor);
        EXPECT_EQ(caja(frm, "TxtUserId")->text(), ado::demo::kAdministrador);
        EXPECT_EQ(caja(frm, "TxtUserPassword")->echoMode(), QLineEdit::Password);
        completar(kClaveAdmin)(frm);
    });
    operador_.responder(ui::kYes);  // " - Desea Intentarlo Nuevamente??? "
    conectar();

    EXPECT_EQ(guion_.vistos(), 2);
    EXPECT_TRUE(db_.gOpenFlag);
    EXPECT_EQ(db_.gCnn->State(), ado::adStateOpen);
    EXPECT_EQ(db_.gUserPassWord, kClaveAdmin);
    ASSERT_EQ(operador_.mostrados().size(), 1u);
    EXPECT_EQ(operador_.mostrados()[0].title, QStringLiteral(" Error de Conexion a Base de Datos"));
    EXPECT_TRUE(operador_.mostrados()[0].prompt.endsWith(
        QStringLiteral(" - Desea Intentarlo Nuevamente??? ")));
    EXPECT_FALSE(operador_.mostrados()[0].prompt.contains(QStringLiteral("equivocada")));
    EXPECT_EQ(dialogo_->formulario(), nullptr);  // unloaded after each use
}

TEST_F(Arranque, CancellingLeavesTheConnectionClosed) {
    guion_.luego([](FrmAcceso& frm) { frm.findChild<QPushButton*>("bcCancelar")->click(); });
    conectar();
    EXPECT_EQ(guion_.vistos(), 1);
    EXPECT_FALSE(db_.gOpenFlag);
    EXPECT_NE(db_.gCnn->State(), ado::adStateOpen);
    EXPECT_TRUE(operador_.mostrados().empty());
}

TEST_F(Arranque, ChoosingOracleMarksTheServerAndRefusingTheRetryGivesUp) {
    guion_.luego(completar(kClaveAdmin, 1));
    operador_.respuestaPorDefecto(ui::kNo);
    conectar();
    EXPECT_EQ(db_.gServidor, ado::demo::kServidor + QStringLiteral("#"));
    EXPECT_EQ(db_.gProveedor, QStringLiteral("OraOLEDB.Oracle.1"));
    EXPECT_FALSE(db_.gOpenFlag);
}

TEST_F(Arranque, AFailedRegistrationInsideTheDialogAsksOnADialogOfItsOwn) {
    // "Registrar" opens the shared connection itself; answering its retry
    // question brings up a second dialog on top of the first.
    guion_.luego([this](FrmAcceso& frm) {
        caja(frm, "TxtServidor")->setText(ado::demo::kServidor);
        caja(frm, "TxtDbName")->setText(ado::demo::kBase);
        caja(frm, "TxtUserId")->setText(ado::demo::kAdministrador);
        caja(frm, "TxtUserPassword")->setText(QStringLiteral("equivocada"));
        operador_.responder(ui::kYes);
        frm.findChild<QPushButton*>("CmdRegistrar")->click();
        EXPECT_TRUE(frm.isVisible());
        completar(kClaveAdmin)(frm);
    });
    guion_.luego([](FrmAcceso& frm) { completar(kClaveAdmin)(frm); });
    conectar();
    EXPECT_EQ(guion_.vistos(), 2);
    EXPECT_TRUE(db_.gOpenFlag);
    EXPECT_EQ(db_.gCnn->State(), ado::adStateOpen);
    EXPECT_TRUE(QFile::exists(carpeta_.filePath(QStringLiteral("BASES.TXT"))));
}

}  // namespace
