// Through the ADO connection (and, as tds.*, through ODBC and the TDS
// endpoint): the procedural layer's outcomes a client sees and a restricted
// login's column permissions.
#include "BasePorPrueba.h"

#include <QThread>

namespace pruebas {
namespace {

class ProcedimientosYPermisos : public ConBase {};

TEST_F(ProcedimientosYPermisos, TriggersCascadasCursoresYTablasVariables) {
    ejecutar(QStringLiteral("CREATE TABLE P (Id int PRIMARY KEY)"));
    ejecutar(QStringLiteral("CREATE TABLE H (Id int PRIMARY KEY, P int NULL REFERENCES P (Id) "
                            "ON DELETE CASCADE)"));
    ejecutar(QStringLiteral("CREATE TABLE Log (Texto nvarchar(20))"));
    ejecutar(QStringLiteral("CREATE TRIGGER trh ON H AFTER DELETE AS "
                            "INSERT Log SELECT 'h' + CAST(Id AS varchar(5)) FROM deleted"));
    ejecutar(QStringLiteral("INSERT P VALUES (1), (2) INSERT H VALUES (10, 1), (11, 1), (20, 2)"));
    // The cascade fires H's trigger; the caller's @@ROWCOUNT is the DELETE's own.
    EXPECT_EQ(valor(QStringLiteral("SET NOCOUNT ON DELETE FROM P WHERE Id = 1 "
                                   "SELECT CAST(@@ROWCOUNT AS varchar(5)) + ':' + "
                                   "(SELECT STRING_AGG(Texto, ',') WITHIN GROUP (ORDER BY Texto) "
                                   "FROM Log)"))
                  .toString(),
              QStringLiteral("1:h10,h11"));
    // A cursor variable walks the rows; a table variable keeps its rows across a
    // rollback to a save point.
    EXPECT_EQ(valor(QStringLiteral(
                  "SET NOCOUNT ON DECLARE @c CURSOR, @id int, @t TABLE (Id int)\n"
                  "BEGIN TRAN SAVE TRAN s\n"
                  "SET @c = CURSOR LOCAL FOR SELECT Id FROM H OPEN @c FETCH NEXT FROM @c INTO @id\n"
                  "WHILE @@FETCH_STATUS = 0 BEGIN INSERT @t VALUES (@id) "
                  "FETCH NEXT FROM @c INTO @id END\n"
                  "DELETE FROM H ROLLBACK TRAN s COMMIT\n"
                  "SELECT CAST((SELECT COUNT(*) FROM @t) AS varchar(5)) + '/' + "
                  "CAST((SELECT COUNT(*) FROM H) AS varchar(5))"))
                  .toString(),
              QStringLiteral("1/1"));
}

TEST_F(ProcedimientosYPermisos, UnaTablaTemporalGlobalEsDeTodasLasSesiones) {
    ejecutar(QStringLiteral("CREATE TABLE ##Compartida (N int) INSERT ##Compartida VALUES (1)"));
    {
        ado::Connection otra;
        otra.Open(cadena(base));
        otra.Execute(QStringLiteral("INSERT ##Compartida VALUES (2)"), nullptr,
                     ado::adExecuteNoRecords);
        EXPECT_EQ(errorDe([&] {
                      otra.Execute(QStringLiteral("CREATE TABLE ##Compartida (N int)"), nullptr,
                                   ado::adExecuteNoRecords);
                  }).nativeError(),
                  2714);
        otra.Close();  // it only used the table: the table stays
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT SUM(N) FROM ##Compartida")).toInt(), 3);
    ado::Connection otra;
    otra.Open(cadena(base));
    cn.Close();
    // The session that made it has ended: the server drops it (an endpoint's
    // session ends a moment after its client hangs up).
    QVariant id;
    for (int intento = 0; intento < 100; ++intento) {
        auto rs = otra.Execute(QStringLiteral("SELECT OBJECT_ID('tempdb..##Compartida')"));
        id = rs->fields()[0].Value();
        if (id.isNull()) {
            break;
        }
        QThread::msleep(50);
    }
    EXPECT_TRUE(id.isNull());
}

TEST_F(ProcedimientosYPermisos, UnLoginRestringidoLeeSoloSusColumnas) {
    ado::embedded::crearLogin(kServidor, QStringLiteral("operador"), QStringLiteral("Oper.1"),
                              false);
    ejecutar(QStringLiteral("CREATE TABLE MA_CUENTAS (Codigo nvarchar(10), Saldo money)"));
    ejecutar(QStringLiteral("INSERT MA_CUENTAS VALUES ('100', 5)"));
    ejecutar(QStringLiteral("CREATE USER operador FOR LOGIN operador "
                            "GRANT SELECT (Codigo) ON MA_CUENTAS TO operador"));
    ado::Connection op;
    op.Open(cadena(base, QStringLiteral("operador"), QStringLiteral("Oper.1")));
    auto rs = op.Execute(QStringLiteral("SELECT Codigo FROM MA_CUENTAS"));
    ASSERT_FALSE(rs->EOF_());
    EXPECT_EQ(rs->fields()[0].Value().toString(), QStringLiteral("100"));
    const platform::RunError e =
        errorDe([&] { op.Execute(QStringLiteral("SELECT Codigo, Saldo FROM MA_CUENTAS")); });
    EXPECT_EQ(e.nativeError(), 230);
    EXPECT_EQ(e.description(),
              QStringLiteral("The SELECT permission was denied on the column 'Saldo' of the "
                             "object 'MA_CUENTAS', database '%1', schema 'dbo'.")
                  .arg(base));
    auto mios = op.Execute(QStringLiteral(
        "SELECT subentity_name FROM fn_my_permissions('MA_CUENTAS', 'OBJECT') "
        "WHERE permission_name = 'SELECT'"));
    ASSERT_FALSE(mios->EOF_());
    EXPECT_EQ(mios->fields()[0].Value().toString(), QStringLiteral("Codigo"));
}

}  // namespace
}  // namespace pruebas
