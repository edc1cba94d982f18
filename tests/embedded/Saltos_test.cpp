// GOTO and labels in batches and modules, and WAITFOR, with SQL Server's
// outcomes and errors.
#include "Fixture.h"
#include "tests/support/TestEnv.h"

#include <QElapsedTimer>
#include <QTime>
#include <thread>

namespace prueba {
namespace {

class Saltos : public ServidorLocal {
  protected:
    // Milliseconds the batch took; it must succeed.
    qint64 duracion(const QString& sql) {
        QElapsedTimer reloj;
        reloj.start();
        ok(sql);
        return reloj.elapsed();
    }
};

TEST_F(Saltos, GotoSaltaComoEnElServidor) {
    const casos::Valor tabla[] = {
        {"GOTO fin SELECT 'saltada' fin: SELECT 'fin'", "fin"},
        // A label is matched without regard to case.
        {"GOTO FIN SELECT 1 fin: SELECT 2", "2"},
        // Backwards: a loop.
        {"DECLARE @i int = 0 otra: SET @i = @i + 1 IF @i < 5 GOTO otra SELECT @i", "5"},
        // Out of blocks and loops.
        {"DECLARE @i int = 0 WHILE 1 = 1 BEGIN SET @i = @i + 1 IF @i = 3 BEGIN GOTO fuera END "
         "END SELECT 'no' fuera: SELECT @i",
         "3"},
        // Into a loop's body: the rest of the body runs, then the loop tests again.
        {"DECLARE @i int = 0, @s varchar(20) = '' GOTO dentro WHILE @i < 3 BEGIN "
         "SET @s = @s + 'a' dentro: SET @i = @i + 1 SET @s = @s + 'b' END SELECT @s",
         "babab"},
        // Into an IF's branch: the branch goes on, the ELSE does not run.
        {"GOTO dentro IF 1 = 0 BEGIN SELECT 'no' dentro: SELECT 'si' END ELSE SELECT 'otra' "
         "SELECT 'fin'",
         "si;fin"},
        // Out of TRY; and within one, which stays in force.
        {"BEGIN TRY GOTO fuera SELECT 'no' END TRY BEGIN CATCH SELECT 'catch' END CATCH "
         "fuera: SELECT 'fuera'",
         "fuera"},
        {"BEGIN TRY DECLARE @n int = 0 otra: SET @n += 1 IF @n < 3 GOTO otra SELECT @n "
         "SELECT 1 / 0 END TRY BEGIN CATCH SELECT ERROR_NUMBER() END CATCH",
         "3;8134"},
        // Out of CATCH: the error it handled is over.
        {"BEGIN TRY SELECT 1 / 0 END TRY BEGIN CATCH GOTO fuera END CATCH fuera: "
         "SELECT ISNULL(ERROR_NUMBER(), 0)",
         "0"},
    };
    for (const casos::Valor& c : tabla) {
        EXPECT_EQ(textoResultados(QString::fromUtf8(c.sql)), QString::fromUtf8(c.esperado)) << c.sql;
    }
}

TEST_F(Saltos, UnTryDejadoConGotoYaNoAtrapa) {
    const ado::Error e =
        falla(QStringLiteral("BEGIN TRY GOTO fuera END TRY BEGIN CATCH SELECT 'atrapado' "
                             "END CATCH fuera: RAISERROR ('sin atrapar', 16, 1)"));
    EXPECT_EQ(e.NativeError, 50000);
    EXPECT_EQ(e.Description, QStringLiteral("sin atrapar"));
}

TEST_F(Saltos, GotoEnProcedimientoFuncionYDisparador) {
    ok(
        QStringLiteral("CREATE PROCEDURE salta @x int AS BEGIN IF @x > 0 GOTO positivo "
                       "SELECT 'no positivo' RETURN positivo: SELECT 'positivo' END"));
    EXPECT_EQ(textoResultados(QStringLiteral("EXEC salta 1 EXEC salta 0")),
              QStringLiteral("positivo;no positivo"));
    ok(
        QStringLiteral("CREATE FUNCTION dbo.signo (@x int) RETURNS int AS BEGIN "
                       "IF @x < 0 GOTO negativo RETURN 1 negativo: RETURN -1 END"));
    EXPECT_EQ(textoResultados(QStringLiteral("SELECT dbo.signo(5), dbo.signo(-5)")), QStringLiteral("1|-1"));
    ok(QStringLiteral("CREATE TABLE T (c int)"));
    ok(
        QStringLiteral("CREATE TRIGGER positivos ON T AFTER INSERT AS BEGIN "
                       "IF NOT EXISTS (SELECT * FROM inserted WHERE c < 0) GOTO fin "
                       "UPDATE T SET c = -c WHERE c < 0 fin: END"));
    ok(QStringLiteral("INSERT INTO T VALUES (-3), (4)"));
    ok(QStringLiteral("INSERT INTO T VALUES (5)"));
    EXPECT_EQ(textoResultados(QStringLiteral("SELECT c FROM T ORDER BY c")), QStringLiteral("3;4;5"));
}

TEST_F(Saltos, ErroresDeGotoAntesDeCorrer) {
    comprobarErrores({
        {"SELECT 1 GOTO nada", 133,
         "A GOTO statement references the label 'nada' but the label has not been declared."},
        {"a: SELECT 1 a: SELECT 2", 132, "The label 'a' has already been declared."},
        {"GOTO dentro BEGIN TRY dentro: SELECT 1 END TRY BEGIN CATCH END CATCH", 1026,
         "GOTO cannot be used to jump into a TRY or CATCH scope."},
        {"BEGIN TRY GOTO c END TRY BEGIN CATCH c: SELECT 1 END CATCH", 1026, ""},
        {"BEGIN TRY SELECT 1 END TRY BEGIN CATCH GOTO t END CATCH "
         "BEGIN TRY t: SELECT 1 END TRY BEGIN CATCH END CATCH",
         1026, ""},
        // A procedure whose body jumps nowhere is not created.
        {"CREATE PROCEDURE mal AS GOTO nada", 133, ""},
        {"EXEC mal", 2812, ""},
        {"GOTO", 102, ""},
    });
}

TEST_F(Saltos, WaitforEspera) {
    EXPECT_GE(duracion(QStringLiteral("WAITFOR DELAY '00:00:00.300'")), 300);
    EXPECT_GE(duracion(QStringLiteral("DECLARE @d varchar(12) = '00:00:00.2' WAITFOR DELAY @d")),
              200);
    const QTime ahora = QTime::currentTime();
    const QTime hora = ahora.addMSecs(1500);
    if (hora > ahora) {  // not across midnight
        EXPECT_GE(duracion(QStringLiteral("WAITFOR TIME '%1'")
                               .arg(hora.toString(QStringLiteral("HH:mm:ss.zzz")))),
                  1000);
    }
}

TEST_F(Saltos, UnaEsperaLargaTerminaConElTiempoDelComando) {
    QElapsedTimer reloj;
    reloj.start();
    try {
        cn->ejecutar(QStringLiteral("WAITFOR DELAY '00:02:00'"), 1);
        ADD_FAILURE() << "the wait did not stop";
    } catch (const ado::FalloProveedor& f) {
        ASSERT_FALSE(f.records.empty());
        EXPECT_EQ(f.records.front().Description, QStringLiteral("Timeout expired"));
    }
    EXPECT_LT(reloj.elapsed(), 30000);
    // The connection goes on.
    EXPECT_EQ(textoResultados(QStringLiteral("SELECT 1")), QStringLiteral("1"));
}

TEST_F(Saltos, UnaEsperaTerminaAlCancelarla) {
    if (testenv::porTds()) {
        GTEST_SKIP() << "the cancel is the engine's own call; over TDS the time-out's attention "
                        "takes that path";
    }
    bool fallo = false;
    QElapsedTimer reloj;
    reloj.start();
    std::thread cliente([&] {
        try {
            cn->ejecutar(QStringLiteral("WAITFOR DELAY '00:02:00'"), 0);
        } catch (const ado::FalloProveedor&) {
            fallo = true;
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ado::embedded::interrumpir(*cn);
    cliente.join();
    EXPECT_TRUE(fallo);
    EXPECT_LT(reloj.elapsed(), 30000);
}

TEST_F(Saltos, ErroresDeWaitfor) {
    comprobarErrores({
        {"WAITFOR DELAY 'abc'", 148,
         "Incorrect time syntax in time string 'abc' used with WAITFOR."},
        {"WAITFOR DELAY '25:00'", 148, ""},
        {"WAITFOR DELAY", 102, ""},
        {"WAITFOR (RECEIVE * FROM cola)", 50000,
         "'WAITFOR (RECEIVE ...)' is not supported by the embedded engine."},
        {"WAITFOR (GET CONVERSATION GROUP @g FROM cola)", 50000,
         "'WAITFOR (GET CONVERSATION GROUP ...)' is not supported"},
    });
}

}  // namespace
}  // namespace prueba
