// Cursors and table variables in batches and procedures, with SQL Server's
// outcomes and errors.
#include "Fixture.h"

namespace prueba {
namespace {

class Cursores : public ServidorLocal {
  protected:
    void SetUp() override {
        ServidorLocal::SetUp();
        ok(QStringLiteral("CREATE TABLE A (Id int NOT NULL PRIMARY KEY, Nombre nvarchar(20) NULL, "
                          "Veces int NOT NULL DEFAULT 0)"));
        ok(QStringLiteral("INSERT INTO A (Id, Nombre) VALUES (1, N'uno'), (2, N'dos'), "
                          "(3, N'tres'), (4, N'cuatro')"));
    }

    // Every row of the batch's result sets, in order, as text.
    QStringList salida(const QString& sql) {
        QStringList out;
        for (const ado::ParteLote& p : ok(sql).partes) {
            if (p.tipo == ado::ParteLote::Tipo::Filas) {
                if (p.filas->rows.empty()) {
                    out << QStringLiteral("(vacío)");
                }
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

TEST_F(Cursores, BucleSobreDiezMilFilasActualizaCadaUnaUnaVez) {
    ok(QStringLiteral("CREATE TABLE M (Id int NOT NULL PRIMARY KEY, Orden int NOT NULL, "
                      "Veces int NOT NULL DEFAULT 0)"));
    ok(QStringLiteral("SET NOCOUNT ON DECLARE @i int = 1 WHILE @i <= 10000 BEGIN "
                      "INSERT INTO M (Id, Orden) VALUES (@i, 10001 - @i) SET @i += 1 END"));
    // By key, ordered on a column the loop itself changes.
    EXPECT_EQ(salida(QStringLiteral(
                  "SET NOCOUNT ON DECLARE @id int, @n int = 0\n"
                  "DECLARE c CURSOR FOR SELECT Id FROM M ORDER BY Orden\n"
                  "OPEN c\n"
                  "FETCH NEXT FROM c INTO @id\n"
                  "WHILE @@FETCH_STATUS = 0 BEGIN\n"
                  "  UPDATE M SET Veces = Veces + 1, Orden = Orden + 20000 WHERE Id = @id\n"
                  "  SET @n += 1\n"
                  "  FETCH NEXT FROM c INTO @id\n"
                  "END\n"
                  "CLOSE c DEALLOCATE c\n"
                  "SELECT @n, MIN(Veces), MAX(Veces) FROM M")),
              QStringList{QStringLiteral("10000|1|1")});
    // Through the cursor's own row.
    EXPECT_EQ(salida(QStringLiteral(
                  "SET NOCOUNT ON DECLARE @id int\n"
                  "DECLARE c CURSOR LOCAL FOR SELECT Id FROM M FOR UPDATE OF Veces\n"
                  "OPEN c FETCH c INTO @id\n"
                  "WHILE @@FETCH_STATUS = 0 BEGIN\n"
                  "  UPDATE M SET Veces = Veces + 1 WHERE CURRENT OF c\n"
                  "  FETCH NEXT FROM c INTO @id\n"
                  "END\n"
                  "SELECT COUNT(*) FROM M WHERE Veces = 2")),
              QStringList{QStringLiteral("10000")});
}

TEST_F(Cursores, ClasesDeFetchSobreUnCursorDesplazable) {
    struct Caso {
        const char* fetch;
        const char* esperado;  // the variable, then @@FETCH_STATUS
    };
    const Caso casos[] = {
        {"FETCH NEXT FROM c INTO @v", "uno|0"},
        {"FETCH LAST FROM c INTO @v", "cuatro|0"},
        {"FETCH FIRST FROM c INTO @v", "uno|0"},
        {"FETCH ABSOLUTE 3 FROM c INTO @v", "tres|0"},
        {"FETCH ABSOLUTE -1 FROM c INTO @v", "cuatro|0"},
        {"FETCH ABSOLUTE 9 FROM c INTO @v", "x|-1"},
        {"FETCH LAST FROM c INTO @v FETCH PRIOR FROM c INTO @v", "tres|0"},
        {"FETCH ABSOLUTE 2 FROM c INTO @v FETCH RELATIVE 2 FROM c INTO @v", "cuatro|0"},
        {"FETCH PRIOR FROM c INTO @v", "x|-1"},
        {"FETCH LAST FROM c INTO @v FETCH NEXT FROM c INTO @v FETCH PRIOR FROM c INTO @v",
         "cuatro|0"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.fetch);
        EXPECT_EQ(salida(QStringLiteral("DECLARE @v nvarchar(20) = N'x'\n"
                                        "DECLARE c SCROLL CURSOR FOR SELECT Nombre FROM A "
                                        "ORDER BY Id\n"
                                        "OPEN c %1\n"
                                        "SELECT @v, @@FETCH_STATUS CLOSE c DEALLOCATE c")
                             .arg(QLatin1String(caso.fetch))),
                  QStringList{QLatin1String(caso.esperado)});
    }
}

TEST_F(Cursores, SinIntoCadaFetchEsUnResultadoYCursorRowsCuentaLosEstaticos) {
    EXPECT_EQ(salida(QStringLiteral("DECLARE c CURSOR STATIC FOR SELECT Id, Nombre FROM A "
                                    "WHERE Id > 2 ORDER BY Id\n"
                                    "OPEN c SELECT @@CURSOR_ROWS\n"
                                    "FETCH NEXT FROM c FETCH NEXT FROM c FETCH NEXT FROM c\n"
                                    "SELECT @@FETCH_STATUS CLOSE c DEALLOCATE c")),
              (QStringList{QStringLiteral("2"), QStringLiteral("3|tres"),
                           QStringLiteral("4|cuatro"), QStringLiteral("(vacío)"),
                           QStringLiteral("-1")}));
    EXPECT_EQ(salida(QStringLiteral("DECLARE c CURSOR FAST_FORWARD FOR SELECT Id FROM A "
                                    "OPEN c SELECT @@CURSOR_ROWS CLOSE c DEALLOCATE c")),
              QStringList{QStringLiteral("-1")});
}

TEST_F(Cursores, BorraLaFilaEnCursoYLeeVariablesAlAbrir) {
    EXPECT_EQ(salida(QStringLiteral(
                  "DECLARE @desde int = 2, @id int\n"
                  "DECLARE c CURSOR FOR SELECT Id FROM A WHERE Id >= @desde ORDER BY Id\n"
                  "SET @desde = 3\n"  // the SELECT reads its variables when it is opened
                  "OPEN c FETCH NEXT FROM c INTO @id\n"
                  "DELETE FROM A WHERE CURRENT OF c\n"
                  "CLOSE c DEALLOCATE c\n"
                  "SELECT @id, COUNT(*) FROM A")),
              QStringList{QStringLiteral("3|3")});
}

TEST_F(Cursores, ErroresDeSqlServer) {
    struct Caso {
        const char* lote;
        long nativo;
    };
    const Caso casos[] = {
        {"DECLARE c CURSOR FOR SELECT Id FROM A DECLARE c CURSOR FOR SELECT Id FROM A", 16915},
        {"OPEN nada", 16916},
        {"DEALLOCATE nada", 16916},
        {"DECLARE c CURSOR FOR SELECT Id FROM A FETCH NEXT FROM c", 16917},
        {"DECLARE c CURSOR FOR SELECT Id FROM A CLOSE c", 16917},
        {"DECLARE c CURSOR FOR SELECT Id FROM A OPEN c OPEN c", 16905},
        {"DECLARE c CURSOR FOR SELECT Id FROM A OPEN c FETCH PRIOR FROM c", 16911},
        {"DECLARE c CURSOR FAST_FORWARD FOR SELECT Id FROM A OPEN c FETCH LAST FROM c", 16911},
        {"DECLARE @a int DECLARE c CURSOR FOR SELECT Id, Nombre FROM A OPEN c "
         "FETCH NEXT FROM c INTO @a",
         16924},
        {"DECLARE c CURSOR FOR SELECT Id FROM A OPEN c FETCH NEXT FROM c INTO @nada", 137},
        {"DECLARE c CURSOR STATIC FOR SELECT Id FROM A OPEN c FETCH NEXT FROM c "
         "UPDATE A SET Veces = 1 WHERE CURRENT OF c",
         16929},
        {"DECLARE c CURSOR FOR SELECT Id FROM A OPEN c UPDATE A SET Veces = 1 WHERE CURRENT OF c",
         16930},
        {"DECLARE c CURSOR FOR SELECT Id FROM A ORDER BY Id OPEN c FETCH NEXT FROM c "
         "DELETE FROM K WHERE CURRENT OF c",
         16933},
    };
    ok(QStringLiteral("CREATE TABLE K (Id int NULL)"));
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.lote);
        // The cursors are GLOBAL: each case starts without any.
        EXPECT_EQ(falla(QStringLiteral("%1").arg(QLatin1String(caso.lote))).NativeError,
                  caso.nativo);
        try {
            cn->ejecutar(QStringLiteral("DEALLOCATE c"), 30);
        } catch (const ado::FalloProveedor&) {
        }
    }
}

TEST_F(Cursores, GlobalDuraEntreLotesYLocalAcabaConSuAmbito) {
    ok(QStringLiteral("DECLARE g CURSOR GLOBAL FOR SELECT Id FROM A ORDER BY Id "
                      "DECLARE l CURSOR LOCAL FOR SELECT Id FROM A"));
    EXPECT_EQ(salida(QStringLiteral("OPEN g FETCH NEXT FROM g")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(salida(QStringLiteral("FETCH NEXT FROM GLOBAL g CLOSE g DEALLOCATE g")),
              QStringList{QStringLiteral("2")});
    EXPECT_EQ(falla(QStringLiteral("OPEN l")).NativeError, 16916);
    // A procedure's LOCAL cursor ends with it; a GLOBAL one stays open for the caller.
    ok(QStringLiteral("CREATE PROCEDURE Abrir AS\n"
                      "DECLARE l CURSOR LOCAL FOR SELECT Id FROM A OPEN l\n"
                      "DECLARE g CURSOR FOR SELECT Nombre FROM A WHERE Id = 4 OPEN g"));
    EXPECT_EQ(salida(QStringLiteral("EXEC Abrir FETCH NEXT FROM g CLOSE g DEALLOCATE g")),
              QStringList{QStringLiteral("cuatro")});
    EXPECT_EQ(falla(QStringLiteral("EXEC Abrir FETCH NEXT FROM l")).NativeError, 16916);
}

TEST_F(Cursores, VariablesDeCursor) {
    EXPECT_EQ(salida(QStringLiteral(
                  "DECLARE @c CURSOR, @id int, @s int = 0\n"
                  "SET @c = CURSOR LOCAL FAST_FORWARD FOR SELECT Id FROM A ORDER BY Id\n"
                  "OPEN @c FETCH NEXT FROM @c INTO @id\n"
                  "WHILE @@FETCH_STATUS = 0 BEGIN SET @s += @id FETCH NEXT FROM @c INTO @id END\n"
                  "CLOSE @c DEALLOCATE @c SELECT @s")),
              QStringList{QStringLiteral("10")});
    // A new cursor set to the variable replaces the one it had.
    EXPECT_EQ(salida(QStringLiteral("DECLARE @c CURSOR, @i int = 0 WHILE @i < 2 BEGIN\n"
                                    "SET @i += 1 SET @c = CURSOR FOR SELECT Nombre FROM A "
                                    "WHERE Id = @i OPEN @c FETCH NEXT FROM @c END")),
              (QStringList{QStringLiteral("uno"), QStringLiteral("dos")}));
    EXPECT_EQ(falla(QStringLiteral("DECLARE @c CURSOR OPEN @c")).NativeError, 16950);
    // The variable, and its cursor, end with the batch.
    EXPECT_EQ(falla(QStringLiteral("FETCH NEXT FROM @c")).NativeError, 137);
}

TEST_F(Cursores, KeysetLeeLosValoresDeAhora) {
    // Membership is fixed at OPEN; each FETCH reads the row as it is now, -2
    // for a row deleted since; a row added after OPEN is not seen.
    EXPECT_EQ(salida(QStringLiteral(
                  "DECLARE @id int, @n nvarchar(20), @r varchar(200) = ''\n"
                  "DECLARE k CURSOR KEYSET FOR SELECT Id, Nombre FROM A ORDER BY Id OPEN k\n"
                  "UPDATE A SET Nombre = N'nuevo' WHERE Id = 2 DELETE FROM A WHERE Id = 3\n"
                  "INSERT A (Id, Nombre) VALUES (5, N'cinco')\n"
                  "FETCH NEXT FROM k INTO @id, @n WHILE @@FETCH_STATUS <> -1 BEGIN\n"
                  "  SET @r += CAST(@@FETCH_STATUS AS varchar(5)) + ':' + CASE WHEN "
                  "@@FETCH_STATUS = 0 THEN CAST(@id AS varchar(5)) + @n ELSE '' END + ' '\n"
                  "  FETCH NEXT FROM k INTO @id, @n END\n"
                  "SELECT @r, @@CURSOR_ROWS CLOSE k DEALLOCATE k")),
              QStringList{QStringLiteral("0:1uno 0:2nuevo -2: 0:4cuatro |4")});
}

TEST_F(Cursores, KeysetSobreUnaReunionGuardaLaClaveDeCadaTabla) {
    ok(QStringLiteral("CREATE TABLE L (Id int NOT NULL PRIMARY KEY, A int NOT NULL, Cant int NULL)"));
    ok(QStringLiteral("INSERT INTO L VALUES (10, 1, 5), (11, 1, 6), (12, 2, 7), (13, 4, 8)"));
    // Rows of either table changed or deleted after OPEN show at FETCH; a row
    // added is not in the keyset.
    const QString lote = QStringLiteral(
        "SET NOCOUNT ON DECLARE @n nvarchar(20), @c int, @r varchar(200) = ''\n"
        "DECLARE k CURSOR KEYSET FOR SELECT a.Nombre, l.Cant * 10 FROM A a JOIN L l ON l.A = "
        "a.Id ORDER BY l.Id OPEN k\n"
        "UPDATE L SET Cant = 9 WHERE Id = 11 UPDATE A SET Nombre = N'DOS' WHERE Id = 2\n"
        "%1\n"
        "FETCH NEXT FROM k INTO @n, @c WHILE @@FETCH_STATUS <> -1 BEGIN\n"
        "  SET @r += CASE WHEN @@FETCH_STATUS = 0 THEN @n + CAST(@c AS varchar(5)) ELSE '-2' END "
        "+ ' '\n"
        "  IF @@FETCH_STATUS = 0 UPDATE L SET Cant = Cant + 100 WHERE CURRENT OF k\n"
        "  FETCH NEXT FROM k INTO @n, @c END\n"
        "SELECT @r + '|' + CAST(@@CURSOR_ROWS AS varchar(5)) CLOSE k DEALLOCATE k\n"
        "SELECT SUM(Cant) FROM L WHERE Cant > 100");
    struct Caso {
        const char* cambio;
        QStringList esperado;
    };
    const Caso casos[] = {
        {"DELETE FROM L WHERE Id = 10 INSERT INTO L VALUES (14, 1, 1)",
         {"-2 uno90 DOS70 cuatro80 |4", "324"}},
        // The row of the other table gone is a row gone too.
        {"DELETE FROM A WHERE Id = 2", {"uno50 uno90 -2 cuatro80 |4", "322"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cambio);
        EXPECT_EQ(salida(lote.arg(QLatin1String(c.cambio))), c.esperado);
        ok(QStringLiteral("DELETE FROM L DELETE FROM A INSERT INTO A (Id, Nombre) VALUES (1, "
                          "N'uno'), (2, N'dos'), (3, N'tres'), (4, N'cuatro') INSERT INTO L "
                          "VALUES (10, 1, 5), (11, 1, 6), (12, 2, 7), (13, 4, 8)"));
    }
    // Computed columns of one table, and a grouping, which SQL Server copies.
    EXPECT_EQ(salida(QStringLiteral("SET NOCOUNT ON DECLARE @v int\n"
                                    "DECLARE k CURSOR KEYSET FOR SELECT Id * 2 + Veces FROM A ORDER "
                                    "BY Id OPEN k UPDATE A SET Veces = 12 WHERE Id = 1 FETCH NEXT FROM k "
                                    "INTO @v SELECT @v CLOSE k DEALLOCATE k\n"
                                    "DECLARE g CURSOR KEYSET FOR SELECT A, COUNT(*) FROM L GROUP "
                                    "BY A OPEN g DELETE FROM L FETCH LAST FROM g SELECT "
                                    "@@CURSOR_ROWS CLOSE g DEALLOCATE g")),
              (QStringList{QStringLiteral("14"), QStringLiteral("4|1"), QStringLiteral("3")}));
}

TEST_F(Cursores, DinamicoVeLoQueOtrasSentenciasCambianYSeConvierteComoSqlServer) {
    // At the first row, rows are added before and after it and one ahead is deleted.
    struct Caso {
        const char* clase;
        const char* consulta;
        const char* esperado;  // the ids fetched (-2 for a row gone), then @@CURSOR_ROWS
    };
    const Caso casos[] = {
        {"DYNAMIC", "ORDER BY Id", "1 2 4 9 |-1"},
        {"SCROLL DYNAMIC", "WHERE Id >= 2 ORDER BY Id DESC", "4 2 |-1"},
        // An order no index gives needs a sort: SQL Server makes it a keyset cursor.
        {"DYNAMIC", "ORDER BY Nombre", "4 2 -2 1 |4"},
        // A grouping can only be copied: static.
        {"DYNAMIC", "WHERE Id > 1 GROUP BY Id", "2 3 4 |3"},
        {"STATIC", "ORDER BY Id", "1 2 3 4 |4"},
        {"KEYSET", "ORDER BY Id", "1 2 -2 4 |4"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.clase) + " " + c.consulta);
        ok(QStringLiteral("DELETE FROM A WHERE Id IN (0, 9) IF NOT EXISTS (SELECT * FROM A WHERE "
                          "Id = 3) INSERT INTO A (Id, Nombre) VALUES (3, N'tres')"));
        EXPECT_EQ(salida(QStringLiteral(
                             "SET NOCOUNT ON DECLARE @id int, @r varchar(200) = '', @n int = 0\n"
                             "DECLARE c CURSOR %1 FOR SELECT Id FROM A %2 OPEN c\n"
                             "FETCH NEXT FROM c INTO @id WHILE @@FETCH_STATUS <> -1 BEGIN\n"
                             "  SET @r += CASE WHEN @@FETCH_STATUS = 0 THEN CAST(@id AS "
                             "varchar(5)) ELSE '-2' END + ' ' SET @n += 1\n"
                             "  IF @n = 1 BEGIN INSERT INTO A (Id, Nombre) VALUES (0, N'cero'), "
                             "(9, N'nueve') DELETE FROM A WHERE Id = 3 END\n"
                             "  FETCH NEXT FROM c INTO @id END\n"
                             "SELECT @r + '|' + CAST(@@CURSOR_ROWS AS varchar(5)) CLOSE c "
                             "DEALLOCATE c")
                             .arg(QLatin1String(c.clase), QLatin1String(c.consulta))),
                  QStringList{QLatin1String(c.esperado)});
    }
}

TEST_F(Cursores, DinamicoSigueEnSuFilaYSeActualizaPorPosicion) {
    // The current row deleted: PRIOR and NEXT are the rows around where it was.
    EXPECT_EQ(salida(QStringLiteral(
                  "SET NOCOUNT ON DECLARE @id int, @r varchar(50) = ''\n"
                  "DECLARE c SCROLL CURSOR DYNAMIC FOR SELECT Id FROM A ORDER BY Id OPEN c\n"
                  "FETCH NEXT FROM c INTO @id FETCH NEXT FROM c INTO @id\n"
                  "DELETE FROM A WHERE Id = 2 FETCH PRIOR FROM c INTO @id\n"
                  "SET @r += CAST(@id AS varchar(5)) + ','\n"
                  "FETCH NEXT FROM c INTO @id DELETE FROM A WHERE Id = 3 FETCH NEXT FROM c INTO @id\n"
                  "SET @r += CAST(@id AS varchar(5)) SELECT @r CLOSE c DEALLOCATE c")),
              QStringList{QStringLiteral("1,4")});
    // A loop that updates its current row and adds one ahead of it reaches every
    // row once, the new one too.
    EXPECT_EQ(salida(QStringLiteral(
                  "SET NOCOUNT ON DECLARE @id int\n"
                  "DECLARE c CURSOR DYNAMIC FOR SELECT Id FROM A ORDER BY Id OPEN c\n"
                  "FETCH NEXT FROM c INTO @id WHILE @@FETCH_STATUS = 0 BEGIN\n"
                  "  UPDATE A SET Veces = Veces + 1 WHERE CURRENT OF c\n"
                  "  IF @id = 1 INSERT INTO A (Id, Nombre) VALUES (7, N'siete')\n"
                  "  FETCH NEXT FROM c INTO @id END\n"
                  "SELECT COUNT(*), MIN(Veces), MAX(Veces) FROM A CLOSE c DEALLOCATE c")),
              QStringList{QStringLiteral("3|1|1")});
    struct Caso {
        const char* lote;
        int error;
    };
    const Caso casos[] = {
        {"DECLARE c CURSOR DYNAMIC FOR SELECT Id FROM A OPEN c FETCH ABSOLUTE 1 FROM c", 16925},
        {"DECLARE c CURSOR FORWARD_ONLY DYNAMIC FOR SELECT Id FROM A OPEN c FETCH PRIOR FROM c",
         16911},
        {"DECLARE c CURSOR DYNAMIC FOR SELECT a.Id FROM A a JOIN A b ON b.Id = a.Id OPEN c",
         50000},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.lote);
        EXPECT_EQ(falla(QString::fromLatin1(c.lote)).NativeError, c.error);
        ok(QStringLiteral("DEALLOCATE c"));
    }
}

TEST_F(Cursores, UnProcedimientoDevuelveSuCursorAbiertoPorUnParametro) {
    ok(QStringLiteral("CREATE PROCEDURE Abre @desde int, @c CURSOR VARYING OUTPUT AS "
                      "SET @c = CURSOR FORWARD_ONLY STATIC FOR SELECT Nombre FROM A WHERE Id >= "
                      "@desde ORDER BY Id OPEN @c"));
    // The caller's variable gets the open cursor, positioned where the procedure left it.
    EXPECT_EQ(salida(QStringLiteral(
                  "DECLARE @c CURSOR, @n nvarchar(20), @r nvarchar(100) = N''\n"
                  "EXEC Abre 2, @c OUTPUT\n"
                  "FETCH NEXT FROM @c INTO @n WHILE @@FETCH_STATUS = 0 BEGIN\n"
                  "  SET @r += @n + N' ' FETCH NEXT FROM @c INTO @n END\n"
                  "CLOSE @c DEALLOCATE @c\n"
                  "EXEC Abre @desde = 4, @c = @c OUTPUT FETCH NEXT FROM @c INTO @n\n"
                  "SELECT @r + @n")),
              QStringList{QStringLiteral("dos tres cuatro cuatro")});
    struct Caso {
        const char* lote;
        int error;
    };
    const Caso casos[] = {
        // Without OUTPUT the caller's variable gets nothing.
        {"DECLARE @c CURSOR EXEC Abre 1, @c FETCH NEXT FROM @c", 16950},
        {"CREATE PROCEDURE Mal @c CURSOR OUTPUT AS RETURN", 102},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.lote);
        EXPECT_EQ(falla(QString::fromLatin1(c.lote)).NativeError, c.error);
    }
}

class TablasVariables : public Cursores {};

TEST_F(TablasVariables, ColumnasRestriccionesYUsoEnCadaSentencia) {
    EXPECT_EQ(salida(QStringLiteral(
                  "SET NOCOUNT ON\n"
                  "DECLARE @t TABLE (N int IDENTITY(1, 1) PRIMARY KEY, Id int NOT NULL, "
                  "Nota nvarchar(5) NOT NULL DEFAULT N'sí', Importe money NULL)\n"
                  "INSERT INTO @t (Id, Importe) SELECT Id, Id * 1.5 FROM A WHERE Id <= 3\n"
                  "INSERT @t (Id, Nota) VALUES (9, N'otra')\n"
                  "UPDATE @t SET Importe = Importe * 2 WHERE Id = 2\n"
                  "DELETE FROM @t WHERE Id = 1\n"
                  "SELECT x.N, x.Id, x.Nota, x.Importe, a.Nombre FROM @t AS x "
                  "LEFT JOIN A a ON a.Id = x.Id ORDER BY x.N\n"
                  "SELECT COUNT(*) FROM A, @t t WHERE A.Id = t.Id")),
              (QStringList{QStringLiteral("2|2|sí|6|dos"), QStringLiteral("3|3|sí|4.5|tres"),
                           QStringLiteral("4|9|otra|NULL|NULL"), QStringLiteral("2")}));
    EXPECT_EQ(falla(QStringLiteral("DECLARE @t TABLE (Id int PRIMARY KEY) "
                                   "INSERT @t VALUES (1) INSERT @t VALUES (1)"))
                  .NativeError,
              2627);
    EXPECT_EQ(falla(QStringLiteral("DECLARE @t TABLE (C nvarchar(2)) INSERT @t VALUES (N'abc')"))
                  .NativeError,
              8152);
}

TEST_F(TablasVariables, DuranLoQueSuLoteOProcedimientoYNoLasDeshaceRollback) {
    EXPECT_EQ(salida(QStringLiteral(
                  "DECLARE @t TABLE (Id int)\n"
                  "INSERT @t VALUES (1)\n"
                  "BEGIN TRAN\n"
                  "  INSERT @t VALUES (2)\n"
                  "  DECLARE @u TABLE (Id int) INSERT @u VALUES (7)\n"
                  "  UPDATE A SET Veces = 5\n"
                  "ROLLBACK\n"
                  "SELECT (SELECT COUNT(*) FROM @t), (SELECT COUNT(*) FROM @u), "
                  "(SELECT MAX(Veces) FROM A)")),
              QStringList{QStringLiteral("2|1|0")});
    // The same inside CATCH after an error under XACT_ABORT.
    EXPECT_EQ(salida(QStringLiteral("SET XACT_ABORT ON DECLARE @log TABLE (Paso nvarchar(10))\n"
                                    "BEGIN TRY BEGIN TRAN\n"
                                    "  INSERT @log VALUES (N'antes')\n"
                                    "  INSERT INTO A (Id) VALUES (1)\n"
                                    "  COMMIT\n"
                                    "END TRY BEGIN CATCH ROLLBACK INSERT @log VALUES (N'catch') "
                                    "END CATCH\n"
                                    "SELECT Paso FROM @log")),
              (QStringList{QStringLiteral("antes"), QStringLiteral("catch")}));
    // Gone after its batch: the next one has not declared it.
    EXPECT_EQ(falla(QStringLiteral("SELECT * FROM @t")).NativeError, 1087);
    // A DECLARE that runs again in a loop keeps the rows.
    EXPECT_EQ(salida(QStringLiteral("DECLARE @i int = 0 WHILE @i < 3 BEGIN SET @i += 1 "
                                    "DECLARE @t TABLE (Id int) INSERT @t VALUES (@i) END "
                                    "SELECT SUM(Id) FROM @t")),
              QStringList{QStringLiteral("6")});
}

TEST_F(TablasVariables, CadaAmbitoTieneLasSuyas) {
    ok(QStringLiteral("CREATE PROCEDURE Llenar @n int AS\n"
                      "DECLARE @t TABLE (Id int) INSERT @t VALUES (@n), (@n)\n"
                      "DECLARE @m int = @n - 1 IF @m > 0 EXEC Llenar @m\n"
                      "SELECT COUNT(*), MIN(Id) FROM @t"));
    EXPECT_EQ(salida(QStringLiteral("SET NOCOUNT ON DECLARE @t TABLE (Id int) "
                                    "INSERT @t VALUES (100)\n"
                                    "EXEC Llenar 2\n"
                                    "SELECT COUNT(*), MIN(Id) FROM @t")),
              (QStringList{QStringLiteral("2|1"), QStringLiteral("2|2"),
                           QStringLiteral("1|100")}));
    // A procedure that uses a table variable it does not declare is refused when created.
    EXPECT_EQ(falla(QStringLiteral("CREATE PROCEDURE Mal AS SELECT * FROM @t")).NativeError, 1087);
}

}  // namespace
}  // namespace prueba
