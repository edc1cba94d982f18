// The designer needs a login that may change the schema, and tells any other
// login so before anything runs.
#include "ConDemo.h"

namespace prueba {
namespace {

class DisenadorSinPermiso : public ConDemo {
  protected:
    void SetUp() override {
        operador.aceptarAvisos(true);
        app::reiniciarGlobales();
        ASSERT_TRUE(app::AbrirConexionPrincipal(
            ado::textoLanzamiento(ado::demo::lanzamientoOperador(kClaveOperador)), QString(),
            ado::adUseClient));
        d = std::make_unique<designer::Disenador>(db::principal(), barra);
        d->cerrar = [this] { cerrada = true; };
    }
    bool cerrada = false;
};

TEST_F(DisenadorSinPermiso, LoDiceAlAbrirYNoGrabaNiQuita) {
    d->Cargar();
    EXPECT_TRUE(cerrada);
    ASSERT_EQ(operador.mostrados().size(), 1u);
    const QString aviso = operador.mostrados().back().prompt;
    EXPECT_TRUE(aviso.contains(QStringLiteral("\"operador\""))) << aviso.toStdString();
    EXPECT_TRUE(aviso.contains(QStringLiteral("db_ddladmin"))) << aviso.toStdString();
    // Driven without the window (as quillon campo is), saving and removing stop first.
    const QString antes = uno("SELECT COUNT(*) FROM sys.columns WHERE object_id = "
                              "OBJECT_ID('MA_CHOFERES')");
    d->CargarTiposCampo();
    EXPECT_FALSE(agregar(QStringLiteral("MA_CHOFERES"), QStringLiteral("Apodo"),
                         QStringLiteral("nvarchar"), QStringLiteral("20")));
    EXPECT_EQ(operador.mostrados().back().prompt, aviso);
    d->seleccionarCampo(0);
    EXPECT_FALSE(d->BorrarCampo());
    EXPECT_EQ(operador.mostrados().back().prompt, aviso);
    EXPECT_EQ(uno("SELECT COUNT(*) FROM sys.columns WHERE object_id = OBJECT_ID('MA_CHOFERES')"),
              antes);
}

}  // namespace
}  // namespace prueba
