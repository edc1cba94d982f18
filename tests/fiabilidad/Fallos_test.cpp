// Engine faults walked through the operations that change the database: a
// statement that fails, a disk that fills up, a connection that drops, at every
// point of the transactional batch, the runner stopping at its first error and
// the configuration writer. After each, the data is as before or as after,
// never between, and the operator was told.
#include "app/Configuracion.h"
#include "app/Inicio.h"
#include "app/LoteTransaccional.h"
#include "db/FinPrograma.h"
#include "scripts/Ejecutar.h"
#include "tests/db/ServidorFamilia.h"
#include "tests/fiabilidad/Fallos.h"
#include "tests/support/TestEnv.h"
#include "ui/OperadorGuionado.h"

#include <QDir>
#include <QFile>

namespace {

using prueba::Tipo;

const Tipo kTipos[] = {Tipo::Sentencia, Tipo::DiscoLleno, Tipo::Corte};

struct ProgramaTerminado {};

class Fallos : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ado::embedded::fallos::instalarCapaArchivos(); }

    void SetUp() override {
        prueba::prepararServidor();
        operador.aceptarAvisos(true);
        operador.respuestaPorDefecto(ui::kCancel);
        // A lost connection the operator does not re-open ends the program: here, the step.
        db::instalarTerminador([](int) { throw ProgramaTerminado{}; });
    }

    void TearDown() override {
        db::instalarTerminador({});
        prueba::reiniciarEstado();
    }

    // The main connection open again, as a restarted program has it.
    void conectar() {
        prueba::reiniciarEstado();
        ASSERT_TRUE(app::AbrirConexionDesdeTexto(prueba::lanzamiento()));
    }

    static QString clientes() {
        ado::Connection cn;
        cn.Open(prueba::cadena(prueba::kBase));
        auto rs = cn.Execute(QStringLiteral("SELECT Codigo, Nombre, Saldo FROM Clientes ORDER BY Codigo"));
        QStringList filas;
        while (rs->State() == ado::adStateOpen && !rs->EOF_()) {
            filas << QStringLiteral("%1|%2|%3")
                         .arg(rs->fields().Item(0).Value().toString(),
                              rs->fields().Item(1).Value().toString(),
                              rs->fields().Item(2).Value().toString());
            rs->MoveNext();
        }
        cn.Close();
        return filas.join('\n');
    }

    std::size_t avisos() const { return operador.mostrados().size(); }

    ui::OperadorGuionado operador;
    ui::OperadorEnUso enUso{operador};
};

}  // namespace

TEST_F(Fallos, TheTransactionalBatchIsWholeOrNothing) {
    const QStringList sentencias{
        QStringLiteral("INSERT INTO Clientes (Codigo, Nombre, Saldo) VALUES ('C10', 'Diez', 1)"),
        QStringLiteral("UPDATE Clientes SET Saldo = Saldo + 5 WHERE Codigo = 'C1'"),
        QStringLiteral("INSERT INTO Clientes (Codigo, Nombre, Saldo) VALUES ('C11', 'Once', 2)")};
    bool hayError = false;
    std::size_t avisosAntes = 0;
    const auto preparar = [&] {
        conectar();
        prueba::ejecutar(prueba::kBase, {"DELETE FROM Clientes WHERE Codigo IN ('C10', 'C11')",
                                         "UPDATE Clientes SET Saldo = 10.5 WHERE Codigo = 'C1'"});
        hayError = false;
        avisosAntes = avisos();
    };
    const auto correr = [&] {
        long nativo = 0;
        QString script, texto;
        try {
            app::GActualizarDatoScript(sentencias, hayError, nativo, false, false, script, texto,
                                       true);
        } catch (const ProgramaTerminado&) {
            hayError = true;
        }
    };
    preparar();
    const QString antes = clientes();
    correr();
    ASSERT_FALSE(hayError);
    const QString despues = clientes();
    ASSERT_NE(despues, antes);
    for (const Tipo tipo : kTipos) {
        prueba::recorrer(
            tipo, preparar, correr,
            [&](bool disparado, int punto) {
                const QString ahora = clientes();
                if (!disparado) {
                    EXPECT_EQ(ahora, despues);
                    return;
                }
                EXPECT_TRUE(hayError);
                EXPECT_GT(avisos(), avisosAntes) << "the operator was not told";
                // The batch's own BEGIN TRANSACTION failing leaves its statements
                // to run one by one, as SQL Server runs them: told, not undone.
                if (tipo != Tipo::Sentencia || punto != 1) {
                    EXPECT_EQ(ahora, antes);
                }
            });
    }
}

// A script run to stop at its first error, its work inside one transaction: a
// fault anywhere stops it, rolls back what it did and logs why.
TEST_F(Fallos, TheRunnerStoppingAtItsFirstErrorLeavesNothingHalfDone) {
    const QString guion = QDir(testenv::temp()).filePath(QStringLiteral("transaccion.sql"));
    QFile f(guion);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("BEGIN TRANSACTION\r\nGO\r\n"
            "INSERT INTO Clientes (Codigo, Nombre, Saldo) VALUES ('C20', 'Veinte', 20)\r\nGO\r\n"
            "UPDATE Clientes SET Saldo = 99 WHERE Codigo = 'C2'\r\nGO\r\n"
            "COMMIT TRANSACTION\r\nGO\r\n");
    f.close();
    scripts::ResultadoEjecutar r;
    const auto preparar = [&] {
        conectar();
        prueba::ejecutar(prueba::kBase, {"DELETE FROM Clientes WHERE Codigo = 'C20'",
                                         "UPDATE Clientes SET Saldo = 3 WHERE Codigo = 'C2'"});
    };
    const auto correr = [&] {
        scripts::OpcionesEjecutar opciones;
        opciones.detenerEnError = true;
        opciones.abrirDocumento = [](const QString&) {};
        bool permitir = false;
        try {
            r = scripts::Ejecutar(guion, nullptr, QString(), permitir, false, opciones);
        } catch (const ProgramaTerminado&) {
            r = {};
            r.detenido = true;
            r.descripcionError = QStringLiteral("programa terminado");
        }
    };
    preparar();
    const QString antes = clientes();
    correr();
    ASSERT_FALSE(r.detenido) << r.descripcionError.toStdString();
    const QString despues = clientes();
    ASSERT_NE(despues, antes);
    for (const Tipo tipo : kTipos) {
        prueba::recorrer(tipo, preparar, correr, [&](bool disparado, int) {
            const QString ahora = clientes();
            // Stopped, said why and undone; or, when the fault hit only what
            // the run itself sends besides the script (SET NOCOUNT), done whole.
            if (r.detenido) {
                EXPECT_TRUE(disparado);
                EXPECT_EQ(ahora, antes);
                EXPECT_FALSE(r.descripcionError.isEmpty());
            } else {
                EXPECT_EQ(ahora, despues);
            }
        });
    }
}

// The configuration writer says whether it saved: a key it reports saved holds
// the new value, one it does not holds the old one.
TEST_F(Fallos, TheConfigurationWriterSaysWhetherItSaved) {
    bool guardado = false;
    int vuelta = 0;
    QString nuevo;
    const auto leer = [] {
        return prueba::valor(app::kBaseEstadisticas,
                             "SELECT Valor FROM TA_CONFIGURACION WHERE Clave = 'FALLOS'")
            .toString();
    };
    const auto preparar = [&] {
        conectar();
        app::AbrirEstadisticas();
        ASSERT_TRUE(db::estadisticas().gOpenFlag);
        ASSERT_TRUE(app::GrabaCfgQX(QStringLiteral("Fallos"), QStringLiteral("viejo"), QString(),
                                    false, QStringLiteral("G"), true));
        nuevo = QStringLiteral("nuevo%1").arg(++vuelta);
    };
    const auto correr = [&] {
        try {
            guardado = app::GrabaCfgQX(QStringLiteral("Fallos"), nuevo, QString(), false,
                                       QStringLiteral("G"), true);
        } catch (const ProgramaTerminado&) {
            guardado = false;
        }
    };
    for (const Tipo tipo : kTipos) {
        // A dropped link may be re-opened and the key saved after all: what
        // counts is that the answer matches the table.
        prueba::recorrer(tipo, preparar, correr, [&](bool, int) {
            EXPECT_EQ(leer(), guardado ? nuevo : QStringLiteral("viejo"));
        });
    }
}
