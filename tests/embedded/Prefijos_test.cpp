// Every prefix of the statements the program sends either runs or fails with a
// SQL Server error: a cut statement never crashes the engine or runs something else.
#include "Fixture.h"

#include "ado/embedded/Lexico.h"

namespace prueba {
namespace {

class Prefijos : public ServidorLocal {};

TEST_F(Prefijos, CadaPrefijoTerminaEnUnErrorDeSqlServerOEnExito) {
    const QStringList sentencias = {
        QStringLiteral(
            "CREATE TABLE [dbo].[P] ([id] [int] IDENTITY (1, 1) NOT NULL, [a] [nvarchar] (4) NULL "
            "CONSTRAINT DF_P_a DEFAULT ('x'), CONSTRAINT PK_P PRIMARY KEY NONCLUSTERED (id)) ON "
            "[PRIMARY]"),
        QStringLiteral(
            "ALTER TABLE [dbo].[P] WITH NOCHECK ADD CONSTRAINT [DF_P_b] DEFAULT (0) FOR [a]"),
        QStringLiteral("ALTER TABLE dbo.P ADD b int Not Null CONSTRAINT DF_P_bb DEFAULT (0)"),
        QStringLiteral("CREATE NONCLUSTERED INDEX [IX_P] ON [dbo].[P]([a], [b]) ON [PRIMARY]"),
        QStringLiteral("SELECT TOP 1 * FROM P with(nolock) WHERE LTRIM(RTRIM(a)) ='x' ORDER BY id"),
        QStringLiteral(
            "IF EXISTS(SELECT * FROM dbo.sysobjects WHERE dbo.sysobjects.name = 'FMT_P_b' and "
            "dbo.sysobjects.xtype = 'tr')\r\ndrop trigger [dbo].[FMT_P_b]"),
        QStringLiteral(
            "CREATE TRIGGER FMT_P_b ON [P] FOR INSERT, UPDATE AS IF EXISTS (SELECT * FROM Inserted "
            "WHERE NOT (b > 1)) BEGIN RAISERROR ('m',16,1) ROLLBACK TRANSACTION END"),
        QStringLiteral("EXEC('INSERT INTO P (a) SELECT a FROM P TABLOCKX')"),
        QStringLiteral("EXECUTE sp_rename 'dbo.P', 'Q'"),
        QStringLiteral(
            "DECLARE @x int SET @x = CONVERT(int, '1') SELECT CAST(@x AS nvarchar(5)) + 'a'"),
        QStringLiteral("DROP INDEX dbo.Q.IX_P"),
    };
    for (const QString& s : sentencias) {
        const auto tokens = ado::embedded::tokenizar(s);
        for (const auto& t : tokens) {
            const QString prefijo = s.left(t.fin);
            try {
                cn->ejecutar(prefijo, 30);
            } catch (const ado::FalloProveedor& f) {
                ASSERT_FALSE(f.records.empty()) << prefijo.toStdString();
                EXPECT_NE(f.records.front().NativeError, 0) << prefijo.toStdString();
            }
        }
        if (cn->transCount() > 0) {
            cn->rollbackTrans();
        }
    }
}

}  // namespace
}  // namespace prueba
