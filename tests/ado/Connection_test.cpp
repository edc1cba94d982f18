#include "BasePorPrueba.h"

#include "ado/Constantes.h"

#include <QElapsedTimer>

namespace {

using namespace pruebas;

TEST(ConnectionEstado, OpenCloseAndTheirAdoErrors) {
    ado::embedded::crearServidor(kServidor);
    ado::embedded::crearBase(kServidor, QStringLiteral("Estado"));
    ado::embedded::crearLogin(kServidor, kUsuario, kClave, true);
    ado::Connection cn;
    EXPECT_EQ(cn.State(), ado::adStateClosed);
    EXPECT_EQ(errorDe([&] { cn.Close(); }).number(), ado::adErrObjectClosed);
    EXPECT_EQ(errorDe([&] { cn.Execute(QStringLiteral("SELECT 1")); }).number(),
              ado::adErrInvalidConnection);
    ado::Recordset rs;
    EXPECT_EQ(errorDe([&] { rs.Open(QStringLiteral("SELECT 1"), cn); }).number(),
              ado::adErrInvalidConnection);

    cn.ConnectionString = cadena(QStringLiteral("estado"));  // names ignore case
    cn.Open();
    EXPECT_EQ(cn.State(), ado::adStateOpen);
    EXPECT_EQ(errorDe([&] { cn.Open(); }).number(), ado::adErrObjectOpen);
    cn.Close();
    EXPECT_EQ(cn.State(), ado::adStateClosed);
    // The user and password arguments win over the string's own.
    cn.Open(cadena(QStringLiteral("Estado"), QStringLiteral("nadie"), QStringLiteral("mala")),
            kUsuario, kClave);
    EXPECT_EQ(cn.State(), ado::adStateOpen);
}

TEST(ConnectionEstado, FailedOpensFillErrorsWithTheServersRecords) {
    ado::embedded::crearServidor(kServidor);
    ado::embedded::crearBase(kServidor, QStringLiteral("Acceso"));
    ado::embedded::crearLogin(kServidor, kUsuario, kClave, true);
    struct Caso {
        QString cadena;
        long nativo;
    } casos[] = {
        {cadena(QStringLiteral("Acceso"), kUsuario, QStringLiteral("otra")), 18456},
        {cadena(QStringLiteral("NoExiste")), 4060},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cadena.toStdString());
        ado::Connection cn;
        const platform::RunError e = errorDe([&] { cn.Open(c.cadena); });
        EXPECT_EQ(e.nativeError(), c.nativo);
        ASSERT_GE(cn.errors().Count(), 1);
        EXPECT_EQ(cn.errors().Item(0).NativeError, c.nativo);
        EXPECT_EQ(cn.errors().Item(0).Number, e.number());
        EXPECT_EQ(cn.State(), ado::adStateClosed);
    }
    ado::Connection cn;
    const platform::RunError login =
        errorDe([&] { cn.Open(cadena(QStringLiteral("Acceso"), kUsuario, QStringLiteral("x"))); });
    EXPECT_EQ(login.description(), QStringLiteral("Login failed for user 'sa'."));
    EXPECT_EQ(cn.errors().Item(0).SQLState, QStringLiteral("28000"));

    const platform::RunError proveedor =
        errorDe([&] { cn.Open(QStringLiteral("Provider=Desconocido.1;Data Source=x;")); });
    EXPECT_EQ(proveedor.number(), ado::adErrProviderNotFound);
}

class Connection : public ConBase {};

TEST_F(Connection, ExecuteCountsRowsAndReturnsRowsOnlyForQueries) {
    long n = 0;
    auto rs =
        cn.Execute(QStringLiteral("CREATE TABLE Cuentas (Codigo nvarchar(10) NOT NULL PRIMARY KEY, "
                                  "Nombre nvarchar(40) NULL, Saldo money NULL)"),
                   &n);
    EXPECT_EQ(rs->State(), ado::adStateClosed);
    cn.Execute(
        QStringLiteral("INSERT INTO Cuentas VALUES (N'C1', N'Peña', 10)\r\n"
                       "INSERT INTO Cuentas VALUES (N'C2', N'Ibáñez', 20)\r\n"
                       "INSERT INTO Cuentas VALUES (N'C3', NULL, 30)"));
    cn.Execute(QStringLiteral("UPDATE Cuentas SET Saldo = Saldo + 1 WHERE Saldo > 15"), &n);
    EXPECT_EQ(n, 2);
    rs = cn.Execute(QStringLiteral("SELECT Codigo, Nombre FROM Cuentas ORDER BY Codigo"));
    ASSERT_EQ(rs->State(), ado::adStateOpen);
    EXPECT_EQ(rs->RecordCount(), 3);
    EXPECT_EQ(rs->fields()[1].Value().toString(), QStringLiteral("Peña"));
    // Informational messages land in Errors without raising.
    cn.Execute(QStringLiteral("PRINT N'Revisión terminada'"));
    ASSERT_EQ(cn.errors().Count(), 1);
    EXPECT_EQ(cn.errors().Item(0).Description, QStringLiteral("Revisión terminada"));
    // adCmdTable reads a whole table by its name.
    rs = cn.Execute(QStringLiteral("Cuentas"), nullptr, ado::adCmdTable);
    EXPECT_EQ(rs->RecordCount(), 3);
    // A name that is no plain identifier goes in brackets, on Recordset::Open too.
    cn.Execute(QStringLiteral("CREATE TABLE [Mis Cuentas] (Codigo nvarchar(5))"));
    cn.Execute(QStringLiteral("INSERT INTO [Mis Cuentas] VALUES (N'C9')"));
    rs = cn.Execute(QStringLiteral("Mis Cuentas"), nullptr, ado::adCmdTable);
    EXPECT_EQ(rs->RecordCount(), 1);
    ado::Recordset abierto;
    abierto.Open(QStringLiteral("Mis Cuentas"), cn, ado::adOpenStatic, ado::adLockOptimistic,
                 ado::adCmdTable);
    EXPECT_EQ(abierto.fields()[0].Value().toString(), QStringLiteral("C9"));
}

TEST_F(Connection, ServerErrorsRaiseAdoNumbersWithNativeRecords) {
    ejecutar(QStringLiteral(
        "CREATE TABLE T (Id int NOT NULL PRIMARY KEY, Nombre nvarchar(5) NOT NULL)"));
    ejecutar(QStringLiteral("INSERT INTO T VALUES (1, N'uno')"));
    struct Caso {
        const char* sql;
        long numero;
        long nativo;
    } casos[] = {
        {"SELECT * FROM NoExiste", ado::kNoSuchTable, 208},
        {"SELECT * FROM T WHERE (", ado::kErrorsInCommand, 102},
        {"INSERT INTO T VALUES (1, N'otro')", ado::kIntegrityViolation, 2627},
        {"INSERT INTO T VALUES (2, NULL)", ado::kIntegrityViolation, 515},
        {"INSERT INTO T VALUES (3, N'demasiado largo')", ado::kDataOverflow, 8152},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        const platform::RunError e = errorDe([&] { cn.Execute(QString::fromUtf8(c.sql)); });
        EXPECT_EQ(e.number(), c.numero);
        EXPECT_EQ(e.nativeError(), c.nativo);
        ASSERT_GE(cn.errors().Count(), 1);
        EXPECT_EQ(cn.errors().Item(0).NativeError, c.nativo);
        EXPECT_EQ(cn.errors().Item(0).Description, e.description());
    }
    EXPECT_EQ(errorDe([&] { cn.Execute(QStringLiteral("SELECT * FROM NoExiste")); }).description(),
              QStringLiteral("Invalid object name 'NoExiste'."));
    // The next operation starts with an empty collection.
    cn.Execute(QStringLiteral("SELECT * FROM T"));
    EXPECT_EQ(cn.errors().Count(), 0);
}

TEST_F(Connection, TransactionsNestAndRollBack) {
    ejecutar(QStringLiteral("CREATE TABLE T (Id int NOT NULL)"));
    EXPECT_EQ(cn.BeginTrans(), 1);
    ejecutar(QStringLiteral("INSERT INTO T VALUES (1)"));
    cn.RollbackTrans();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 0);
    cn.BeginTrans();
    ejecutar(QStringLiteral("INSERT INTO T VALUES (2)"));
    cn.CommitTrans();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 1);
}

TEST_F(Connection, DefaultDatabaseSwitchesAndRefusesUnknownOnes) {
    EXPECT_EQ(cn.DefaultDatabase().compare(base, Qt::CaseInsensitive), 0);
    ado::embedded::crearBase(kServidor, QStringLiteral("Otra"));
    cn.setDefaultDatabase(QStringLiteral("Otra"));
    EXPECT_EQ(cn.DefaultDatabase().compare(QStringLiteral("Otra"), Qt::CaseInsensitive), 0);
    const platform::RunError e = errorDe([&] { cn.setDefaultDatabase(QStringLiteral("Nada")); });
    EXPECT_EQ(e.nativeError(), 911);  // as USE of a missing database
    EXPECT_EQ(cn.DefaultDatabase().compare(QStringLiteral("Otra"), Qt::CaseInsensitive), 0);
    cn.CommandTimeout = 5;
    cn.setIsolationLevel(ado::adXactReadUncommitted);
    EXPECT_EQ(cn.IsolationLevel(), ado::adXactReadUncommitted);
}

TEST_F(Connection, AWaitLongerThanTheCommandTimeoutEndsWithIt) {
    // Through TDS the client's time-out is an attention, which must stop the wait.
    cn.CommandTimeout = 1;
    QElapsedTimer reloj;
    reloj.start();
    const platform::RunError e =
        errorDe([&] { cn.Execute(QStringLiteral("WAITFOR DELAY '00:02:00'")); });
    EXPECT_EQ(e.number(), -2147217871);  // adErrQueryTimeout
    EXPECT_LT(reloj.elapsed(), 30000);
    cn.CommandTimeout = 30;
    EXPECT_EQ(valor(QStringLiteral("WAITFOR DELAY '00:00:00.100' SELECT 7")).toInt(), 7);
}

TEST_F(Connection, SchemaRowsetsOfTablesAndColumns) {
    ejecutar(
        QStringLiteral("CREATE TABLE Clientes (Codigo nvarchar(10) NOT NULL, Alta datetime NULL)"));
    ejecutar(QStringLiteral("CREATE VIEW V_Clientes AS SELECT Codigo FROM Clientes"));

    auto tablas = cn.OpenSchema(ado::adSchemaTables);
    QStringList vistas;
    QStringList tablasBase;
    for (; !tablas->EOF_(); tablas->MoveNext()) {
        const QString tipo = tablas->fields()[QStringLiteral("TABLE_TYPE")].Value().toString();
        const QString nombre = tablas->fields()[QStringLiteral("TABLE_NAME")].Value().toString();
        (tipo == QStringLiteral("VIEW") ? vistas : tablasBase) << nombre;
    }
    EXPECT_TRUE(tablasBase.contains(QStringLiteral("Clientes")));
    EXPECT_TRUE(vistas.contains(QStringLiteral("V_Clientes")));
    for (const char* columna : {"TABLE_CATALOG", "TABLE_SCHEMA"}) {
        EXPECT_NO_THROW(tablas->fields()[QString::fromLatin1(columna)]);
    }

    auto soloUna =
        cn.OpenSchema(ado::adSchemaTables, {QVariant(), QVariant(), QStringLiteral("clientes")});
    EXPECT_EQ(soloUna->RecordCount(), 1);

    auto columnas =
        cn.OpenSchema(ado::adSchemaColumns, {base, QVariant(), QStringLiteral("Clientes")});
    ASSERT_EQ(columnas->RecordCount(), 2);
    EXPECT_EQ(columnas->fields()[QStringLiteral("COLUMN_NAME")].Value().toString(),
              QStringLiteral("Codigo"));
    EXPECT_EQ(columnas->fields()[QStringLiteral("ORDINAL_POSITION")].Value().toInt(), 1);
    EXPECT_FALSE(columnas->fields()[QStringLiteral("DATA_TYPE")].Value().isNull());
    // A schema rowset is read-only.
    EXPECT_EQ(errorDe([&] { columnas->AddNew(); }).number(), ado::adErrIllegalOperation);
}

// The database class recognises a lost link by the provider's generic failure
// with a record in Errors, and then closes and re-opens the connection.
TEST_F(Connection, ALostLinkFailsAsTheProviderAndCanBeReopened) {
    ado::embedded::cortarConexiones(kServidor);
    const platform::RunError e = errorDe([&] { cn.Execute(QStringLiteral("SELECT 1")); });
    EXPECT_EQ(e.number(), ado::kProviderFailure);
    EXPECT_GE(cn.errors().Count(), 1);
    cn.Close();
    cn.Open();
    EXPECT_EQ(valor(QStringLiteral("SELECT 1")).toInt(), 1);
}

}  // namespace
