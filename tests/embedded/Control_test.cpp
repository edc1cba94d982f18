// Control of flow and error handling in a batch: WHILE, TRY...CATCH, THROW,
// @@ERROR and XACT_STATE(), with SQL Server's outcomes.
#include "Fixture.h"

namespace prueba {
namespace {

class Control : public ServidorLocal {
  protected:
    void SetUp() override {
        ServidorLocal::SetUp();
        ok(QStringLiteral("CREATE TABLE K (c int NOT NULL CONSTRAINT PK_K PRIMARY KEY)"));
        ok(QStringLiteral("INSERT INTO K VALUES (1)"));
    }

    // Every row of the batch's result sets, in order, as text.
    QStringList salida(const QString& sql) {
        QStringList out;
        for (const ado::ParteLote& p : ok(sql).partes) {
            if (p.tipo == ado::ParteLote::Tipo::Filas) {
                for (const auto& fila : p.filas->rows) {
                    QStringList celdas;
                    for (const QVariant& v : fila) {
                        celdas << (v.isNull() ? QStringLiteral("NULL") : v.toString());
                    }
                    out << celdas.join(QLatin1Char('|'));
                }
            }
        }
        return out;
    }
};

TEST_F(Control, MientrasConBreakYContinue) {
    EXPECT_EQ(salida(QStringLiteral(
                  "DECLARE @i int = 0, @s int = 0\n"
                  "WHILE 1 = 1 BEGIN\n"
                  "  SET @i = @i + 1\n"
                  "  IF @i % 2 = 0 CONTINUE\n"
                  "  IF @i > 7 BREAK\n"
                  "  SET @s = @s + @i\n"
                  "END\n"
                  "SELECT @s, @i")),
              QStringList{QStringLiteral("16|9")});
    // BREAK leaves only the innermost loop.
    EXPECT_EQ(salida(QStringLiteral("DECLARE @a int = 0, @n int = 0\n"
                                    "WHILE @a < 3 BEGIN SET @a = @a + 1\n"
                                    "  DECLARE @b int = 0\n"
                                    "  WHILE 1 = 1 BEGIN SET @b = @b + 1 SET @n = @n + 1 "
                                    "IF @b = 2 BREAK END\n"
                                    "END SELECT @n")),
              QStringList{QStringLiteral("6")});
    // A DECLARE inside the loop does not reset the variable on each pass.
    EXPECT_EQ(salida(QStringLiteral("DECLARE @i int = 0 WHILE @i < 3 BEGIN SET @i = @i + 1 "
                                    "DECLARE @suma int SET @suma = ISNULL(@suma, 0) + @i END "
                                    "SELECT @suma")),
              QStringList{QStringLiteral("6")});
}

TEST_F(Control, AsignacionCompuesta) {
    EXPECT_EQ(salida(QStringLiteral("DECLARE @i int = 0, @t nvarchar(20) = N'a', @m int = 7\n"
                                    "WHILE @i < 4 BEGIN SET @i += 1 SET @t += N'b' END\n"
                                    "SET @m *= @i - 1 SET @m -= 1 SET @m %= 8\n"
                                    "SELECT @i, @t, @m")),
              QStringList{QStringLiteral("4|abbbb|4")});
    EXPECT_EQ(falla(QStringLiteral("SET @nada += 1")).NativeError, 137);
}

TEST_F(Control, BucleQueRellenaUnaColumnaPorTramos) {
    ok(QStringLiteral("CREATE TABLE A (Id int NOT NULL PRIMARY KEY, Cant int NULL, Doble int NULL)"));
    ok(QStringLiteral("SET NOCOUNT ON DECLARE @i int = 1 WHILE @i <= 25 BEGIN "
                      "INSERT INTO A (Id, Cant) VALUES (@i, @i) SET @i = @i + 1 END"));
    const auto r = ok(QStringLiteral(
        "SET NOCOUNT OFF DECLARE @desde int = 0, @pasos int = 0\n"
        "WHILE EXISTS (SELECT 1 FROM A WHERE Doble IS NULL) BEGIN\n"
        "  UPDATE A SET Doble = Cant * 2 WHERE Id > @desde AND Id <= @desde + 10\n"
        "  SET @desde = @desde + 10 SET @pasos = @pasos + 1\n"
        "END\n"
        "SELECT @pasos, SUM(Doble) FROM A"));
    ASSERT_TRUE(r.filas);
    EXPECT_EQ(r.filas->rows.front()[0].toInt(), 3);
    EXPECT_EQ(r.filas->rows.front()[1].toInt(), 650);
    EXPECT_EQ(r.recordsAffected, 25);  // the three UPDATE counts
}

TEST_F(Control, ConstruccionesRechazadasAntesDeCorrer) {
    const struct {
        const char* sql;
        long nativo;
        const char* cita;  // a piece of the message
    } casos[] = {
        {"INSERT INTO K VALUES (5) BREAK", 135, "BREAK statement outside the scope of a WHILE"},
        {"INSERT INTO K VALUES (5) IF 1 = 1 CONTINUE", 136, "CONTINUE statement outside"},
        {"INSERT INTO K VALUES (5) THROW", 10704, "must be used inside a CATCH block"},
        {"INSERT INTO K VALUES (5) WAITFOR (RECEIVE * FROM cola)", 50000, "WAITFOR (RECEIVE"},
        {"INSERT INTO K VALUES (5) GOTO fin", 133, "the label 'fin' but"},
        {"BEGIN TRY INSERT INTO K VALUES (5) END TRY SELECT 1", 102, ""},
    };
    for (const auto& c : casos) {
        const ado::Error e = falla(QString::fromUtf8(c.sql));
        EXPECT_EQ(e.NativeError, c.nativo) << c.sql;
        EXPECT_TRUE(e.Description.contains(QString::fromUtf8(c.cita))) << c.sql;
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM K")).toInt(), 1);  // nothing ran
}

TEST_F(Control, CatchRecibeElErrorConSusDatos) {
    const struct {
        const char* cuerpo;  // the TRY block, its failing statement on line 3
        const char* esperado;
    } casos[] = {
        {"INSERT INTO K VALUES (1)",
         "2627|14|Violation of PRIMARY KEY constraint 'PK_K'. Cannot insert duplicate key in "
         "object 'dbo.K'.|3|NULL"},
        {"RAISERROR ('Regla %d rota', 15, 4, 7)", "50000|15|Regla 7 rota|3|NULL"},
        {"THROW 50010, N'Propio', 5", "50010|16|Propio|3|NULL"},
        {"SELECT 1 / 0", "8134|16|Divide by zero error encountered.|3|NULL"},
        {"EXEC sp_noexiste", "2812|16|Could not find stored procedure 'sp_noexiste'.|3|NULL"},
        // A name resolved in a called scope is caught there.
        {"EXEC ('SELECT * FROM NoExiste')", "208|16|Invalid object name 'NoExiste'.|1|NULL"},
    };
    for (const auto& c : casos) {
        const QString sql = QStringLiteral(
                                "BEGIN TRY\n"
                                "  PRINT 'antes'\n"
                                "  %1\n"
                                "  SELECT 'no llega'\n"
                                "END TRY\n"
                                "BEGIN CATCH\n"
                                "  SELECT ERROR_NUMBER(), ERROR_SEVERITY(), ERROR_MESSAGE(), "
                                "ERROR_LINE(), ERROR_PROCEDURE()\n"
                                "END CATCH\n"
                                "SELECT ERROR_NUMBER()")
                                .arg(QString::fromUtf8(c.cuerpo));
        EXPECT_EQ(salida(sql), (QStringList{QString::fromUtf8(c.esperado), QStringLiteral("NULL")}))
            << c.cuerpo;
    }
    EXPECT_EQ(salida(QStringLiteral("BEGIN TRY RAISERROR ('x', 16, 9) END TRY BEGIN CATCH "
                                    "SELECT ERROR_STATE(), @@ERROR END CATCH")),
              QStringList{QStringLiteral("9|50000")});
}

TEST_F(Control, LoQueCatchNoRecibe) {
    // Information (severity 10 and below) goes on; nothing is caught.
    const auto r = ok(QStringLiteral("BEGIN TRY RAISERROR ('aviso', 10, 1) SELECT 'sigue' END TRY "
                                     "BEGIN CATCH SELECT 'capturado' END CATCH"));
    ASSERT_TRUE(r.filas);
    EXPECT_EQ(r.filas->rows.front().front().toString(), QStringLiteral("sigue"));
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages.front().Description, QStringLiteral("aviso"));
    // A name that cannot be resolved in the TRY block's own scope ends the batch.
    const ado::Error e = falla(QStringLiteral(
        "BEGIN TRY SELECT * FROM NoExiste END TRY BEGIN CATCH SELECT 'capturado' END CATCH"));
    EXPECT_EQ(e.NativeError, 208);
}

TEST_F(Control, ThrowTerminaElLoteYRelanza) {
    try {
        cn->ejecutar(QStringLiteral("PRINT 'primero'\nTHROW 50001, 'Fallo propio', 2\n"
                                    "INSERT INTO K VALUES (9)"),
                     30);
        ADD_FAILURE() << "THROW did not fail the batch";
    } catch (const ado::FalloProveedor& f) {
        ASSERT_FALSE(f.records.empty());
        EXPECT_EQ(f.records.front().NativeError, 50001);
        EXPECT_EQ(f.records.front().Estado, 2);
        EXPECT_EQ(f.records.front().Linea, 2);
        bool print = false;
        for (const auto& p : f.partes) {
            print = print || p.mensaje.Description == QLatin1String("primero");
        }
        EXPECT_TRUE(print);  // the PRINT before the error is still delivered
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM K")).toInt(), 1);
    EXPECT_EQ(falla(QStringLiteral("THROW 49999, 'bajo', 1")).NativeError, 35100);
    // THROW alone re-throws the handled error, as it was, to the outer CATCH.
    EXPECT_EQ(salida(QStringLiteral(
                  "BEGIN TRY\n"
                  "  BEGIN TRY INSERT INTO K VALUES (1) END TRY\n"
                  "  BEGIN CATCH SELECT 'interior'; THROW; END CATCH\n"
                  "END TRY\n"
                  "BEGIN CATCH SELECT ERROR_NUMBER(), ERROR_LINE() END CATCH")),
              (QStringList{QStringLiteral("interior"), QStringLiteral("2627|2")}));
    const ado::Error e = falla(QStringLiteral(
        "BEGIN TRY INSERT INTO K VALUES (1) END TRY BEGIN CATCH THROW END CATCH"));
    EXPECT_EQ(e.NativeError, 2627);
}

TEST_F(Control, RollbackEnCatchYEstadoDeLaTransaccion) {
    EXPECT_EQ(salida(QStringLiteral(
                  "BEGIN TRY\n"
                  "  BEGIN TRAN\n"
                  "  INSERT INTO K VALUES (2)\n"
                  "  INSERT INTO K VALUES (1)\n"
                  "  COMMIT\n"
                  "END TRY\n"
                  "BEGIN CATCH\n"
                  "  SELECT XACT_STATE(), @@TRANCOUNT\n"
                  "  IF XACT_STATE() <> 0 ROLLBACK\n"
                  "  SELECT XACT_STATE(), @@TRANCOUNT\n"
                  "END CATCH")),
              (QStringList{QStringLiteral("1|1"), QStringLiteral("0|0")}));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM K")).toInt(), 1);
}

TEST_F(Control, XactAbortDejaLaTransaccionSoloParaRevertir) {
    const QString lote = QStringLiteral(
        "SET XACT_ABORT ON\n"
        "BEGIN TRY BEGIN TRAN INSERT INTO K VALUES (2) INSERT INTO K VALUES (1) END TRY\n"
        "BEGIN CATCH SELECT XACT_STATE() %1 END CATCH");
    EXPECT_EQ(salida(lote.arg(QStringLiteral("ROLLBACK"))), QStringList{QStringLiteral("-1")});
    EXPECT_EQ(cn->transCount(), 0);
    // Neither committed nor written to: the batch's end rolls it back (3998).
    EXPECT_EQ(falla(lote.arg(QStringLiteral("COMMIT"))).NativeError, 3930);
    EXPECT_EQ(falla(lote.arg(QStringLiteral("INSERT INTO K VALUES (3)"))).NativeError, 3930);
    EXPECT_EQ(falla(lote.arg(QString())).NativeError, 3998);
    EXPECT_EQ(cn->transCount(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM K")).toInt(), 1);
}

TEST_F(Control, ArrobaErrorTrasCadaSentencia) {
    // A statement's error ends that statement only, inside a block too; @@ERROR
    // holds its number until the next statement.
    try {
        cn->ejecutar(QStringLiteral(
                         "DECLARE @e1 int, @e2 int, @e3 int\n"
                         "BEGIN\n"
                         "  INSERT INTO K VALUES (1)\n"
                         "  SET @e1 = @@ERROR\n"
                         "  SET @e2 = @@ERROR\n"
                         "  INSERT INTO K VALUES (1)\n"
                         "  IF @@ERROR <> 0 SET @e3 = @@ERROR\n"
                         "END\n"
                         "INSERT INTO K SELECT @e1 * 10 + ISNULL(@e2, 7) UNION ALL SELECT @e3"),
                     30);
        ADD_FAILURE() << "the duplicate key did not fail";
    } catch (const ado::FalloProveedor& f) {
        EXPECT_EQ(f.records.front().NativeError, 2627);
    }
    EXPECT_EQ(filas(QStringLiteral("SELECT c FROM K ORDER BY c")),
              (std::vector<std::vector<QVariant>>{{0}, {1}, {26270}}));
}

TEST_F(Control, RaiserrorConSeterrorFijaArrobaError) {
    struct Caso {
        const char* lote;
        int error;
    };
    const Caso casos[] = {
        {"RAISERROR ('aviso', 10, 1) WITH SETERROR SELECT @@ERROR", 50000},
        {"RAISERROR ('aviso %d', 0, 1, 5) WITH NOWAIT, SETERROR SELECT @@ERROR", 50000},
        {"RAISERROR ('aviso', 10, 1) SELECT @@ERROR", 0},
        {"RAISERROR ('SETERROR', 10, 1) SELECT @@ERROR", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.lote);
        EXPECT_EQ(valor(QString::fromLatin1(c.lote)).toInt(), c.error);
    }
}

TEST_F(Control, UnBucleSinFinSeDetieneAlAgotarseElTiempo) {
    try {
        cn->ejecutar(QStringLiteral("DECLARE @i int = 0 WHILE 1 = 1 SET @i = @i + 1"), 1);
        ADD_FAILURE() << "the loop did not stop";
    } catch (const ado::FalloProveedor& f) {
        ASSERT_FALSE(f.records.empty());
        EXPECT_EQ(f.records.front().Description, QStringLiteral("Timeout expired"));
    }
}

}  // namespace
}  // namespace prueba
