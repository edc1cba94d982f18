// The family's programs started by the demo's operator, a login that is no
// administrator and may not read the confidential accounts: start-up, the
// statistics connection, the configuration store, the audit and every default
// lookup keep working.
#include "ado/Recordset.h"
#include "app/Auditoria.h"
#include "app/Configuracion.h"
#include "app/Globales.h"
#include "app/MascaraConsultas.h"
#include "lookup/Lib_ClsCons3.h"
#include "tests/lookup/DemoConTablas.h"
#include "ui/OperadorGuionado.h"

#include <gtest/gtest.h>

namespace lookup {
namespace {

QVariant valor(db::DB_Dll& base, const QString& sql) {
    auto rs = base.gCnn->Execute(sql);
    return rs && rs->State() == ado::adStateOpen && !rs->EOF_() ? (*rs)[0].Value() : QVariant();
}

// Start-up again from nothing open, as a new program run would.
void cerrarTodo() {
    for (db::DB_Dll* d : {&db::principal(), &db::estadisticas()}) {
        if (d->gCnn->State() == ado::adStateOpen) {
            d->gCnn->Close();
        }
        d->gOpenFlag = false;
        d->gEsAdmin = false;
    }
    app::reiniciarGlobales();
}

class ComoOperador : public ::testing::Test {
  protected:
    void SetUp() override {
        pruebas::crearDemoConTablas();
        op.aceptarAvisos(true);
        accesosAntes = valor(db::principal(), QStringLiteral("SELECT COUNT(*) FROM "
                                                             "Control_Acceso WHERE Usuario = "
                                                             "'OPERADOR'"))
                           .toInt();
        cerrarTodo();
        ASSERT_TRUE(app::InicioSistema(
            false, ado::textoLanzamiento(ado::demo::lanzamientoOperador(pruebas::kClaveOperador)),
            QString(), 3));
    }
    void TearDown() override {
        // The other cases of this program run as the administrator.
        cerrarTodo();
        ASSERT_TRUE(app::InicioSistema(
            false,
            ado::textoLanzamiento({ado::demo::kServidor, ado::demo::kBase,
                                   ado::demo::kAdministrador, QStringLiteral("Clave-Admin-1")}),
            QString(), 3));
    }
    ui::OperadorGuionado op;
    ui::OperadorEnUso enUso{op};
    int accesosAntes = 0;
};

TEST_F(ComoOperador, ArrancaConsultaConfiguraYQuedaAuditado) {
    db::DB_Dll& base = db::principal();
    EXPECT_FALSE(base.gEsAdmin);
    EXPECT_EQ(app::inicio().gUsuarioLogeado.toLower(), QStringLiteral("operador"));
    // The statistics login read its configuration table (the time-out) and writes it.
    EXPECT_TRUE(db::estadisticas().gOpenFlag);
    EXPECT_EQ(app::inicio().gTiempoSQL, 360);
    EXPECT_TRUE(app::GrabaCfgQX(QStringLiteral("PruebaOperador"), QStringLiteral("1"),
                                QStringLiteral("a"), false, QStringLiteral("Prueba"), true));
    QString aux;
    EXPECT_EQ(app::CfgQX(QStringLiteral("PruebaOperador"), aux).trimmed(), QStringLiteral("1"));
    // The main database's configuration reads as for anyone.
    EXPECT_FALSE(app::Cfg(QStringLiteral("TIMEOUT")).isNull());
    // Start-up wrote the operator's audit row.
    EXPECT_EQ(valor(base, QStringLiteral("SELECT COUNT(*) FROM Control_Acceso WHERE Usuario = "
                                         "'OPERADOR'"))
                  .toInt(),
              accesosAntes + 1);
    // Every default lookup runs for it, the accounts' through their view.
    Lib_ClsCons3 motor;
    for (const app::MascaraConsulta& m : app::MascarasPorDefecto()) {
        SCOPED_TRACE(m.fuente.toStdString());
        QString campo, where;
        const ConsultaArmada r = motor.ArmarConsultaSearch(m.fuente, campo, where);
        ASSERT_TRUE(r.rechazo.isEmpty() && !r.sinConfigurar);
        base.gCnn->errors().Clear();
        ado::Recordset rs;
        base.AbrirRecordset(r.sql, rs);
        ASSERT_EQ(rs.State(), ado::adStateOpen) << r.sql.toStdString();
        EXPECT_FALSE(rs.EOF_()) << r.sql.toStdString();
        base.CierraRecordset(rs);
    }
    EXPECT_TRUE(op.mostrados().empty()) << op.mostrados().front().prompt.toStdString();
}

}  // namespace
}  // namespace lookup
