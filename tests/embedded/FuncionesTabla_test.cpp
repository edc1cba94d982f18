// Table-valued user functions, inline and multi-statement, called in FROM.
#include "Fixture.h"

namespace prueba {
namespace {

class FuncionesTabla : public ServidorLocal {
  protected:
    void SetUp() override {
        ServidorLocal::SetUp();
        ok(QStringLiteral("CREATE TABLE A (Id int NOT NULL PRIMARY KEY, Grupo int NOT NULL, "
                          "Importe money NOT NULL, Alta datetime NULL)"));
        ok(QStringLiteral("INSERT INTO A VALUES (1, 1, 10.50, '20240102'), (2, 1, 4, NULL), "
                          "(3, 2, 7.25, '20240305'), (4, 2, 1, NULL)"));
        ok(QStringLiteral("CREATE FUNCTION dbo.DelGrupo (@g int) RETURNS TABLE AS RETURN "
                          "(SELECT Id, Importe, Alta FROM A WHERE Grupo = @g)"));
        ok(QStringLiteral("CREATE FUNCTION dbo.Acumulado (@g int, @desde int = 0)\n"
                          "RETURNS @r TABLE (Id int PRIMARY KEY, Total money NOT NULL)\n"
                          "AS BEGIN\n"
                          "  DECLARE @t money = 0, @id int\n"
                          "  DECLARE c CURSOR LOCAL FOR SELECT Id FROM A WHERE Grupo = @g "
                          "AND Id > @desde ORDER BY Id\n"
                          "  OPEN c FETCH NEXT FROM c INTO @id\n"
                          "  WHILE @@FETCH_STATUS = 0 BEGIN\n"
                          "    SELECT @t = @t + Importe FROM A WHERE Id = @id\n"
                          "    INSERT @r VALUES (@id, @t)\n"
                          "    FETCH NEXT FROM c INTO @id\n"
                          "  END\n"
                          "  RETURN\n"
                          "END"));
    }

    QStringList salida(const QString& sql) {
        QStringList out;
        for (const auto& fila : filas(sql)) {
            QStringList celdas;
            for (const QVariant& v : fila) {
                celdas << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            }
            out << celdas.join(QLatin1Char('|'));
        }
        return out;
    }
};

TEST_F(FuncionesTabla, EnLineaYDeVariasSentenciasEnFromYJoin) {
    EXPECT_EQ(salida(QStringLiteral("SELECT f.Id, f.Importe FROM dbo.DelGrupo(2) AS f ORDER BY f.Id")),
              (QStringList{QStringLiteral("3|7.25"), QStringLiteral("4|1")}));
    // The columns keep their types: a date is still a date.
    const auto r = ok(QStringLiteral("SELECT Alta FROM dbo.DelGrupo(1) WHERE Id = 1"));
    ASSERT_TRUE(r.filas && r.filas->rows.size() == 1);
    EXPECT_EQ(r.filas->rows[0][0].typeId(), QMetaType::QDateTime);
    EXPECT_EQ(salida(QStringLiteral("DECLARE @g int = 1 SELECT x.Id, x.Total FROM "
                                    "Acumulado(@g, DEFAULT) x ORDER BY x.Id")),
              (QStringList{QStringLiteral("1|10.5"), QStringLiteral("2|14.5")}));
    // Two calls in one statement, joined to a table.
    EXPECT_EQ(salida(QStringLiteral("SELECT a.Id, u.Total, d.Importe FROM A a "
                                    "JOIN dbo.Acumulado(2, 3) u ON u.Id = a.Id "
                                    "JOIN dbo.DelGrupo(2) d ON d.Id = a.Id")),
              QStringList{QStringLiteral("4|1|1")});
    // Into a table, and in a procedure.
    ok(QStringLiteral("CREATE TABLE R (Id int NULL, Total money NULL)"));
    ok(QStringLiteral("CREATE PROCEDURE P @g int AS INSERT INTO R SELECT Id, Total FROM "
                      "dbo.Acumulado(@g, 0)"));
    ok(QStringLiteral("EXEC P 2"));
    EXPECT_EQ(salida(QStringLiteral("SELECT SUM(Total) FROM R")), QStringList{QStringLiteral("15.5")});
}

TEST_F(FuncionesTabla, ErroresYBorrado) {
    EXPECT_EQ(falla(QStringLiteral("SELECT * FROM dbo.DelGrupo(1, 2)")).NativeError, 8144);
    EXPECT_EQ(falla(QStringLiteral("SELECT * FROM dbo.Acumulado()")).NativeError, 313);
    // Where it cannot run yet it is refused by name, never taken for a missing object.
    const auto e = falla(QStringLiteral("IF EXISTS (SELECT * FROM dbo.DelGrupo(1)) PRINT 1"));
    EXPECT_EQ(e.NativeError, 50000);
    EXPECT_TRUE(e.Description.contains(QLatin1String("DelGrupo"))) << e.Description.toStdString();
    ok(QStringLiteral("CREATE FUNCTION dbo.Falla () RETURNS @r TABLE (x int) AS BEGIN "
                      "INSERT @r VALUES (1 / 0) RETURN END"));
    EXPECT_EQ(falla(QStringLiteral("SELECT * FROM dbo.Falla()")).NativeError, 8134);
    ok(QStringLiteral("DROP FUNCTION dbo.DelGrupo, dbo.Acumulado"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM sysobjects WHERE name IN "
                                   "('DelGrupo', 'Acumulado')"))
                  .toInt(),
              0);
}

}  // namespace
}  // namespace prueba
