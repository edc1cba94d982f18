// The access class over ODBC + FreeTDS + the endpoint: an endpoint that stops
// under a running statement takes AbrirRecordset through the lost-connection
// dialog, and one that comes back before the next statement is re-opened in
// silence.
#include "ado/Recordset.h"
#include "db/DB_Dll.h"
#include "tests/tds/Endpoint.h"
#include "ui/OperadorGuionado.h"

#include <functional>
#include <thread>

namespace {

// Answers as scripted, first doing what the test needs while the question is
// on screen (starting the endpoint again).
class OperadorConAccion : public ui::OperadorGuionado {
  public:
    std::function<void()> alPreguntar;
    int msgBox(const QString& prompt, int style, const QString& title) override {
        if (alPreguntar) {
            alPreguntar();
        }
        return OperadorGuionado::msgBox(prompt, style, title);
    }
};

class PerdidaConexion : public prueba::EndpointOdbc {
  protected:
    void SetUp() override {
        EndpointOdbc::SetUp();
        dll.gServidor = QStringLiteral("127.0.0.1,%1").arg(puerto);
        dll.gDBName = QStringLiteral("Gestion");
        dll.gUsuario = QStringLiteral("admin");
        dll.gUserPassWord = QStringLiteral("clave");
        dll.OpenServerADODB(false, ado::adUseClient, QString(), false, false);
        ASSERT_TRUE(dll.gOpenFlag);
        dll.gCnn->Execute(QStringLiteral("CREATE TABLE T (id int)"));
        QStringList filas;
        for (int i = 1; i <= 200; ++i) {
            filas << QStringLiteral("(%1)").arg(i);
        }
        dll.gCnn->Execute(QStringLiteral("INSERT INTO T VALUES ") + filas.join(QLatin1Char(',')));
    }

    void reiniciar() {
        const int p = puerto;
        endpoint.reset();
        arrancar(p);
    }

    db::DB_Dll dll;
};

TEST_F(PerdidaConexion, ReaperturaSilenciosaCuandoElServidorVuelve) {
    ui::OperadorGuionado operador;  // any question fails the test
    ui::OperadorEnUso enUso(operador);
    reiniciar();
    ado::Recordset rs;
    dll.AbrirRecordset(QStringLiteral("SELECT COUNT(*) AS n FROM T"), rs);
    ASSERT_EQ(rs.State(), ado::adStateOpen);
    EXPECT_EQ(rs[QStringLiteral("n")].Value().toInt(), 200);
    EXPECT_TRUE(dll.gOpenFlag);
    EXPECT_TRUE(operador.mostrados().empty());
}

TEST_F(PerdidaConexion, ServidorParadoBajoUnaSentenciaPasaPorElDialogo) {
    OperadorConAccion operador;
    ui::OperadorEnUso enUso(operador);
    std::thread parador([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        endpoint->parar();
    });
    operador.alPreguntar = [&] {
        if (parador.joinable()) {
            parador.join();
        }
        reiniciar();
        // The statement runs again after the re-open: on fewer rows, so it ends.
        ado::embedded::abrir(servidor, QStringLiteral("Gestion"), QStringLiteral("admin"),
                             QStringLiteral("clave"))
            ->ejecutar(QStringLiteral("DELETE FROM T WHERE id > 10"), 30);
    };
    operador.responder(ui::kYes);
    ado::Recordset rs;
    // 1.6 billion combinations: still running when the endpoint stops.
    dll.AbrirRecordset(QStringLiteral("SELECT COUNT(*) AS n FROM T a, T b, T c, T d"), rs);
    if (parador.joinable()) {
        parador.join();
    }
    ASSERT_EQ(rs.State(), ado::adStateOpen);
    EXPECT_EQ(rs[QStringLiteral("n")].Value().toLongLong(), 10000);
    ASSERT_EQ(operador.mostrados().size(), 1u);
    EXPECT_TRUE(operador.mostrados().front().prompt.contains(
        QStringLiteral("Se perdio la conexion con la base de datos")));
}

}  // namespace
