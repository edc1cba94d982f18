// The upgrade's "Procesos Almacenados" step on the demo server: a script of
// procedures written as the family writes them (a guarded DROP before each
// CREATE, GO between them) runs twice without a logged error, and then the
// procedures give the same answers as the queries they stand for.
#include "scripts/Verifica.h"

#include "SoporteGuiones.h"
#include "ado/Connection.h"

using namespace soporte;

namespace {

const char* const kProcesos = R"(if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[QX_CUENTAS_DE_TIPO]') and OBJECTPROPERTY(id, N'IsProcedure') = 1)
drop procedure [dbo].[QX_CUENTAS_DE_TIPO]
GO
SET QUOTED_IDENTIFIER OFF
GO
SET ANSI_NULLS ON
GO
CREATE PROCEDURE dbo.QX_CUENTAS_DE_TIPO
    @Tipo nvarchar(1),
    @Cantidad int OUTPUT
AS
SET NOCOUNT ON
DECLARE @Lista TABLE (Orden int IDENTITY(1,1) PRIMARY KEY, Codigo nvarchar(15) NOT NULL, Nombre nvarchar(100) NULL)
DECLARE @Codigo nvarchar(15), @Nombre nvarchar(100)
DECLARE cCuentas CURSOR LOCAL FAST_FORWARD FOR
    SELECT Codigo, Nombre FROM MA_CUENTAS WHERE Tipo = @Tipo ORDER BY Codigo
OPEN cCuentas
FETCH NEXT FROM cCuentas INTO @Codigo, @Nombre
WHILE @@FETCH_STATUS = 0
BEGIN
    INSERT INTO @Lista (Codigo, Nombre) VALUES (@Codigo, @Nombre)
    FETCH NEXT FROM cCuentas INTO @Codigo, @Nombre
END
CLOSE cCuentas
DEALLOCATE cCuentas
SELECT @Cantidad = COUNT(*) FROM @Lista
SELECT Codigo, Nombre FROM @Lista ORDER BY Orden
RETURN @Cantidad
GO
SET QUOTED_IDENTIFIER OFF
GO
IF EXISTS (SELECT name FROM sysobjects WHERE name = 'QX_SALDO_TOTAL' AND type = 'P')
    DROP PROCEDURE QX_SALDO_TOTAL
GO
CREATE PROCEDURE QX_SALDO_TOTAL
    @Activas bit = 1
AS
BEGIN
    SET NOCOUNT ON
    DECLARE @Total money
    SET @Total = 0
    BEGIN TRY
        SELECT @Total = ISNULL(SUM(Saldo), 0) FROM MA_CUENTAS WHERE Activa = @Activas
    END TRY
    BEGIN CATCH
        RAISERROR ('No se pudo sumar los saldos', 16, 1)
        RETURN -1
    END CATCH
    SELECT @Total AS Total
END
GO
)";

TEST(VerificaProcesos, ElScriptDeProcedimientosDosVecesEnLaDemoYLuegoResponden) {
    conectarDemo();
    db::DB_Dll& db = db::principal();
    ASSERT_TRUE(db.gOpenFlag);

    Operador op;
    scripts::Verifica v;
    scripts::OpcionesEjecutar ejecucion;
    ejecucion.abrirDocumento = [](const QString&) {};
    v.setOpcionesEjecutar(ejecucion);
    scripts::OpcionesVerifica o;
    o.procesos = true;
    o.txtStores = escribir(QStringLiteral("Stores.sql"), QString::fromUtf8(kProcesos));
    for (int vez = 0; vez < 2; ++vez) {
        const scripts::ResultadoVerifica r = v.ejecutar(o);
        ASSERT_TRUE(r.completo);
        ASSERT_EQ(r.scripts.size(), 1u);
        EXPECT_FALSE(r.scripts[0].resultado.erroresRegistrados)
            << leer(r.scripts[0].resultado.archivoErrores).toStdString();
    }
    EXPECT_EQ(op.mensajes(), QStringList({"PROCESO FINALIZADO", "PROCESO FINALIZADO"}));

    const QStringList clientes =
        filas("SELECT Codigo, Nombre FROM MA_CUENTAS WHERE Tipo = 'C' ORDER BY Codigo");
    ASSERT_FALSE(clientes.isEmpty());
    EXPECT_EQ(filas("DECLARE @n int EXEC QX_CUENTAS_DE_TIPO 'C', @n OUTPUT"), clientes);
    // The OUTPUT parameter and the return code, after the procedure's own rows.
    ado::Recordset rs;
    rs.Open(QStringLiteral("SET NOCOUNT ON DECLARE @n int, @rc int "
                           "EXEC @rc = QX_CUENTAS_DE_TIPO @Tipo = 'C', @Cantidad = @n OUTPUT "
                           "SELECT @n, @rc"),
            *db.gCnn, ado::adOpenStatic, ado::adLockReadOnly);
    std::unique_ptr<ado::Recordset> ultimo = rs.NextRecordset();
    ASSERT_TRUE(ultimo && !ultimo->EOF_());
    EXPECT_EQ((*ultimo)[0].Value().toInt(), clientes.size());
    EXPECT_EQ((*ultimo)[1].Value().toInt(), clientes.size());
    EXPECT_EQ(filas("EXEC QX_SALDO_TOTAL"),
              filas("SELECT ISNULL(SUM(Saldo), 0) FROM MA_CUENTAS WHERE Activa = 1"));
}

// The complete script's triggers as the family writes them: the upgrade's
// "Disparadores" step runs only its batches that create a trigger, so a
// trigger made by the first run is met again by the second (2714, tolerated).
const char* const kDisparadores = R"(if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[TR_QX_MOVIMIENTOS_SALDO]') and OBJECTPROPERTY(id, N'IsTrigger') = 1)
drop trigger [dbo].[TR_QX_MOVIMIENTOS_SALDO]
GO
SET QUOTED_IDENTIFIER ON 
GO
SET ANSI_NULLS ON 
GO
CREATE TRIGGER [dbo].[TR_QX_MOVIMIENTOS_SALDO] ON [dbo].[QX_MOVIMIENTOS]
FOR INSERT, UPDATE, DELETE
AS
SET NOCOUNT ON
IF @@ROWCOUNT = 0 RETURN
INSERT INTO QX_SALDOS (Cuenta, Saldo)
SELECT DISTINCT i.Cuenta, 0 FROM inserted i
WHERE NOT EXISTS (SELECT * FROM QX_SALDOS s WHERE s.Cuenta = i.Cuenta)
UPDATE s SET Saldo = s.Saldo
    + ISNULL((SELECT SUM(i.Importe) FROM inserted i WHERE i.Cuenta = s.Cuenta), 0)
    - ISNULL((SELECT SUM(d.Importe) FROM deleted d WHERE d.Cuenta = s.Cuenta), 0)
FROM QX_SALDOS s
WHERE s.Cuenta IN (SELECT Cuenta FROM inserted UNION SELECT Cuenta FROM deleted)
GO
SET QUOTED_IDENTIFIER OFF 
GO
SET ANSI_NULLS ON 
GO
if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[TR_QX_MOVIMIENTOS_VALIDA]') and OBJECTPROPERTY(id, N'IsTrigger') = 1)
drop trigger [dbo].[TR_QX_MOVIMIENTOS_VALIDA]
GO
CREATE TRIGGER [dbo].[TR_QX_MOVIMIENTOS_VALIDA] ON [dbo].[QX_MOVIMIENTOS]
FOR INSERT, UPDATE
AS
BEGIN
    DECLARE @Cuenta nvarchar(15)
    SELECT TOP 1 @Cuenta = i.Cuenta FROM inserted i
    WHERE NOT EXISTS (SELECT * FROM MA_CUENTAS c WHERE c.Codigo = i.Cuenta)
    IF @Cuenta IS NOT NULL
    BEGIN
        RAISERROR ('La cuenta %s no existe', 16, 1, @Cuenta)
        ROLLBACK TRANSACTION
        RETURN
    END
END
GO
)";

const char* const kProcesoMovimientos = R"(if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[QX_REGISTRA_MOVIMIENTO]') and OBJECTPROPERTY(id, N'IsProcedure') = 1)
drop procedure [dbo].[QX_REGISTRA_MOVIMIENTO]
GO
SET QUOTED_IDENTIFIER OFF 
GO
SET ANSI_NULLS ON 
GO
CREATE PROCEDURE [dbo].[QX_REGISTRA_MOVIMIENTO]
    @Cuenta nvarchar(15),
    @Importe money,
    @Saldo money OUTPUT
AS
SET NOCOUNT ON
BEGIN TRANSACTION
INSERT INTO QX_MOVIMIENTOS (Cuenta, Importe) VALUES (@Cuenta, @Importe)
IF @@ERROR <> 0
BEGIN
    ROLLBACK TRANSACTION
    RETURN 1
END
COMMIT TRANSACTION
SELECT @Saldo = Saldo FROM QX_SALDOS WHERE Cuenta = @Cuenta
RETURN 0
GO
)";

TEST(VerificaProcesos, LosDisparadoresYSuProcedimientoDosVecesEnLaDemoYLuegoSeCumplen) {
    conectarDemo();
    db::DB_Dll& db = db::principal();
    ASSERT_TRUE(db.gOpenFlag);
    ejecutar({QStringLiteral("IF OBJECT_ID('QX_MOVIMIENTOS') IS NULL CREATE TABLE QX_MOVIMIENTOS "
                             "(Id int IDENTITY(1,1) PRIMARY KEY, Cuenta nvarchar(15) NOT NULL, "
                             "Importe money NOT NULL)"),
              QStringLiteral("IF OBJECT_ID('QX_SALDOS') IS NULL CREATE TABLE QX_SALDOS "
                             "(Cuenta nvarchar(15) NOT NULL PRIMARY KEY, Saldo money NOT NULL)")});

    Operador op;
    scripts::Verifica v;
    scripts::OpcionesEjecutar ejecucion;
    ejecucion.abrirDocumento = [](const QString&) {};
    v.setOpcionesEjecutar(ejecucion);
    scripts::OpcionesVerifica o;
    o.disparadores = true;
    o.procesos = true;
    o.txtCompleto = escribir(QStringLiteral("Completo.sql"), QString::fromUtf8(kDisparadores));
    o.txtStores = escribir(QStringLiteral("Stores.sql"), QString::fromUtf8(kProcesoMovimientos));
    for (int vez = 0; vez < 2; ++vez) {
        const scripts::ResultadoVerifica r = v.ejecutar(o);
        ASSERT_TRUE(r.completo);
        ASSERT_EQ(r.scripts.size(), 2u);
        for (const scripts::ScriptCorrido& s : r.scripts) {
            EXPECT_FALSE(s.resultado.erroresRegistrados)
                << leer(s.resultado.archivoErrores).toStdString();
        }
    }
    EXPECT_EQ(filas("SELECT COUNT(*) FROM sysobjects WHERE name LIKE 'TR_QX_MOVIMIENTOS%' "
                    "AND type = 'TR'"),
              QStringList{QStringLiteral("2")});

    const QString cuenta = filas("SELECT MIN(Codigo) FROM MA_CUENTAS").value(0);
    ASSERT_FALSE(cuenta.isEmpty());
    const QString llamada = QStringLiteral(
        "SET NOCOUNT ON DECLARE @s money, @rc int "
        "EXEC @rc = QX_REGISTRA_MOVIMIENTO '%1', %2, @s OUTPUT "
        "SELECT @rc, CAST(@s * 100 AS int)");
    EXPECT_EQ(filas(llamada.arg(cuenta, QStringLiteral("10"))),
              QStringList{QStringLiteral("0|1000")});
    EXPECT_EQ(filas(llamada.arg(cuenta, QStringLiteral("5.5"))),
              QStringList{QStringLiteral("0|1550")});
    ejecutar({QStringLiteral("UPDATE QX_MOVIMIENTOS SET Importe = Importe * 2"),
              QStringLiteral("DELETE FROM QX_MOVIMIENTOS WHERE Importe = 11")});
    EXPECT_EQ(filas(QStringLiteral("SELECT CAST(Saldo * 100 AS int) FROM QX_SALDOS "
                                   "WHERE Cuenta = '%1'")
                        .arg(cuenta)),
              QStringList{QStringLiteral("2000")});
    // The validation trigger undoes a movement of an account that does not exist.
    EXPECT_ANY_THROW(db.gCnn->Execute(QStringLiteral(
        "INSERT INTO QX_MOVIMIENTOS (Cuenta, Importe) VALUES ('NO-EXISTE', 1)")));
    EXPECT_EQ(filas("SELECT COUNT(*) FROM QX_MOVIMIENTOS"), QStringList{QStringLiteral("1")});
}

}  // namespace
