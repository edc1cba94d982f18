// The statement forms the program sends, each with SQL Server's outcome.
#include "Fixture.h"
#include "ado/embedded/Lexico.h"

#include <QDateTime>

namespace prueba {
namespace {

class Sentencias : public ServidorLocal {
  protected:
    void SetUp() override {
        ServidorLocal::SetUp();
        ok(QStringLiteral(
            "CREATE TABLE [dbo].[Control_Acceso] ([id] [int] IDENTITY (1, 1) NOT NULL, "
            "[Maquina] [nvarchar] (50) NULL, [Usuario] [nvarchar] (50) NULL, "
            "[Ingreso] [datetime] NULL, [NombreUsuario] nvarchar(50) NULL) ON [PRIMARY]"));
        ok(QStringLiteral(
            "CREATE TABLE TA_CONFIGURACION (Grupo nvarchar(50) NULL, Clave nvarchar(50) NOT NULL, "
            "Valor nvarchar(255) NULL, ValorAux nvarchar(255) NULL, PoliticaNegocio bit NULL)"));
        ok(QStringLiteral(
            "INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('G', 'THEME', '3')\n"
            "INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('G', 'Ñandú', 'sí')"));
    }
};

struct CasoValor {
    const char* sql;
    QVariant esperado;
};

TEST_F(Sentencias, ExpresionesConElSentidoDeSqlServer) {
    const CasoValor casos[] = {
        {"SELECT LEN('ab  ')", 2},
        {"SELECT ISNULL(NULL, 'x')", QStringLiteral("x")},
        {"SELECT CHARINDEX('B', 'abc')", 2},
        {"SELECT UPPER(N'ñandú')", QStringLiteral("ÑANDÚ")},
        {"SELECT SUBSTRING('abcdef', 2, 3)", QStringLiteral("bcd")},
        {"SELECT LTRIM(RTRIM('  x  '))", QStringLiteral("x")},
        {"SELECT 'a' + 'b' + 'c'", QStringLiteral("abc")},
        {"SELECT 1 + 2 * 3", 7},
        {"SELECT STR(12.5, 6, 1)", QStringLiteral("  12.5")},
        {"SELECT Clave + '-' + Valor FROM TA_CONFIGURACION WHERE Clave = 'THEME'",
         QStringLiteral("THEME-3")},
        {"SELECT Grupo + Clave FROM TA_CONFIGURACION WHERE Clave = 'THEME'",
         QStringLiteral("GTHEME")},
        {"SELECT Valor + 1 FROM TA_CONFIGURACION WHERE Clave = 'THEME'", 4},
        {"SELECT COUNT(*) FROM TA_CONFIGURACION WHERE Clave LIKE '%' + 'HEM' + '%'", 1},
        {"SELECT CASE WHEN 1 = 1 THEN 'x' + 'y' ELSE 'z' END + '!'", QStringLiteral("xy!")},
        {"SELECT (1 + 1) + -1", 1},
        {"SELECT 'a' + NULL", QVariant()},
        {"SELECT CONVERT(int, '12') + 1", 13},
        {"SELECT CAST('7' AS int)", 7},
        {"SELECT CONVERT(nvarchar(10), CONVERT(datetime, '2026-12-07'), 103)",
         QStringLiteral("07/12/2026")},
        {"SELECT SYSTEM_USER", QStringLiteral("admin")},
        {"SELECT CASE WHEN 'abc' LIKE 'A%' THEN 1 ELSE 0 END", 1},
        {"SELECT CASE WHEN 'b1' LIKE '[a-c][0-9]' THEN 1 ELSE 0 END", 1},
        {"SELECT @@TRANCOUNT", 0},
        {"SELECT COUNT(*) FROM TA_CONFIGURACION WHERE Clave = 'theme'", 1},
        {"SELECT COUNT(*) FROM TA_CONFIGURACION WHERE Clave = 'ÑANDÚ'", 1},
        {"SELECT COUNT(*) FROM TA_CONFIGURACION WHERE Clave = 'nandu'", 0},
        {"SELECT COUNT(*) FROM TA_CONFIGURACION WHERE Clave = 'theme   '", 1},
        {"SELECT VALOR FROM TA_CONFIGURACION with(nolock)  WHERE CLAVE = 'THEME'",
         QStringLiteral("3")},
        {"SELECT TOP 1 Valor FROM dbo.TA_CONFIGURACION (nolock) ORDER BY Clave DESC",
         QStringLiteral("sí")},
        {"SELECT COUNT(*) FROM (SELECT TOP 1 * FROM TA_CONFIGURACION) x", 1},
        {"SELECT /* comentario */ 1 -- otro\n", 1},
        {"SELECT [Valor] FROM [TA_CONFIGURACION] WHERE [Clave] = N'THEME'", QStringLiteral("3")},
        {"SELECT COUNT(*) FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = 'ta_configuracion'", 1},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(valor(QString::fromUtf8(c.sql)).toString(), c.esperado.toString()) << c.sql;
    }
}

TEST_F(Sentencias, LoteTransaccionalSeparadoPorRetornos) {
    // The transactional batch: "BEGIN TRANSACTION " and statements joined by carriage returns.
    const QString lote = QStringLiteral(
        "BEGIN TRANSACTION \r\r\rINSERT INTO Control_Acceso (Maquina,Usuario) VALUES "
        "('PC1','ANA')\r"
        "INSERT INTO Control_Acceso (Maquina,Usuario) VALUES ('PC2','LUIS')\r");
    ok(lote);
    EXPECT_EQ(cn->transCount(), 1);
    ok(QStringLiteral("COMMIT TRANSACTION"));
    EXPECT_EQ(cn->transCount(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso")).toInt(), 2);
    EXPECT_EQ(valor(QStringLiteral("SELECT MAX(id) FROM Control_Acceso")).toInt(), 2);

    ok(lote);
    ok(QStringLiteral("ROLLBACK TRANSACTION"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso")).toInt(), 2);
    EXPECT_EQ(falla(QStringLiteral("COMMIT TRANSACTION")).NativeError, 3902);
}

TEST_F(Sentencias, TransaccionesAnidadasCuentanComoSqlServer) {
    ok(QStringLiteral(
        "BEGIN TRAN\nBEGIN TRAN\nINSERT INTO Control_Acceso (Maquina) VALUES ('X')\nCOMMIT"));
    EXPECT_EQ(cn->transCount(), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT @@TRANCOUNT")).toInt(), 1);
    ok(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(cn->transCount(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso")).toInt(), 0);
}

TEST_F(Sentencias, XactAbortReviertePorCualquierError) {
    ok(QStringLiteral("CREATE TABLE K (c int NOT NULL CONSTRAINT PK_K PRIMARY KEY)"));
    falla(QStringLiteral(
        "SET XACT_ABORT ON\nBEGIN TRAN\nINSERT INTO K VALUES (1)\nINSERT INTO K VALUES (1)\n"
        "INSERT INTO K VALUES (2)\nCOMMIT"));
    EXPECT_EQ(cn->transCount(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM K")).toInt(), 0);
    falla(QStringLiteral(
        "SET XACT_ABORT OFF\nBEGIN TRAN\nINSERT INTO K VALUES (1)\nINSERT INTO K VALUES (1)\n"
        "INSERT INTO K VALUES (2)\nCOMMIT"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM K")).toInt(), 2);
}

TEST_F(Sentencias, VariasSentenciasConYSinPuntoYComa) {
    ok(QStringLiteral(
        "SET NOCOUNT ON; INSERT INTO Control_Acceso (Maquina) VALUES ('A');"
        "INSERT Control_Acceso (Maquina) VALUES ('B') UPDATE Control_Acceso SET Usuario = 'U' "
        "WHERE Maquina = 'b' DELETE Control_Acceso WHERE Maquina = 'A'"));
    const auto f = filas(QStringLiteral("SELECT Maquina, Usuario FROM Control_Acceso"));
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(ok(QStringLiteral("UPDATE Control_Acceso SET Usuario = 'V'")).recordsAffected, -1);
    EXPECT_EQ(ok(QStringLiteral("SET NOCOUNT OFF UPDATE Control_Acceso SET Usuario = 'W'"))
                  .recordsAffected,
              1);
    EXPECT_EQ(f[0][0].toString(), QStringLiteral("B"));
    EXPECT_EQ(f[0][1].toString(), QStringLiteral("U"));
}

TEST_F(Sentencias, IfExistsYExec) {
    ok(
        QStringLiteral("IF NOT EXISTS (SELECT * FROM TA_CONFIGURACION WHERE Clave = 'NUEVA') "
                       "INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('NUEVA', '1')"));
    ok(
        QStringLiteral("IF NOT EXISTS (SELECT * FROM TA_CONFIGURACION WHERE Clave = 'NUEVA') "
                       "INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('NUEVA', '2') "
                       "ELSE UPDATE TA_CONFIGURACION SET Valor = '3' WHERE Clave = 'NUEVA'"));
    EXPECT_EQ(valor(QStringLiteral("SELECT Valor FROM TA_CONFIGURACION WHERE Clave = 'NUEVA'"))
                  .toString(),
              QStringLiteral("3"));
    ok(QStringLiteral(
        "IF EXISTS(SELECT * FROM dbo.TA_CONFIGURACION)\n     EXEC('UPDATE TA_CONFIGURACION "
        "SET Valor = ''4'' WHERE Clave = ''NUEVA''')"));
    EXPECT_EQ(valor(QStringLiteral("SELECT Valor FROM TA_CONFIGURACION WHERE Clave = 'NUEVA'"))
                  .toString(),
              QStringLiteral("4"));
    ok(QStringLiteral("IF 1 = 0 BEGIN INSERT INTO TA_CONFIGURACION (Clave) VALUES ('NO') END"));
    EXPECT_EQ(
        valor(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIGURACION WHERE Clave = 'NO'")).toInt(),
        0);
}

TEST_F(Sentencias, FechasEscritasDeDistintasFormasSeComparanComoFechas) {
    // The family writes the day first: a session in Spanish reads dates so.
    ok(QStringLiteral("SET LANGUAGE Español"));
    ok(QStringLiteral(
        "INSERT INTO Control_Acceso (Maquina, Ingreso) VALUES ('A', '07/12/26 09:05')\n"
        "INSERT INTO Control_Acceso (Maquina, Ingreso) VALUES ('B', '20261207')\n"
        "INSERT INTO Control_Acceso (Maquina, Ingreso) VALUES ('C', '2025-01-31T23:59:59')"));
    EXPECT_EQ(
        valor(QStringLiteral(
                  "SELECT COUNT(*) FROM Control_Acceso WHERE Ingreso >= '2026-12-07T00:00:00'"))
            .toInt(),
        2);
    EXPECT_EQ(
        valor(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso WHERE Ingreso = '07/12/2026'"))
            .toInt(),
        1);
    const auto f =
        filas(QStringLiteral("SELECT Maquina, Ingreso FROM Control_Acceso ORDER BY Ingreso DESC"));
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0][0].toString(), QStringLiteral("A"));
    EXPECT_EQ(f[2][0].toString(), QStringLiteral("C"));
    EXPECT_EQ(f[0][1].toDateTime(), QDateTime(QDate(2026, 12, 7), QTime(9, 5)));
}

TEST_F(Sentencias, SentenciasQueSoloDifierenEnSusValoresDanCadaUnaSuResultado) {
    // Such statements share one prepared plan with the values bound.
    for (int i = 0; i < 5; ++i) {
        ok(QStringLiteral("INSERT INTO TA_CONFIGURACION (Clave, Valor, PoliticaNegocio) VALUES "
                          "('K%1', N'v%1', %2)")
               .arg(i)
               .arg(i % 2));
    }
    ok(QStringLiteral(
        "INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('M1', 'a'), ('M2', 'b')"));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(
            valor(QStringLiteral("SELECT Valor FROM TA_CONFIGURACION WHERE Clave = 'k%1'").arg(i))
                .toString(),
            QStringLiteral("v%1").arg(i));
    }
    EXPECT_EQ(
        valor(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIGURACION WHERE PoliticaNegocio = 1"))
            .toInt(),
        2);
    EXPECT_EQ(
        valor(QStringLiteral("SELECT Valor FROM TA_CONFIGURACION WHERE Clave = 'M2'")).toString(),
        QStringLiteral("b"));
    EXPECT_EQ(ok(QStringLiteral("UPDATE TA_CONFIGURACION SET Valor = 'z' WHERE Clave LIKE 'K%'"))
                  .recordsAffected,
              5);
    EXPECT_EQ(
        valor(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIGURACION WHERE Valor = 'Z'")).toInt(),
        5);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIGURACION WHERE Valor = 'z' + 'z'"))
                  .toInt(),
              0);
    EXPECT_EQ(
        valor(QStringLiteral(
                  "SELECT TOP 2 Clave FROM TA_CONFIGURACION WHERE Clave <> 'THEME' ORDER BY 1"))
            .toString(),
        QStringLiteral("K0"));
}

TEST_F(Sentencias, ElTextoDelLlamadorPuedeDesaparecer) {
    // The engine keeps what it caches: a batch given as borrowed characters runs again later.
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        std::vector<QChar> buffer;
        const QString texto =
            QStringLiteral("SELECT Valor FROM TA_CONFIGURACION WHERE Clave = 'THEME'");
        buffer.assign(texto.begin(), texto.end());
        const QString prestado =
            QString::fromRawData(buffer.data(), static_cast<qsizetype>(buffer.size()));
        EXPECT_EQ(valor(prestado).toString(), QStringLiteral("3"));
        std::fill(buffer.begin(), buffer.end(), QLatin1Char('x'));
    }
}

TEST_F(Sentencias, TablasTemporalesDeLaConexion) {
    ok(QStringLiteral("CREATE TABLE #TTEmp (Clave nvarchar(10) NULL, n int NULL)"));
    ok(QStringLiteral("INSERT INTO #TTEmp (Clave, n) SELECT Clave, 1 FROM TA_CONFIGURACION"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM #TTEmp WHERE Clave = 'theme'")).toInt(),
              1);
    EXPECT_EQ(
        valor(QStringLiteral("SELECT COUNT(*) FROM sysobjects WHERE name = '#TTEmp'")).toInt(), 0);
    ok(QStringLiteral(
        "SELECT Clave, Valor INTO #Copia FROM TA_CONFIGURACION WHERE Clave = 'THEME'"));
    EXPECT_EQ(valor(QStringLiteral("SELECT Valor FROM #Copia")).toString(), QStringLiteral("3"));
    ok(QStringLiteral("SELECT * INTO Respaldo FROM TA_CONFIGURACION"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Respaldo")).toInt(), 2);
    EXPECT_EQ(valor(QStringLiteral(
                        "SELECT CHARACTER_MAXIMUM_LENGTH FROM INFORMATION_SCHEMA.COLUMNS WHERE "
                        "TABLE_NAME = 'Respaldo' AND COLUMN_NAME = 'Valor'"))
                  .toInt(),
              255);
    EXPECT_EQ(falla(QStringLiteral("SELECT * INTO Respaldo FROM TA_CONFIGURACION")).NativeError,
              2714);
    // Their names, like every other, are matched without regard to case.
    EXPECT_EQ(falla(QStringLiteral("CREATE TABLE #ttemp (x int)")).NativeError, 2714);
    EXPECT_EQ(falla(QStringLiteral("SELECT Clave INTO #COPIA FROM TA_CONFIGURACION")).NativeError,
              2714);
    ok(QStringLiteral("DROP TABLE #copia"));
    ok(QStringLiteral("TRUNCATE TABLE #TTEmp"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM #TTEmp")).toInt(), 0);
    ok(QStringLiteral("DROP TABLE #TTEmp"));
    EXPECT_EQ(falla(QStringLiteral("DROP TABLE #TTEmp")).NativeError, 3701);
    EXPECT_EQ(falla(QStringLiteral("SELECT * FROM #TTEmp")).NativeError, 208);
}

TEST_F(Sentencias, VariablesYMensajes) {
    const auto r =
        ok(QStringLiteral("DECLARE @n int, @t nvarchar(10)\nSET @n = 2\nSET @t = 'THEME'\n"
                          "PRINT 'hola'\nSELECT Valor, @n FROM TA_CONFIGURACION WHERE Clave = @t"));
    ASSERT_TRUE(r.filas);
    EXPECT_EQ(r.filas->rows[0][1].toInt(), 2);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].Description, QStringLiteral("hola"));
}

// A long batch: a value 99,999 tokens after an IF condition gets its own plan,
// not the condition's.
TEST_F(Sentencias, ExpresionesLejanasDeUnLoteLargoNoSeConfunden) {
    const QString inicio = QStringLiteral("DECLARE @v int\nSET @v = 0\nIF 1 = 0 SET @v = -1\n");
    const auto tokens = ado::embedded::tokenizar(inicio);
    int condicion = 0;  // the "1" after the IF
    while (!tokens[static_cast<std::size_t>(condicion)].es("IF"))
        ++condicion;
    ++condicion;
    const int posicion = condicion + 99999;  // the "7" of SET @v = 7, three tokens after SET
    const auto relleno = [](int n) {         // 2 tokens more for each n
        return QStringLiteral("IF 1 IN (") + QStringLiteral("1, ").repeated(n) +
               QStringLiteral("1) SET @v = @v\n");
    };
    const auto contar = [](const QString& sql) {
        return static_cast<int>(ado::embedded::tokenizar(sql).size());
    };
    const int faltan = posicion - 3 - contar(inicio + relleno(0));
    QString lote = inicio + relleno(faltan / 2) + (faltan % 2 ? QStringLiteral(";") : QString());
    ASSERT_EQ(contar(lote) + 3, posicion);
    EXPECT_EQ(valor(lote + QStringLiteral("SET @v = 7\nSELECT @v")).toInt(), 7);
}

TEST_F(Sentencias, SelectQueAsignaVariables) {
    const auto r = ok(QStringLiteral(
        "DECLARE @n int, @v nvarchar(10)\nSELECT @n = COUNT(*) FROM TA_CONFIGURACION\n"
        "SELECT TOP 1 @v = Valor FROM TA_CONFIGURACION WHERE Clave = 'THEME'\n"
        "SELECT @n AS n, @v AS v"));
    ASSERT_TRUE(r.filas);
    EXPECT_EQ(r.filas->rows[0][0].toInt(), 2);
    EXPECT_EQ(r.filas->rows[0][1].toString(), QStringLiteral("3"));
}

TEST_F(Sentencias, LasSentenciasSinFallarSiguenTrasUnErrorDeFila) {
    // A key violation ends its statement; SQL Server goes on with the next one.
    ok(QStringLiteral(
        "CREATE TABLE K (c int NOT NULL CONSTRAINT PK_K PRIMARY KEY, d nvarchar(5))"));
    ok(QStringLiteral("INSERT INTO K (c) VALUES (1)"));
    try {
        cn->ejecutar(QStringLiteral("INSERT INTO K (c) VALUES (1)\nINSERT INTO K (c) VALUES (2)"),
                     30);
        ADD_FAILURE() << "no error";
    } catch (const ado::FalloProveedor& f) {
        EXPECT_EQ(f.records.front().NativeError, 2627);
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM K")).toInt(), 2);
}

TEST_F(Sentencias, EscrituraDirectaDesdeUnRecordset) {
    const auto f =
        ok(QStringLiteral("SELECT * FROM TA_CONFIGURACION with(nolock)  WHERE CLAVE = 'THEME'"));
    ASSERT_TRUE(f.filas);
    ASSERT_EQ(f.filas->baseTable, QStringLiteral("TA_CONFIGURACION"));
    cn->updateRow(f.filas->baseTable, f.filas->rowLocators.at(0), {QStringLiteral("Valor")},
                  {QVariant(QStringLiteral("9"))});
    EXPECT_EQ(valor(QStringLiteral("SELECT Valor FROM TA_CONFIGURACION WHERE Clave = 'THEME'"))
                  .toString(),
              QStringLiteral("9"));
    const QVariant loc = cn->insertRow(QStringLiteral("TA_CONFIGURACION"),
                                       {QStringLiteral("Clave"), QStringLiteral("PoliticaNegocio")},
                                       {QVariant(QStringLiteral("OTRA")), QVariant(true)});
    EXPECT_TRUE(loc.isValid());
    EXPECT_EQ(
        valor(QStringLiteral("SELECT PoliticaNegocio FROM TA_CONFIGURACION WHERE Clave = 'OTRA'"))
            .toBool(),
        true);
    try {
        cn->insertRow(QStringLiteral("TA_CONFIGURACION"), {QStringLiteral("Clave")},
                      {QVariant(QString(60, QLatin1Char('x')))});
        ADD_FAILURE() << "no error";
    } catch (const ado::FalloProveedor& e) {
        EXPECT_EQ(e.records.front().NativeError, 8152);
    }
    // A join is not a one-table SELECT: no write-through.
    const auto j =
        ok(QStringLiteral("SELECT a.Clave FROM TA_CONFIGURACION a INNER JOIN TA_CONFIGURACION b ON "
                          "a.Clave = b.Clave"));
    EXPECT_TRUE(j.filas->baseTable.isEmpty());
}

}  // namespace
}  // namespace prueba
