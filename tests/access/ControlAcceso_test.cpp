#include "access/ControlAcceso.h"

#include "SoporteAcceso.h"
#include "ado/Constantes.h"
#include "ado/embedded/Embebido.h"
#include "db/DB_Dll.h"
#include "ui/OperadorGuionado.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using acceso::ControlAcceso;
using acceso::RegistroBases;
using acceso::ResultadoRegistro;

namespace {

const QString kServidor = QStringLiteral("SRVREGISTRO");

class Reglas : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ado::embedded::crearServidor(kServidor);
        ado::embedded::crearBase(kServidor, QStringLiteral("VENTAS"));
        // A login named like its database, with that name as password: the
        // registration's first test succeeds with it.
        ado::embedded::crearLogin(kServidor, QStringLiteral("VENTAS"), QStringLiteral("VENTAS"),
                                  false);
        // Its user there is the database's owner, given by an administrator.
        ado::embedded::crearLogin(kServidor, QStringLiteral("sa"), QStringLiteral("Admin.1"), true);
        ado::embedded::abrir(kServidor, QStringLiteral("VENTAS"), QStringLiteral("sa"),
                             QStringLiteral("Admin.1"))
            ->ejecutar(QStringLiteral("CREATE USER VENTAS; ALTER ROLE db_owner ADD MEMBER VENTAS"),
                       30);
    }
    void SetUp() override { operador_.aceptarAvisos(true); }

    ControlAcceso logica(const QString& ruta) {
        return ControlAcceso(RegistroBases(ruta), db_, iniciador_);
    }

    QTemporaryDir carpeta_;
    db::DB_Dll db_;
    pruebas::IniciadorGrabador iniciador_;
    ui::OperadorGuionado operador_;
    ui::OperadorEnUso enUso_{operador_};
};

TEST_F(Reglas, ExisteBaseDeDatosAnswersWithoutRaisingAndLeavesTheConnectionClosed) {
    ControlAcceso c = logica(carpeta_.filePath(QStringLiteral("BASES.TXT")));
    const QString p = QStringLiteral("SQLOLEDB");
    EXPECT_TRUE(c.ExisteBaseDeDatos(kServidor, QStringLiteral("VENTAS"), QStringLiteral("VENTAS"),
                                    QStringLiteral("VENTAS"), p));
    EXPECT_NE(db_.gCnn->State(), ado::adStateOpen);
    EXPECT_FALSE(c.ExisteBaseDeDatos(kServidor, QStringLiteral("VENTAS"), QStringLiteral("VENTAS"),
                                     QStringLiteral("otra"), p));
    // A typed value cannot add keys of its own to the connection string.
    EXPECT_FALSE(c.ExisteBaseDeDatos(kServidor, QStringLiteral("VENTAS"),
                                     QStringLiteral("VENTAS;Pwd=VENTAS"), QStringLiteral("mala"),
                                     p));
    EXPECT_FALSE(c.ExisteBaseDeDatos(QStringLiteral("NOEXISTE"), QStringLiteral("X"),
                                     QStringLiteral("X"), QStringLiteral("X"), p));
    EXPECT_NE(db_.gCnn->State(), ado::adStateOpen);
}

TEST_F(Reglas, ALoginNamedLikeTheDatabaseRegistersWithoutTheTypedOne) {
    ControlAcceso c = logica(carpeta_.filePath(QStringLiteral("BASES.TXT")));
    c.TxtServidor = kServidor;
    c.TxtDbName = QStringLiteral("ventas");
    c.TxtUserId = QStringLiteral("nadie");
    c.TxtUserPassword = QStringLiteral("nada");
    EXPECT_EQ(c.CmdRegistrar(), ResultadoRegistro::Registrada);
    EXPECT_EQ(c.lstBases, QStringList{QStringLiteral("VENTAS / SRVREGISTRO")});
    EXPECT_TRUE(operador_.mostrados().empty());
    // The shared connection's login was not touched by the first test.
    EXPECT_EQ(db_.gUsuario, QString());
}

TEST_F(Reglas, AFailedWriteIsShownAndTheListStaysAsItWas) {
    ControlAcceso c = logica(carpeta_.filePath(QStringLiteral("no/existe/BASES.TXT")));
    c.TxtServidor = kServidor;
    c.TxtDbName = QStringLiteral("VENTAS");
    EXPECT_EQ(c.CmdRegistrar(), ResultadoRegistro::Error);
    ASSERT_EQ(operador_.mostrados().size(), 1u);
    EXPECT_TRUE(operador_.mostrados()[0].prompt.startsWith(
        QStringLiteral("SQL Server start failed.  \rSQL-DMO error:  ")));
    EXPECT_TRUE(c.lstBases.isEmpty());
}

TEST_F(Reglas, AFieldWithACommaIsRefusedBeforeAnythingIsTried) {
    ControlAcceso c = logica(carpeta_.filePath(QStringLiteral("BASES.TXT")));
    c.TxtServidor = QStringLiteral("srv,1433");
    c.TxtDbName = QStringLiteral("VENTAS");
    EXPECT_EQ(c.CmdRegistrar(), ResultadoRegistro::DatoInvalido);
    ASSERT_EQ(operador_.mostrados().size(), 1u);
    EXPECT_TRUE(operador_.mostrados()[0].prompt.contains(QStringLiteral("coma")));
    EXPECT_FALSE(c.registro().existe());
}

TEST_F(Reglas, EjecutarCmdRegDBWaitsForTheProgramAndReportsAFailedStart) {
    ControlAcceso c = logica(carpeta_.filePath(QStringLiteral("BASES.TXT")));
    QString error;
    EXPECT_TRUE(c.EjecutarCmdRegDB(QStringLiteral("programa \"con blancos\" x"), error));
    ASSERT_EQ(iniciador_.llamadas.size(), 1u);
    EXPECT_EQ(iniciador_.llamadas[0].orden.programa, QStringLiteral("programa"));
    EXPECT_EQ(iniciador_.llamadas[0].orden.argumentos,
              (QStringList{QStringLiteral("con blancos"), QStringLiteral("x")}));
    EXPECT_TRUE(iniciador_.llamadas[0].espera);

    ControlAcceso real(RegistroBases(carpeta_.filePath(QStringLiteral("BASES.TXT"))), db_,
                       acceso::iniciadorDelSistema());
    EXPECT_TRUE(real.EjecutarCmdRegDB(QStringLiteral("true"), error));
    EXPECT_EQ(error, QString());
    EXPECT_FALSE(real.EjecutarCmdRegDB(carpeta_.filePath(QStringLiteral("no-existe")), error));
    EXPECT_EQ(error, QStringLiteral("Error al ejecutar el comando"));
}

}  // namespace
