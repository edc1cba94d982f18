// INSERT and UPDATE convert each value to its column's type with SQL Server's
// rules, or fail with its error and store nothing; dates follow the session's
// DATEFORMAT and LANGUAGE, which each login starts from.
#include "Fixture.h"

#include <sqlite3.h>

namespace prueba {
namespace {

class ColumnasEstrictas : public ServidorLocal {
  protected:
    void SetUp() override {
        ServidorLocal::SetUp();
        ok(QStringLiteral(
            "CREATE TABLE P (id int IDENTITY(1,1) PRIMARY KEY, n int NULL, f datetime NULL, "
            "m money NULL, d decimal(10,2) NULL, s smallint NULL, t tinyint NULL, "
            "c nvarchar(5) NULL, nn int NOT NULL DEFAULT 0, sd smalldatetime NULL, "
            "fd date NULL)"));
    }

    long filasEnP() { return valor(QStringLiteral("SELECT COUNT(*) FROM P")).toLongLong(); }
};

TEST_F(ColumnasEstrictas, ValoresQueNoCabenEnSuTipoFallanSinGuardarNada) {
    comprobarErrores({
        {"INSERT INTO P (n) VALUES ('notanumber')", 245},
        {"INSERT INTO P (n) VALUES ('99999999999')", 248},
        {"INSERT INTO P (t) VALUES (300)", 220},
        {"INSERT INTO P (s) VALUES (70000)", 220},
        {"INSERT INTO P (n) VALUES (3000000000)", 8115},
        {"INSERT INTO P (d) VALUES ('abc')", 8114},
        {"INSERT INTO P (d) VALUES (123456789.12)", 8115},
        {"INSERT INTO P (m) VALUES ('diez')", 235},
        {"INSERT INTO P (f) VALUES ('ayer')", 241},
        {"INSERT INTO P (f) VALUES ('2021-02-30')", 242},
        {"INSERT INTO P (c) VALUES ('abcdef')", 8152},
        {"INSERT INTO P (nn) VALUES (NULL)", 515},
        {"INSERT INTO P (n, f) VALUES (1, '2021-01-01'), (2, 'nunca')", 241},
        {"INSERT INTO P VALUES (1, NULL)", 213},
    });
    EXPECT_EQ(filasEnP(), 0);
    ok(QStringLiteral("INSERT INTO P (n) VALUES (1)"));
    EXPECT_EQ(falla(QStringLiteral("UPDATE P SET n = 'x'")).NativeError, 245);
    EXPECT_EQ(falla(QStringLiteral("UPDATE P SET f = 'x' WHERE n = 1")).NativeError, 241);
    EXPECT_EQ(valor(QStringLiteral("SELECT n FROM P")).toInt(), 1);
}

TEST_F(ColumnasEstrictas, CadaColumnaGuardaElValorDeSuTipo) {
    ok(QStringLiteral(
        "SET DATEFORMAT mdy\n"
        "INSERT INTO P (n, f, m, d, t, sd, fd) VALUES ('12', '7/4/1996', '$1,234.5', "
        "'2.675', '7', '7/16/1996 10:00:29.999', '2021-01-02 23:00')"));
    ok(QStringLiteral("INSERT INTO P VALUES (2.9, '2021/1/1', 0.1, 1, 1, 2, 'a', 5, NULL, NULL)"));
    const auto f = filas(QStringLiteral("SELECT n, f, m, d, t, sd, fd FROM P ORDER BY id"));
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0][0], QVariant(12));
    EXPECT_EQ(f[0][1].toDateTime(), QDateTime(QDate(1996, 7, 4), QTime(0, 0)));
    EXPECT_DOUBLE_EQ(f[0][2].toDouble(), 1234.5);
    EXPECT_DOUBLE_EQ(f[0][3].toDouble(), 2.68);
    EXPECT_EQ(f[0][5].toDateTime(), QDateTime(QDate(1996, 7, 16), QTime(10, 1)));
    EXPECT_EQ(f[0][6].toDateTime(), QDateTime(QDate(2021, 1, 2), QTime(0, 0)));
    EXPECT_EQ(f[1][0], QVariant(2));  // the identity column is left out of the implicit list
    EXPECT_EQ(f[1][1].toDateTime(), QDateTime(QDate(2021, 1, 1), QTime(0, 0)));
    EXPECT_EQ(valor(QStringLiteral("SELECT YEAR(f) FROM P WHERE n = 12")).toInt(), 1996);
    // yyyymmdd compares as a date, not as a number.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM P WHERE f >= '19960704' AND "
                                   "f < '19960705'"))
                  .toInt(),
              1);
    EXPECT_EQ(valor(QStringLiteral("SELECT MAX(f) FROM P")).toDateTime(),
              QDateTime(QDate(2021, 1, 1), QTime(0, 0)));
    ok(QStringLiteral("UPDATE P SET m = m + 0.2 WHERE n = 2"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM P WHERE m = 0.3")).toInt(), 1);
    ok(QStringLiteral("UPDATE P SET f = '20210315', n = '7' WHERE n = 2"));
    EXPECT_EQ(valor(QStringLiteral("SELECT MONTH(f) FROM P WHERE n = 7")).toInt(), 3);
}

TEST_F(ColumnasEstrictas, DateformatYLanguageCambianLaLecturaDeLaSesion) {
    ok(QStringLiteral("SET DATEFORMAT dmy INSERT INTO P (n, f) VALUES (1, '7/4/1996')"));
    ok(QStringLiteral("SET DATEFORMAT ydm INSERT INTO P (n, f) VALUES (2, '96/7/4')"));
    const auto r =
        ok(QStringLiteral("SET LANGUAGE us_english INSERT INTO P (n, f) VALUES (3, '7/4/1996')"));
    ASSERT_FALSE(r.messages.empty());
    EXPECT_EQ(r.messages.front().NativeError, 5703);
    EXPECT_EQ(r.messages.front().Description,
              QStringLiteral("Changed language setting to us_english."));
    ok(QStringLiteral("SET LANGUAGE Spanish INSERT INTO P (n, f) VALUES (4, '7/4/1996')"));
    ok(QStringLiteral("INSERT INTO P (n, f) VALUES (5, '2021-01-02')"));  // datetime: ydm
    const auto f = filas(QStringLiteral("SELECT CONVERT(varchar(10), f, 120) FROM P ORDER BY n"));
    ASSERT_EQ(f.size(), 5u);
    EXPECT_EQ(f[0][0].toString(), QStringLiteral("1996-04-07"));
    EXPECT_EQ(f[1][0].toString(), QStringLiteral("1996-04-07"));
    EXPECT_EQ(f[2][0].toString(), QStringLiteral("1996-07-04"));
    EXPECT_EQ(f[3][0].toString(), QStringLiteral("1996-04-07"));
    EXPECT_EQ(f[4][0].toString(), QStringLiteral("2021-02-01"));
    EXPECT_EQ(valor(QStringLiteral("SELECT CONVERT(varchar(30), CAST('20210102 14:05' AS "
                                   "datetime), 100)"))
                  .toString(),
              QStringLiteral("Ene  2 2021  2:05PM"));
    EXPECT_EQ(falla(QStringLiteral("SET DATEFORMAT xyz")).NativeError, 2741);
    EXPECT_EQ(falla(QStringLiteral("SET LANGUAGE Klingon")).NativeError, 2732);
    // A comparison with a literal reads the literal under the session's rules.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM P WHERE f = '07/04/1996'")).toInt(), 3);
}

TEST_F(ColumnasEstrictas, ElIdiomaDeCadaLoginEmpiezaSuSesion) {
    // The new logins have no user in Gestion: they connect to master, as guest.
    ok(QStringLiteral("CREATE LOGIN familia WITH PASSWORD = 'clave2', DEFAULT_LANGUAGE = Español"));
    ok(QStringLiteral("CREATE LOGIN visita WITH PASSWORD = 'clave3'"));
    EXPECT_EQ(falla(QStringLiteral("CREATE LOGIN visita WITH PASSWORD = 'x'")).NativeError, 15025);
    EXPECT_EQ(
        falla(QStringLiteral("ALTER LOGIN nadie WITH DEFAULT_LANGUAGE = us_english")).NativeError,
        15151);
    auto fecha = [&](const char* login, const char* clave) {
        auto c = ado::embedded::abrir(servidor, QStringLiteral("master"), QString::fromUtf8(login),
                                      QString::fromUtf8(clave));
        const auto r = c->ejecutar(QStringLiteral("SELECT CONVERT(varchar(10), CAST('7/4/1996' "
                                                  "AS datetime), 120)"),
                                   30);
        return r.filas->rows.front().front().toString();
    };
    EXPECT_EQ(fecha("familia", "clave2"), QStringLiteral("1996-04-07"));
    EXPECT_EQ(fecha("visita", "clave3"), QStringLiteral("1996-07-04"));
    ok(QStringLiteral("ALTER LOGIN visita WITH DEFAULT_LANGUAGE = Spanish"));
    EXPECT_EQ(fecha("visita", "clave3"), QStringLiteral("1996-04-07"));
    // Only an administrator changes other logins (SQL Server's 15151 for ALTER LOGIN).
    auto visita = ado::embedded::abrir(servidor, QStringLiteral("master"),
                                       QStringLiteral("visita"), QStringLiteral("clave3"));
    try {
        visita->ejecutar(QStringLiteral("ALTER LOGIN familia WITH DEFAULT_LANGUAGE = us_english"),
                         30);
        ADD_FAILURE() << "a plain login altered another";
    } catch (const ado::FalloProveedor& f) {
        EXPECT_EQ(f.records.front().NativeError, 15151);
    }
    EXPECT_EQ(fecha("familia", "clave2"), QStringLiteral("1996-04-07"));
}

TEST_F(ColumnasEstrictas, UnMasterDeAntesSinIdiomasSigueAbriendo) {
    cn.reset();
    const QString master =
        ado::embedded::raizDatos() + QLatin1Char('/') + servidor + QStringLiteral("/master.sqlite");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(master.toUtf8().constData(), &db), SQLITE_OK);
    // The logins table as servers made before languages kept it.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE viejo AS SELECT nombre, hash, administrador FROM "
                           "qx_logins; DROP TABLE qx_logins; CREATE TABLE qx_logins(nombre TEXT "
                           "NOT NULL COLLATE NOCASE PRIMARY KEY, hash TEXT NOT NULL, "
                           "administrador INTEGER NOT NULL DEFAULT 0); INSERT INTO qx_logins "
                           "SELECT * FROM viejo; DROP TABLE viejo",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
    cn = ado::embedded::abrir(servidor, QStringLiteral("Gestion"), QStringLiteral("admin"),
                              QStringLiteral("clave"));
    EXPECT_EQ(valor(QStringLiteral("SELECT CONVERT(varchar(10), CAST('7/4/1996' AS datetime), "
                                   "120)"))
                  .toString(),
              QStringLiteral("1996-07-04"));
}

TEST_F(ColumnasEstrictas, InsertSelectConvierteComoValues) {
    ok(
        QStringLiteral("CREATE TABLE Origen (texto nvarchar(20) NULL, numero float NULL)\n"
                       "INSERT INTO Origen VALUES ('12', 2.675), ('07/04/1996', 0.1)"));
    comprobarErrores({
        {"INSERT INTO P (n) SELECT 'notanumber'", 245},
        {"INSERT INTO P (n) SELECT texto FROM Origen", 245},
        {"INSERT INTO P (t) SELECT 300", 220},
        {"INSERT INTO P (d) SELECT 123456789.12", 8115},
        {"INSERT INTO P (f) SELECT texto FROM Origen", 241},
        {"INSERT INTO P (c) SELECT 'abcdef'", 8152},
        {"INSERT INTO P (nn) SELECT NULL", 515},
    });
    EXPECT_EQ(filasEnP(), 0);
    ok(
        QStringLiteral("SET DATEFORMAT mdy\n"
                       "INSERT INTO P (n, d, m, f) SELECT TOP 1 texto, numero, numero, '7/4/1996' "
                       "FROM Origen ORDER BY texto DESC\n"
                       "INSERT INTO P (n, f) SELECT n + 1, f FROM P"));
    const auto f = filas(QStringLiteral("SELECT n, d, m, f FROM P ORDER BY id"));
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0][0], QVariant(12));
    EXPECT_EQ(f[0][1].toString(), QStringLiteral("2.68"));
    EXPECT_EQ(f[0][2].toString(), QStringLiteral("2.675"));
    EXPECT_EQ(f[0][3].toDateTime(), QDateTime(QDate(1996, 7, 4), QTime(0, 0)));
    EXPECT_EQ(f[1][0], QVariant(13));
    EXPECT_EQ(f[1][3].toDateTime(), QDateTime(QDate(1996, 7, 4), QTime(0, 0)));
}

TEST_F(ColumnasEstrictas, LiteralesDeOtraFormaSeConviertenAunqueLaSentenciaSeRepita) {
    // The same statement with literals of other digits or decimals is still
    // converted (and refused) as its first run was not.
    ok(QStringLiteral("INSERT INTO P (t, d, m) VALUES (7, 1.25, 3)"));
    EXPECT_EQ(falla(QStringLiteral("INSERT INTO P (t, d, m) VALUES (300, 1.25, 3)")).NativeError,
              220);
    EXPECT_EQ(
        falla(QStringLiteral("INSERT INTO P (t, d, m) VALUES (7, 123456789.25, 3)")).NativeError,
        8115);
    ok(QStringLiteral("INSERT INTO P (t, d, m) VALUES (8, 1.255, 3.14159)"));
    const auto f = filas(QStringLiteral("SELECT t, d, m FROM P ORDER BY id"));
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0][1].toString(), QStringLiteral("1.25"));
    EXPECT_EQ(f[1][1].toString(), QStringLiteral("1.26"));
    EXPECT_EQ(f[1][2].toString(), QStringLiteral("3.1416"));
}

}  // namespace
}  // namespace prueba
