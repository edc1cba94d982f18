// How much of the work each class of error ends, on the engine and in the known
// errors' table alike: the failing statement only, the batch, or the batch and
// the open transaction.
#include "Fixture.h"

#include "ado/ErroresConocidos.h"

namespace prueba {
namespace {

using ado::Alcance;

class AlcanceErrores : public ServidorLocal {
  protected:
    void SetUp() override {
        ServidorLocal::SetUp();
        ok(QStringLiteral(
            "CREATE TABLE T (Codigo nvarchar(5) NOT NULL CONSTRAINT PK_T PRIMARY KEY, "
            "Nombre nvarchar(10) NULL, Cant int NULL CHECK (Cant >= 0), Precio decimal(9,2) NULL)"));
        ok(QStringLiteral("CREATE UNIQUE INDEX IX_T_Nombre ON T (Nombre)"));
        ok(QStringLiteral("INSERT INTO T (Codigo, Nombre) VALUES ('A', 'uno')"));
        ok(QStringLiteral("CREATE TABLE Vetada (x int)"));
        ok(QStringLiteral("CREATE TRIGGER TR_Vetada ON Vetada FOR INSERT AS\n"
                          "ROLLBACK TRANSACTION"));
    }

    bool hay(const char* codigo) {
        return valor(QStringLiteral("SELECT COUNT(*) FROM T WHERE Codigo = '%1'")
                         .arg(QLatin1String(codigo)))
                   .toInt() == 1;
    }

    void cerrarTransaccion() { ok(QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION")); }
};

// What is left after the failing statement: whether the batch's next statement
// ran, and whether the open transaction (and the work done in it) is still there.
struct Despues {
    bool siguio;
    bool abierta;
};

// XACT_STATE() inside CATCH; kNoCapturado: a TRY block in the same scope does
// not catch the error, the batch ends and the transaction stays.
constexpr int kNoCapturado = 9;

struct Caso {
    const char* clase;
    const char* sentencia;
    long nativo;
    Alcance alcance;
    Despues sinXactAbort;
    int estadoEnCatch;
    Despues conXactAbort;
};

constexpr Despues kSigue{true, true};
constexpr Despues kTerminaLote{false, true};
constexpr Despues kRevierte{false, false};

// Each statement fails between two inserts of one open transaction.
const Caso kCasos[] = {
    {"clave primaria", "INSERT INTO T (Codigo) VALUES ('A')", 2627, Alcance::Sentencia, kSigue, 1,
     kRevierte},
    {"indice unico", "INSERT INTO T (Codigo, Nombre) VALUES ('B', 'uno')", 2601,
     Alcance::Sentencia, kSigue, 1, kRevierte},
    {"nulo", "INSERT INTO T (Codigo) VALUES (NULL)", 515, Alcance::Sentencia, kSigue, 1, kRevierte},
    {"check", "INSERT INTO T (Codigo, Cant) VALUES ('C', -1)", 547, Alcance::Sentencia, kSigue, 1,
     kRevierte},
    {"truncado", "INSERT INTO T (Codigo) VALUES ('DEMASIADO')", 8152, Alcance::Sentencia, kSigue,
     1, kRevierte},
    {"division por cero", "INSERT INTO T (Codigo, Cant) VALUES ('C', 1 / 0)", 8134,
     Alcance::Sentencia, kSigue, 1, kRevierte},
    {"desbordamiento", "INSERT INTO T (Codigo, Cant) VALUES ('C', 2147483647 + 1)", 8115,
     Alcance::Sentencia, kSigue, 1, kRevierte},
    {"raiserror", "RAISERROR('La regla no se cumple', 16, 1)", 50000, Alcance::Sentencia, kSigue,
     1, kSigue},
    {"conversion", "INSERT INTO T (Codigo, Cant) VALUES ('C', 'abc')", 245, Alcance::Transaccion,
     kRevierte, -1, kRevierte},
    {"conversion numerica", "INSERT INTO T (Codigo, Precio) VALUES ('C', 'x')", 8114,
     Alcance::Transaccion, kRevierte, -1, kRevierte},
    {"objeto inexistente", "SELECT * FROM NoExiste", 208, Alcance::Lote, kTerminaLote,
     kNoCapturado, kRevierte},
    {"disparador que revierte", "INSERT INTO Vetada VALUES (1)", 3609, Alcance::FinTransaccion,
     kRevierte, 0, kRevierte},
};

TEST_F(AlcanceErrores, CadaClaseTerminaLaSentenciaElLoteOLaTransaccion) {
    for (const bool xactAbort : {false, true}) {
        ok(QStringLiteral("SET XACT_ABORT %1").arg(xactAbort ? "ON" : "OFF"));
        for (const Caso& c : kCasos) {
            SCOPED_TRACE(std::string(c.clase) + (xactAbort ? " con XACT_ABORT" : ""));
            EXPECT_EQ(ado::alcanceDe(c.nativo), c.alcance);
            const ado::Error e = falla(QStringLiteral("BEGIN TRANSACTION\n"
                                                      "INSERT INTO T (Codigo) VALUES ('X')\n"
                                                      "%1\n"
                                                      "INSERT INTO T (Codigo) VALUES ('Y')")
                                           .arg(QLatin1String(c.sentencia)));
            EXPECT_EQ(e.NativeError, c.nativo) << e.Description.toStdString();
            const Despues esperado = xactAbort ? c.conXactAbort : c.sinXactAbort;
            EXPECT_EQ(hay("Y"), esperado.siguio);
            EXPECT_EQ(hay("X"), esperado.abierta);
            EXPECT_EQ(valor(QStringLiteral("SELECT @@TRANCOUNT")).toInt(), esperado.abierta ? 1 : 0);
            EXPECT_EQ(valor(QStringLiteral("SELECT XACT_STATE()")).toInt(), esperado.abierta ? 1 : 0);
            cerrarTransaccion();
            ok(QStringLiteral("DELETE FROM T WHERE Codigo <> 'A'"));
        }
    }
    ok(QStringLiteral("SET XACT_ABORT OFF"));
}

// Under CATCH the transaction is still there, committable after a statement
// error, doomed (-1) after one that rolls it back uncaught, gone after a
// trigger's rollback; an error raised while compiling is not caught in its
// own scope.
TEST_F(AlcanceErrores, EnCatchXactStateDiceSiLaTransaccionPuedeConfirmarse) {
    for (const Caso& c : kCasos) {
        SCOPED_TRACE(c.clase);
        const QString lote = QStringLiteral(
                                 "SET NOCOUNT ON\n"
                                 "BEGIN TRANSACTION\n"
                                 "INSERT INTO T (Codigo) VALUES ('X')\n"
                                 "BEGIN TRY\n%1\nEND TRY\n"
                                 "BEGIN CATCH\n"
                                 "SELECT XACT_STATE(), ERROR_NUMBER()\n"
                                 "IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION\n"
                                 "END CATCH")
                                 .arg(QLatin1String(c.sentencia));
        if (c.estadoEnCatch == kNoCapturado) {
            EXPECT_EQ(falla(lote).NativeError, c.nativo);
            EXPECT_EQ(valor(QStringLiteral("SELECT XACT_STATE()")).toInt(), 1);
        } else {
            const auto r = filas(lote);
            ASSERT_EQ(r.size(), 1u);
            EXPECT_EQ(r[0][0].toInt(), c.estadoEnCatch);
            EXPECT_EQ(r[0][1].toLongLong(), c.nativo);
        }
        cerrarTransaccion();
    }
}

// The engine sends each error with the severity and state of the table.
TEST_F(AlcanceErrores, ElMotorDaLaSeveridadYElEstadoDeLaTabla) {
    const struct {
        const char* sql;
        long nativo;
        int severidad;
        int estado;
    } casos[] = {
        {"ALTER TABLE T ADD CONSTRAINT PK_Otra PRIMARY KEY (Codigo)", 1779, 16, 0},
        {"INSERT INTO T (Codigo) VALUES ('A')", 2627, 14, 1},
        {"SELECT CAST('x' AS decimal(9,2))", 8114, 16, 5},
        {"SELECT 1 / 0", 8134, 16, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.sql);
        const ado::Error e = falla(QString::fromUtf8(c.sql));
        EXPECT_EQ(e.NativeError, c.nativo);
        EXPECT_EQ(e.Severidad, c.severidad);
        EXPECT_EQ(e.Estado, c.estado);
    }
}

// What the server sends with each error, from the one table.
TEST(ErroresConocidos, SeveridadEstadoYNumeroAdoDeLaTabla) {
    struct Fila {
        long nativo;
        int severidad;
        const char* sqlState;
        long numeroAdo;
    };
    const Fila filas[] = {
        {102, 15, "42000", ado::kErrorsInCommand},   {208, 16, "42S02", ado::kNoSuchTable},
        {2627, 14, "23000", ado::kIntegrityViolation}, {8152, 16, "22001", ado::kDataOverflow},
        {18456, 14, "28000", ado::kProviderFailure}, {99999, 16, "42000", ado::kErrorsInCommand},
    };
    for (const Fila& f : filas) {
        SCOPED_TRACE(f.nativo);
        EXPECT_EQ(ado::severidadDe(f.nativo), f.severidad);
        EXPECT_EQ(ado::sqlStateDe(f.nativo), QLatin1String(f.sqlState));
        EXPECT_EQ(ado::numeroAdoDe(f.nativo), f.numeroAdo);
    }
    EXPECT_EQ(ado::errorConocido(99999), nullptr);
    EXPECT_EQ(ado::alcanceDe(99999), Alcance::Lote);
}

}  // namespace
}  // namespace prueba
