// A dropped link under AbrirRecordset: the silent re-open, the second loss
// reported, and the question when the server cannot be reached.
#include "ado/embedded/Embebido.h"
#include "db/DB_Dll.h"
#include "db/FinPrograma.h"
#include "tests/db/ServidorFamilia.h"
#include "ui/OperadorGuionado.h"

#include <gtest/gtest.h>
#include <QDir>

namespace {

struct ProgramaTerminado {
    int codigo;
};

// The server's folder, found as the engine finds it (without regard to case).
QString carpetaServidor() {
    const QDir raiz(ado::embedded::raizDatos());
    for (const QString& c : raiz.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (c.compare(prueba::kServidor, Qt::CaseInsensitive) == 0) {
            return raiz.filePath(c);
        }
    }
    return {};
}

// A scripted operator that can act when it is asked (the server comes back
// while the question is on the screen).
class OperadorConAccion : public ui::OperadorGuionado {
  public:
    std::function<void()> alPreguntar;
    int msgBox(const QString& prompt, int style, const QString& title) override {
        if (alPreguntar) {
            alPreguntar();
        }
        return ui::OperadorGuionado::msgBox(prompt, style, title);
    }
};

class ConexionPerdida : public ::testing::Test {
  protected:
    void SetUp() override {
        prueba::prepararServidor();
        operador.aceptarAvisos(true);
        db::DB_Dll& base = db::principal();
        prueba::abrirComoAdministrador(base);
        ASSERT_TRUE(base.gOpenFlag);
        db::instalarTerminador([](int codigo) { throw ProgramaTerminado{codigo}; });
    }
    void TearDown() override {
        db::instalarTerminador({});
        db::principal().trasReconectar = nullptr;
        if (!escondida.isEmpty()) {
            QDir().rename(escondida, original);
        }
    }
    // The database cannot be reached (the provider's generic failure, as for a
    // server that is down) until devolverServidor().
    void esconderServidor() {
        ado::embedded::cortarConexiones(prueba::kServidor);
        original = QDir(carpetaServidor()).filePath(prueba::kBase + QStringLiteral(".sqlite"));
        escondida = original + QStringLiteral(".fuera");
        ASSERT_TRUE(QDir().rename(original, escondida));
    }
    void devolverServidor() {
        QDir().rename(escondida, original);
        escondida.clear();
    }
    OperadorConAccion operador;
    ui::OperadorEnUso enUso{operador};
    QString original, escondida;
};

TEST_F(ConexionPerdida, SeReabreEnSilencio) {
    db::DB_Dll& base = db::principal();
    ado::embedded::cortarConexiones(prueba::kServidor);
    ado::Recordset rs;
    base.AbrirRecordset(QStringLiteral("SELECT * FROM Clientes"), rs);
    EXPECT_EQ(rs.State(), ado::adStateOpen);
    EXPECT_EQ(rs.RecordCount(), 2);
    EXPECT_TRUE(base.gOpenFlag);
    EXPECT_EQ(base.gCnn->CommandTimeout, 5);  // left so by the re-open
    EXPECT_TRUE(operador.mostrados().empty());
}

TEST_F(ConexionPerdida, UnaSegundaPerdidaSeInforma) {
    db::DB_Dll& base = db::principal();
    int reaperturas = 0;
    base.trasReconectar = [&] {
        ++reaperturas;
        ado::embedded::cortarConexiones(prueba::kServidor);
    };
    ado::embedded::cortarConexiones(prueba::kServidor);
    operador.responder(ui::kAbort);
    ado::Recordset rs;
    base.AbrirRecordset(QStringLiteral("SELECT * FROM Clientes"), rs);
    EXPECT_EQ(rs.State(), ado::adStateClosed);
    EXPECT_EQ(reaperturas, 2);
    ASSERT_EQ(operador.mostrados().size(), 1u);
    EXPECT_TRUE(operador.mostrados()[0].title.contains(QStringLiteral("AbrirRecordset")));
}

TEST_F(ConexionPerdida, PreguntaSiReintentarYSigue) {
    db::DB_Dll& base = db::principal();
    esconderServidor();
    operador.alPreguntar = [this] { devolverServidor(); };
    operador.responder(ui::kYes);
    ado::Recordset rs;
    base.AbrirRecordset(QStringLiteral("SELECT * FROM Clientes"), rs);
    EXPECT_EQ(rs.State(), ado::adStateOpen);
    ASSERT_EQ(operador.mostrados().size(), 1u);
    const auto& m = operador.mostrados()[0];
    EXPECT_EQ(m.title, QStringLiteral("AVISO AL OPERADOR"));
    EXPECT_EQ(m.style, ui::mb::kYesNo + ui::mb::kCritical);
    EXPECT_TRUE(
        m.prompt.contains(QStringLiteral("Se perdio la conexion con la base de datos BASE")));
}

TEST_F(ConexionPerdida, NoTerminaElPrograma) {
    esconderServidor();
    operador.responder(ui::kNo);
    ado::Recordset rs;
    try {
        db::principal().AbrirRecordset(QStringLiteral("SELECT * FROM Clientes"), rs);
        FAIL() << "se esperaba el fin del programa";
    } catch (const ProgramaTerminado& fin) {
        EXPECT_NE(fin.codigo, 0);
    }
    EXPECT_EQ(operador.mostrados().size(), 1u);
}

}  // namespace
