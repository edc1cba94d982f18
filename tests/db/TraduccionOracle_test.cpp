// SQL Server syntax rewritten for Oracle, as text.
#include "db/TraduccionOracle.h"
#include "db/DB_Dll.h"

#include <gtest/gtest.h>

namespace o = db::oracle;

namespace {

const QString kF = QStringLiteral("'DD/MM/YYYY'");

TEST(TraduccionOracle, Reglas) {
    struct Caso {
        QString entrada;
        QString salida;
    };
    const Caso casos[] = {
        {"SELECT TOP 10 * FROM T", "SELECT * FROM T WHERE ROWNUM <= 10"},
        {"SELECT top 5 A FROM T WHERE B = 1 ORDER BY A",
         "SELECT A FROM T WHERE B = 1 AND ROWNUM <= 5 ORDER BY A"},
        {"SELECT TOP 3 A, COUNT(*) FROM T GROUP BY A",
         "SELECT A, COUNT(*) FROM T WHERE ROWNUM <= 3 GROUP BY A"},
        {"SELECT LEN(A), len  (B) FROM T", "SELECT LENGTH(A), LENGTH(B) FROM T"},
        {"SELECT [Mi Campo] FROM [Mi Tabla]", "SELECT \"Mi Campo\" FROM \"Mi Tabla\""},
        {"SELECT * FROM T WHERE T.FECHA >= '31/12/2026' AND FECHAD < '2027-01-05'",
         "SELECT * FROM T WHERE TO_DATE(TO_CHAR(T.FECHA," + kF + ")," + kF +
             ") >= TO_DATE('31/12/2026'," + kF + ") AND TO_DATE(TO_CHAR(FECHAD," + kF + ")," + kF +
             ") < TO_DATE('05/01/2027'," + kF + ")"},
        // Date columns are only rewritten in the condition, not in the column list
        // nor inside a literal.
        {"SELECT FECHA FROM T WHERE NOMBRE = 'FECHA'",
         "SELECT FECHA FROM T WHERE NOMBRE = 'FECHA'"},
        {"SELECT A FROM T WHERE [FECHA DESDE] = 1",
         "SELECT A FROM T WHERE TO_DATE(TO_CHAR(\"FECHA DESDE\"," + kF + ")," + kF + ") = 1"},
        {"SELECT A FROM T WHERE X = TO_DATE('01/02/2026','DD/MM/YYYY')",
         "SELECT A FROM T WHERE X = TO_DATE('01/02/2026','DD/MM/YYYY')"},
        {"SELECT Charindex('a',B) FROM T", "SELECT InStr('a',B) FROM T"},
        {"SELECT CONVERT(NVARCHAR,X,103), CONVERT(INT,Y) FROM T",
         "SELECT TO_CHAR(X,'DD/MM/YYYY'), TO_NUMBER(Y) FROM T"},
        {"SELECT A FROM T WHERE B = '' OR C=''", "SELECT A FROM T WHERE B  IS NULL  OR C IS NULL "},
        {"SELECT SUBSTRING(A,1,2), ISNULL(B,0) FROM T", "SELECT SUBSTR(A,1,2), NVL(B,0) FROM T"},
        // Not a date: left as text.
        {"SELECT A FROM T WHERE X = '31/02/2026'", "SELECT A FROM T WHERE X = '31/02/2026'"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(o::traducir(c.entrada), c.salida) << c.entrada.toStdString();
    }
    EXPECT_EQ(o::traducir(QStringLiteral("len")), QStringLiteral("LENGTH"));
    EXPECT_EQ(o::traducir(QStringLiteral("Clientes")), QStringLiteral("Clientes"));
    EXPECT_EQ(o::columnasFecha().size(), 86);
}

TEST(TraduccionOracle, SoloConConexionOracle) {
    db::DB_Dll base;
    base.gConnString = QStringLiteral("PROVIDER=SQLOLEDB;Server=S;");
    EXPECT_EQ(base.ORACLE_Dicc(QStringLiteral("SELECT TOP 1 * FROM T")),
              QStringLiteral("SELECT TOP 1 * FROM T"));
    base.gConnString = QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=X;");
    EXPECT_EQ(base.ORACLE_Dicc(QStringLiteral("SELECT TOP 1 * FROM T")),
              QStringLiteral("SELECT * FROM T WHERE ROWNUM <= 1"));
}

TEST(TraduccionOracle, PartirLote) {
    const QString lote = QStringLiteral(
        "SET NOCOUNT ON\r\nBEGIN TRANSACTION\r\nINSERT INTO T VALUES ('UPDATE x')\r\nGO\r\n"
        "update T set a = 1\nIF NOT EXISTS (SELECT 1) CREATE TABLE Y (a int)\r\n"
        "COMMIT TRANSACTION\r\nBEGIN TRANS DELETE FROM T ROLLBACK TRANS");
    const QStringList esperadas = {
        "SET TRANSACTION",
        "INSERT INTO T VALUES ('UPDATE x')",
        "update T set a = 1",
        "IF NOT EXISTS (SELECT 1)",
        "CREATE TABLE Y (a int)",
        "COMMIT",
        "SET TRANSACTION",
        "DELETE FROM T",
        "ROLLBACK",
    };
    EXPECT_EQ(o::partirLote(lote), esperadas);
    EXPECT_TRUE(o::soloSqlServer(QStringLiteral("IF NOT EXISTS (SELECT 1)")));
    EXPECT_TRUE(o::soloSqlServer(QStringLiteral("set nocount off")));
    EXPECT_FALSE(o::soloSqlServer(QStringLiteral("DELETE FROM T")));
}

}  // namespace
