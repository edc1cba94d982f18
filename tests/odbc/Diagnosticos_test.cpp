// Diagnostic records, ADO numbers, type mapping and the statements the provider writes.
#include "ado/odbc/Diagnosticos.h"
#include "ado/Constantes.h"
#include "ado/odbc/SentenciasOdbc.h"
#include "ado/odbc/TiposOdbc.h"

#include "ado/odbc/Manejadores.h"  // ODBC's type numbers

#include "tests/odbc/Impresion.h"

#include <gtest/gtest.h>

namespace {

using namespace ado::odbc;

TEST(Diagnosticos, PrefijosDeLosControladores) {
    EXPECT_EQ(
        sinPrefijos(QStringLiteral(
            "[Microsoft][ODBC Driver 18 for SQL Server][SQL Server]Invalid object name 'X'.")),
        QStringLiteral("Invalid object name 'X'."));
    EXPECT_EQ(sinPrefijos(QStringLiteral("[FreeTDS][SQL Server]Login failed for user 'sa'.")),
              QStringLiteral("Login failed for user 'sa'."));
    EXPECT_EQ(sinPrefijos(QStringLiteral("[unixODBC][Driver Manager] Data source name not found")),
              QStringLiteral("Data source name not found"));
    EXPECT_EQ(sinPrefijos(QStringLiteral("Texto [con] corchetes")),
              QStringLiteral("Texto [con] corchetes"));
}

TEST(Diagnosticos, NumeroAdoPorSqlState) {
    const std::pair<const char*, long> casos[] = {
        {"42S02", ado::kNoSuchTable},     {"42000", ado::kErrorsInCommand},
        {"42S22", ado::kErrorsInCommand}, {"23000", ado::kIntegrityViolation},
        {"22001", ado::kDataOverflow},    {"08S01", ado::kProviderFailure},
        {"08001", ado::kProviderFailure}, {"HYT00", kQueryTimeout},
        {"28000", kAuthFailed},           {"22018", kCantConvertValue},
        {"HY000", ado::kErrorsInCommand}, {"IM002", ado::kProviderFailure},
        {"40001", ado::kProviderFailure},
    };
    for (const auto& [estado, numero] : casos) {
        EXPECT_EQ(numeroAdo(QString::fromLatin1(estado)), numero) << estado;
    }
    EXPECT_TRUE(esEnlacePerdido(QStringLiteral("08S01")));
    EXPECT_TRUE(esEnlacePerdido(QStringLiteral("08003")));
    EXPECT_FALSE(esEnlacePerdido(QStringLiteral("42000")));
    EXPECT_FALSE(esEnlacePerdido(QStringLiteral("08004")));
}

TEST(Diagnosticos, VariosRegistrosDeUnFallo) {
    // What SQL Server sends for a duplicate key inside a batch that also printed.
    const std::vector<RegistroDiag> registros = {
        {QStringLiteral("01000"), 0,
         QStringLiteral("[Microsoft][ODBC Driver 18 for SQL Server][SQL Server]antes")},
        {QStringLiteral("23000"), 2627,
         QStringLiteral(
             "[Microsoft][ODBC Driver 18 for SQL Server][SQL Server]Violation of PRIMARY "
             "KEY constraint 'PK_T'.")},
        {QStringLiteral("01000"), 3621,
         QStringLiteral("[Microsoft][ODBC Driver 18 for SQL Server][SQL Server]The statement has "
                        "been terminated.")},
    };
    const auto e = erroresDeFallo(registros, QStringLiteral("ODBC Driver 18 for SQL Server"), {});
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].Number, ado::kIntegrityViolation);  // the error leads, whatever came first
    EXPECT_EQ(e[0].NativeError, 2627);
    EXPECT_EQ(e[0].SQLState, QStringLiteral("23000"));
    EXPECT_EQ(e[0].Description, QStringLiteral("Violation of PRIMARY KEY constraint 'PK_T'."));
    EXPECT_EQ(e[0].Source, QStringLiteral("ODBC Driver 18 for SQL Server"));
    EXPECT_EQ(e[1].Description, QStringLiteral("antes"));
    EXPECT_EQ(e[1].Number, 0);
    EXPECT_EQ(e[2].NativeError, 3621);

    // A failed call that left only a warning (unixODBC: "Can't open lib").
    const auto solo = erroresDeFallo({{QStringLiteral("01000"), 0, QStringLiteral("[unixODBC]x")}},
                                     QStringLiteral("d"), {});
    EXPECT_EQ(solo.at(0).Number, ado::kProviderFailure);
    // A failed call without any record still explains itself.
    EXPECT_EQ(erroresDeFallo({}, QStringLiteral("d"), {}).at(0).Number, ado::kProviderFailure);
}

TEST(Diagnosticos, MensajesInformativosDeUnaLlamadaQueFunciono) {
    // PRINT and a changed database context arrive as class 01 records.
    const auto m = mensajesInformativos(
        {{QStringLiteral("01000"), 0,
          QStringLiteral("[Microsoft][ODBC Driver 18 for SQL Server][SQL Server]hola")},
         {QStringLiteral("01000"), 5701,
          QStringLiteral("[FreeTDS][SQL Server]Changed database context to 'EMPRESA'.")}},
        QStringLiteral("d"), {});
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].Description, QStringLiteral("hola"));
    EXPECT_EQ(m[0].Number, 0);
    EXPECT_EQ(m[1].NativeError, 5701);
    EXPECT_EQ(m[1].SQLState, QStringLiteral("01000"));
}

TEST(Diagnosticos, LaClaveNoApareceEnLosMensajes) {
    const auto e = erroresDeFallo({{QStringLiteral("28000"), 18456,
                                    QStringLiteral("Login failed: password 'Pa55word' refused")}},
                                  QStringLiteral("d"), QStringLiteral("Pa55word"));
    EXPECT_EQ(e.at(0).Description, QStringLiteral("Login failed: password '****' refused"));
}

TEST(Tipos, DeOdbcAAdo) {
    struct Caso {
        int sql;
        const char* nombre;
        unsigned long tamano;
        int ado;
        long definido;
    };
    const Caso casos[] = {
        {SQL_WVARCHAR, "nvarchar", 50, ado::adVarWChar, 50},
        {SQL_WVARCHAR, "nvarchar", 0, ado::adLongVarWChar, 1073741823},  // nvarchar(max)
        {SQL_VARCHAR, "varchar", 20, ado::adVarChar, 20},
        {SQL_WLONGVARCHAR, "ntext", 1073741823, ado::adLongVarWChar, 1073741823},
        {SQL_INTEGER, "int", 10, ado::adInteger, 4},
        {SQL_BIT, "bit", 1, ado::adBoolean, 2},
        {SQL_DOUBLE, "float", 53, ado::adDouble, 8},
        {SQL_FLOAT, "float", 53, ado::adDouble, 8},
        {SQL_TYPE_TIMESTAMP, "datetime", 23, ado::adDBTimeStamp, 16},
        {SQL_LONGVARBINARY, "image", 2147483647, ado::adLongVarBinary, 1073741823},
        {SQL_DECIMAL, "money", 19, ado::adCurrency, 8},
        {SQL_NUMERIC, "numeric", 18, ado::adNumeric, 19},
        {SQL_DECIMAL, "decimal", 18, ado::adNumeric, 19},
        {SQL_TINYINT, "tinyint", 3, ado::adUnsignedTinyInt, 1},
        {SQL_GUID, "uniqueidentifier", 36, ado::adGUID, 16},
        {SQL_CHAR, "char", 3, ado::adChar, 3},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const int t = tipoAdo(c.sql, QString::fromLatin1(c.nombre), c.tamano);
        EXPECT_EQ(t, c.ado);
        EXPECT_EQ(tamanoAdo(t, c.tamano), c.definido);
    }
}

TEST(Sentencias, TablaDeUnSelect) {
    const std::pair<const char*, const char*> casos[] = {
        {"SELECT * FROM TA_CONFIGURACION", "TA_CONFIGURACION"},
        {"SELECT TOP 1 * FROM ta_usuarios with(nolock)  WHERE LTRIM(RTRIM(nombre)) ='x' ",
         "ta_usuarios"},
        {"select a, b from dbo.[Mi Tabla] t WHERE x IN (SELECT y FROM z) ORDER BY a",
         "dbo.[Mi Tabla]"},
        {"SELECT * FROM AUX_ERR WITH (NOLOCK) WHERE 1=0", "AUX_ERR"},
        {"SELECT * FROM T WHERE n = 'a JOIN b, c'", "T"},
        {"SELECT * FROM A JOIN B ON A.x = B.x", ""},
        {"SELECT * FROM A, B", ""},
        {"SELECT MAX(x) AS MAYOR FROM T", ""},
        {"SELECT DISTINCT a FROM T", ""},
        {"SELECT a FROM T UNION SELECT a FROM U", ""},
        {"SELECT a, COUNT(*) FROM T GROUP BY a", ""},
        {"UPDATE T SET a = 1", ""},
        {"EXEC sp_help", ""},
    };
    for (const auto& [sql, tabla] : casos) {
        EXPECT_EQ(tablaUnica(QString::fromLatin1(sql)), QString::fromLatin1(tabla)) << sql;
    }
}

TEST(Sentencias, InsertYUpdate) {
    EXPECT_EQ(nombreCitado(QStringLiteral("dbo.[Mi Tabla]"), Dialecto::SqlServer),
              QStringLiteral("[dbo].[Mi Tabla]"));
    EXPECT_EQ(nombreCitado(QStringLiteral("a]b"), Dialecto::SqlServer), QStringLiteral("[a]]b]"));
    EXPECT_EQ(nombreCitado(QStringLiteral("ta_usuarios"), Dialecto::Oracle),
              QStringLiteral("ta_usuarios"));
    EXPECT_EQ(nombreCitado(QStringLiteral("Mi Tabla"), Dialecto::Oracle),
              QStringLiteral("\"Mi Tabla\""));

    EXPECT_EQ(
        sentenciaInsert(QStringLiteral("AUX_ERR"),
                        {QStringLiteral("Proceso"), QStringLiteral("Error")}, Dialecto::SqlServer),
        QStringLiteral("INSERT INTO [AUX_ERR] ([Proceso], [Error]) VALUES (?, ?)"));
    EXPECT_EQ(sentenciaUpdate(QStringLiteral("T"), {QStringLiteral("a"), QStringLiteral("b")},
                              {{QStringLiteral("id"), false}}, Dialecto::SqlServer, false),
              QStringLiteral("UPDATE [T] SET [a] = ?, [b] = ? WHERE [id] = ?"));
    EXPECT_EQ(sentenciaUpdate(QStringLiteral("T"), {QStringLiteral("a")},
                              {{QStringLiteral("a"), false}, {QStringLiteral("c"), true}},
                              Dialecto::SqlServer, true),
              QStringLiteral("UPDATE TOP (1) [T] SET [a] = ? WHERE [a] = ? AND [c] IS NULL"));
}

}  // namespace
