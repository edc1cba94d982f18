// What each login's statements may touch: the engine's own tables are out of
// reach of every login, whatever the spelling or the path to them.
#include "Fixture.h"

#include <string_view>

namespace {

class Permisos : public prueba::ServidorLocal {
  protected:
    void SetUp() override {
        ServidorLocal::SetUp();
        ado::embedded::crearLogin(servidor, QStringLiteral("estadisticas"), QStringLiteral("x"),
                                  false);
        ok(QStringLiteral("CREATE TABLE MA_CHOFERES (Codigo nvarchar(10), Nombre nvarchar(40))"));
        ok(QStringLiteral("INSERT INTO MA_CHOFERES VALUES ('C1', 'Ana')"));
        ok(QStringLiteral("CREATE TABLE qx_propia (x int)"));
        // The owner's rights, as a login of a server made before users existed keeps.
        ok(QStringLiteral("CREATE USER estadisticas; ALTER ROLE db_owner ADD MEMBER estadisticas"));
    }

    std::unique_ptr<ado::ConexionProveedor> conectar(const QString& login, const QString& clave,
                                                     const QString& base = QStringLiteral(
                                                         "Gestion")) {
        return ado::embedded::abrir(servidor, base, login, clave);
    }

    // 0 when the batch runs, else the number of its first error.
    static long numero(ado::ConexionProveedor& c, const QString& sql) {
        try {
            c.ejecutar(sql, 30);
            return 0;
        } catch (const ado::FalloProveedor& f) {
            return f.records.empty() ? -1 : f.records.front().NativeError;
        }
    }
};

struct Caso {
    const char* sql;
    long error;  // 0: runs
};

// The catalogue tables by any spelling and any statement; the catalogue views
// over them keep working.
const Caso kCatalogo[] = {
    {"SELECT * FROM qx_objetos", 208},
    {"SELECT name FROM [QX_OBJETOS]", 208},
    {"SELECT * FROM dbo.qx_columnas", 208},
    {"SELECT COUNT(*) FROM qx_objetos", 208},
    {"SELECT c.Nombre FROM MA_CHOFERES c JOIN qx_objetos o ON o.name = c.Nombre", 208},
    {"SELECT Nombre FROM MA_CHOFERES WHERE EXISTS (SELECT 1 FROM qx_objetos)", 208},
    {"SELECT COUNT(*) FROM qx_logins", 208},
    {"DELETE FROM qx_objetos", 208},
    {"UPDATE qx_objetos SET name = 'X' WHERE name = 'MA_CHOFERES'", 208},
    {"INSERT INTO qx_opciones(objeto, opcion, valor) VALUES (0, 'a', 'b')", 208},
    {"DECLARE @n int; SET @n = (SELECT COUNT(*) FROM qx_objetos)", 208},
    {"IF EXISTS (SELECT * FROM qx_columnas) PRINT 'si'", 208},
    {"EXEC('SELECT * FROM qx_objetos')", 208},
    {"SELECT * INTO Copia FROM qx_objetos", 208},
    {"SELECT COUNT(*) FROM sys.objects CROSS JOIN qx_objetos", 208},
    {"SELECT * FROM qx_claves_foraneas", 208},
    {"SELECT clave FROM Gestion.dbo.qx_columnas_foraneas", 208},
    {"SELECT * FROM [qx_estado_restricciones]", 208},
    {"SELECT * FROM qx_tipos", 208},
    {"UPDATE qx_dbts SET valor = 0", 208},
    {"SELECT * FROM qx_principales", 208},
    {"INSERT INTO qx_miembros VALUES ('db_owner', 'estadisticas')", 208},
    {"DELETE FROM qx_permisos", 208},
    {"SELECT COUNT(*) FROM qx_propia", 0},  // a table of the family's, not the engine's
    {"SELECT COUNT(*) FROM sysobjects", 0},
    {"SELECT COUNT(*) FROM sys.objects WHERE name = 'MA_CHOFERES'", 0},
    {"SELECT name FROM sys.columns WHERE object_id = OBJECT_ID('MA_CHOFERES')", 0},
    {"SELECT COUNT(*) FROM INFORMATION_SCHEMA.COLUMNS", 0},
    {"SELECT * FROM fn_listextendedproperty(NULL, NULL, NULL, NULL, NULL, NULL, NULL)", 0},
};

TEST_F(Permisos, NingunLoginTocaLasTablasDelCatalogo) {
    // A rowversion column: its triggers keep writing the engine's counter.
    ok(QStringLiteral("CREATE TABLE Versionada (x int, v rowversion)"));
    auto comun = conectar(QStringLiteral("estadisticas"), QStringLiteral("x"));
    for (ado::ConexionProveedor* c : {cn.get(), comun.get()}) {
        for (const Caso& k : kCatalogo) {
            EXPECT_EQ(numero(*c, QString::fromUtf8(k.sql)), k.error)
                << k.sql << (c == cn.get() ? " (sysadmin)" : "");
        }
    }
    EXPECT_EQ(numero(*comun, QStringLiteral("INSERT INTO Versionada(x) VALUES (1)")), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM sys.tables WHERE name = 'MA_CHOFERES'"))
                  .toInt(),
              1);
}

TEST_F(Permisos, NiPorUnaVistaPropiaNiPorElProveedor) {
    // A login's own view is no catalogue view, whatever its name.
    auto comun = conectar(QStringLiteral("estadisticas"), QStringLiteral("x"));
    ok(QStringLiteral("CREATE VIEW [sys.mias] AS SELECT name FROM qx_objetos"));
    EXPECT_EQ(numero(*comun, QStringLiteral("SELECT * FROM [sys.mias]")), 208);
    EXPECT_EQ(numero(*cn, QStringLiteral("CREATE VIEW Mia AS SELECT name FROM qx_objetos")), 0);
    EXPECT_EQ(numero(*comun, QStringLiteral("SELECT * FROM Mia")), 208);
    // A view over the catalogue views reads them as the views do.
    ok(QStringLiteral("CREATE VIEW Tablas AS SELECT name FROM sys.tables"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Tablas WHERE name = 'MA_CHOFERES'")),
              QVariant(1));
    EXPECT_THROW(cn->insertRow(QStringLiteral("qx_objetos"), {QStringLiteral("name")},
                               {QVariant(QStringLiteral("X"))}),
                 ado::FalloProveedor);
    EXPECT_THROW(cn->updateRow(QStringLiteral("qx_columnas"), QVariant(1), {QStringLiteral("tipo")},
                               {QVariant(QStringLiteral("int"))}),
                 ado::FalloProveedor);
    // Dropping or altering them is refused and leaves the catalogue whole.
    EXPECT_NE(numero(*cn, QStringLiteral("DROP TABLE qx_objetos")), 0);
    EXPECT_NE(numero(*cn, QStringLiteral("ALTER TABLE qx_columnas ADD x int")), 0);
    EXPECT_NE(numero(*cn, QStringLiteral("TRUNCATE TABLE qx_objetos")), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM sys.tables WHERE name = 'MA_CHOFERES'")),
              QVariant(1));
}

TEST_F(Permisos, LosLoginsDeMasterNoSeLeenNiSeEscriben) {
    auto comun = conectar(QStringLiteral("estadisticas"), QStringLiteral("x"));
    for (ado::ConexionProveedor* c : {cn.get(), comun.get()}) {
        EXPECT_EQ(numero(*c, QStringLiteral("USE master; SELECT * FROM qx_logins")), 208);
        EXPECT_EQ(numero(*c, QStringLiteral("UPDATE qx_logins SET administrador = 1")), 208);
        EXPECT_EQ(numero(*c, QStringLiteral("SELECT hash FROM dbo.[qx_logins] WHERE nombre = "
                                            "'admin'")),
                  208);
        EXPECT_EQ(numero(*c, QStringLiteral("USE Gestion")), 0);
    }
    // The logins still connect: the store was not touched.
    EXPECT_NO_THROW(conectar(QStringLiteral("estadisticas"), QStringLiteral("x"),
                             QStringLiteral("master")));
    EXPECT_EQ(valor(QStringLiteral("SELECT IS_SRVROLEMEMBER('sysadmin')")), QVariant(1));
}

}  // namespace

namespace {

// The logins' number on connecting: 0 when it connects.
long alConectar(const QString& servidor, const QString& login, const QString& clave) {
    try {
        ado::embedded::abrir(servidor, QStringLiteral("Gestion"), login, clave);
        return 0;
    } catch (const ado::FalloProveedor& f) {
        return f.records.empty() ? -1 : f.records.front().NativeError;
    }
}

struct PasoLogin {
    bool administrador;  // run by the sysadmin login, else by "estadisticas"
    const char* sql;
    long error;
};

// In order: each row sees what the rows before it did.
const PasoLogin kLogins[] = {
    {false, "CREATE LOGIN intruso WITH PASSWORD = 'x'", 15247},
    {false, "EXEC sp_addlogin 'intruso', 'x'", 15247},
    {false, "ALTER LOGIN admin WITH PASSWORD = 'mia'", 15151},
    {false, "ALTER LOGIN estadisticas WITH PASSWORD = 'mia'", 15151},
    {false, "ALTER LOGIN estadisticas WITH PASSWORD = 'mia' OLD_PASSWORD = 'mal'", 15151},
    {false, "ALTER LOGIN admin DISABLE", 15151},
    {false, "DROP LOGIN admin", 15151},
    {false, "EXEC sp_droplogin 'admin'", 15247},
    {false, "EXEC sp_password NULL, 'mia', 'admin'", 15247},
    {false, "EXEC sp_password 'mal', 'mia'", 15211},
    {false, "ALTER SERVER ROLE sysadmin ADD MEMBER estadisticas", 15151},
    {false, "EXEC sp_addsrvrolemember 'estadisticas', 'sysadmin'", 15247},
    {false, "ALTER LOGIN estadisticas WITH PASSWORD = 'nueva' OLD_PASSWORD = 'x'", 0},
    {false, "EXEC sp_password 'nueva', 'otra'", 0},
    {true, "CREATE LOGIN operador WITH PASSWORD = 'o1', CHECK_POLICY = OFF", 0},
    {true, "CREATE LOGIN operador WITH PASSWORD = 'o1'", 15025},
    {true, "ALTER LOGIN operador WITH PASSWORD = 'o2'", 0},
    {true, "ALTER LOGIN nadie WITH PASSWORD = 'o2'", 15151},
    {true, "ALTER LOGIN operador DISABLE", 0},
    {true, "EXEC sp_addlogin 'viejo', 'v1'", 0},
    {true, "EXEC sp_droplogin 'viejo'", 0},
    {true, "EXEC sp_droplogin 'viejo'", 15007},
    {true, "DROP LOGIN admin", 15434},
    {true, "DROP LOGIN nadie", 15151},
};

}  // namespace

TEST_F(Permisos, SoloSysadminAdministraLosLogins) {
    auto comun = conectar(QStringLiteral("estadisticas"), QStringLiteral("x"));
    for (const PasoLogin& p : kLogins) {
        EXPECT_EQ(numero(p.administrador ? *cn : *comun, QString::fromUtf8(p.sql)), p.error)
            << p.sql;
    }
    EXPECT_EQ(alConectar(servidor, QStringLiteral("admin"), QStringLiteral("clave")), 0);
    EXPECT_EQ(alConectar(servidor, QStringLiteral("estadisticas"), QStringLiteral("otra")), 0);
    EXPECT_EQ(alConectar(servidor, QStringLiteral("estadisticas"), QStringLiteral("x")), 18456);
    EXPECT_EQ(alConectar(servidor, QStringLiteral("operador"), QStringLiteral("o2")), 18470);
    EXPECT_EQ(alConectar(servidor, QStringLiteral("viejo"), QStringLiteral("v1")), 18456);
    ok(QStringLiteral("ALTER LOGIN operador ENABLE"));
    EXPECT_EQ(alConectar(servidor, QStringLiteral("operador"), QStringLiteral("o2")), 4060);
    ok(QStringLiteral("CREATE USER operador"));
    EXPECT_EQ(alConectar(servidor, QStringLiteral("operador"), QStringLiteral("o2")), 0);
    ok(QStringLiteral("DROP LOGIN operador"));
    EXPECT_EQ(alConectar(servidor, QStringLiteral("operador"), QStringLiteral("o2")), 18456);
}

TEST_F(Permisos, ElRolSysadminSeDaYSeQuita) {
    const auto esSysadmin = [this] {
        auto c = conectar(QStringLiteral("estadisticas"), QStringLiteral("x"));
        return c->ejecutar(QStringLiteral("SELECT IS_SRVROLEMEMBER('sysadmin')"), 30)
            .filas->rows[0][0]
            .toInt();
    };
    ok(QStringLiteral("ALTER SERVER ROLE sysadmin ADD MEMBER estadisticas"));
    EXPECT_EQ(esSysadmin(), 1);
    ok(QStringLiteral("EXEC sp_dropsrvrolemember 'estadisticas', 'sysadmin'"));
    EXPECT_EQ(esSysadmin(), 0);
    ok(QStringLiteral("EXEC sp_addsrvrolemember @loginame = 'estadisticas', @rolename = "
                      "'sysadmin'"));
    EXPECT_EQ(esSysadmin(), 1);
    ok(QStringLiteral("ALTER SERVER ROLE sysadmin DROP MEMBER estadisticas"));
    EXPECT_EQ(esSysadmin(), 0);
    EXPECT_EQ(numero(*cn, QStringLiteral("ALTER SERVER ROLE sysadmin ADD MEMBER nadie")), 15151);
}

namespace {

// The operator: a database user denied the confidential accounts' table and
// allowed their view, reading the rest through db_datareader.
class PermisosDeBase : public Permisos {
  protected:
    void SetUp() override {
        Permisos::SetUp();
        ado::embedded::crearLogin(servidor, QStringLiteral("operador"), QStringLiteral("o"),
                                  false);
        ok(QStringLiteral("CREATE TABLE MA_CUENTAS (Codigo nvarchar(10), Nombre nvarchar(40), "
                          "Confidencial bit)"));
        ok(QStringLiteral("INSERT INTO MA_CUENTAS VALUES ('100', 'Caja', 0), ('900', 'Socios', "
                          "1)"));
        ok(QStringLiteral("CREATE VIEW SS_MA_CUENTAS AS SELECT Codigo, Nombre FROM MA_CUENTAS "
                          "WHERE Confidencial = 0"));
        ok(QStringLiteral("CREATE USER operador FOR LOGIN operador"));
        ok(QStringLiteral("ALTER ROLE db_datareader ADD MEMBER operador"));
        ok(QStringLiteral("DENY SELECT ON MA_CUENTAS TO operador"));
        ok(QStringLiteral("GRANT SELECT ON OBJECT::dbo.SS_MA_CUENTAS TO operador"));
        operador = conectar(QStringLiteral("operador"), QStringLiteral("o"));
    }

    std::unique_ptr<ado::ConexionProveedor> operador;
};

// Run by the operator, in order.
const Caso kOperador[] = {
    {"SELECT COUNT(*) FROM SS_MA_CUENTAS", 0},
    {"SELECT Nombre FROM SS_MA_CUENTAS WHERE Codigo = '100'", 0},
    {"SELECT * FROM MA_CUENTAS", 229},
    {"SELECT Nombre FROM [MA_CUENTAS]", 229},
    {"SELECT Nombre FROM dbo.MA_CUENTAS WHERE Codigo = '900'", 229},
    {"SELECT COUNT(*) FROM MA_CUENTAS", 229},
    {"SELECT s.Nombre FROM SS_MA_CUENTAS s JOIN MA_CUENTAS c ON c.Codigo = s.Codigo", 229},
    {"SELECT COUNT(*) FROM SS_MA_CUENTAS s JOIN MA_CUENTAS c ON 1 = 1", 229},
    {"SELECT Nombre FROM SS_MA_CUENTAS WHERE Codigo IN (SELECT Codigo FROM MA_CUENTAS)", 229},
    {"EXEC('SELECT Nombre FROM MA_CUENTAS')", 229},
    {"DECLARE @n int; SET @n = (SELECT COUNT(*) FROM MA_CUENTAS)", 229},
    {"SELECT * INTO Copia FROM MA_CUENTAS", 229},
    {"UPDATE MA_CUENTAS SET Confidencial = 0", 229},
    {"SELECT * FROM MA_CHOFERES", 0},
    {"INSERT INTO MA_CHOFERES VALUES ('C2', 'Luis')", 229},
    {"DELETE FROM MA_CHOFERES", 229},
    {"CREATE VIEW Mia AS SELECT * FROM MA_CUENTAS", 262},
    {"CREATE TABLE Propia (x int)", 262},
    {"DROP TABLE MA_CHOFERES", 3701},
    {"ALTER TABLE MA_CHOFERES ADD Extra int", 1088},
    {"GRANT SELECT ON MA_CUENTAS TO operador", 15151},
    {"REVOKE SELECT ON MA_CUENTAS FROM operador", 15151},
    {"ALTER ROLE db_owner ADD MEMBER operador", 15151},
    {"EXEC sp_addrolemember 'db_owner', 'operador'", 15151},
    {"CREATE USER otro FOR LOGIN estadisticas", 15247},
    {"SELECT COUNT(*) FROM sys.objects", 0},
    {"SELECT COUNT(*) FROM sys.columns WHERE object_id = OBJECT_ID('MA_CUENTAS')", 0},
};

}  // namespace

TEST_F(PermisosDeBase, ElOperadorNoLeeLasCuentasConfidencialesPorNingunCamino) {
    for (const Caso& k : kOperador) {
        EXPECT_EQ(numero(*operador, QString::fromUtf8(k.sql)), k.error) << k.sql;
    }
    const auto r = operador->ejecutar(QStringLiteral("SELECT Codigo FROM SS_MA_CUENTAS"), 30);
    ASSERT_EQ(r.filas->rows.size(), 1u);
    EXPECT_EQ(r.filas->rows[0][0], QVariant(QStringLiteral("100")));
    try {
        operador->ejecutar(QStringLiteral("SELECT * FROM MA_CUENTAS"), 30);
    } catch (const ado::FalloProveedor& f) {
        EXPECT_EQ(f.records.front().Description,
                  QStringLiteral("The SELECT permission was denied on the object 'MA_CUENTAS', "
                                 "database 'Gestion', schema 'dbo'."));
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM MA_CHOFERES")), QVariant(1));
    EXPECT_THROW(operador->insertRow(QStringLiteral("MA_CUENTAS"), {QStringLiteral("Codigo")},
                                     {QVariant(QStringLiteral("1"))}),
                 ado::FalloProveedor);
}

TEST_F(PermisosDeBase, LosRolesYLosPermisosDanYQuitan) {
    const auto lee = [this](const char* sql) {
        return numero(*operador, QString::fromUtf8(sql));
    };
    // DENY beats the role's read; taking the DENY away leaves the role's.
    ok(QStringLiteral("REVOKE SELECT ON MA_CUENTAS FROM operador"));
    EXPECT_EQ(lee("SELECT * FROM MA_CUENTAS"), 0);
    ok(QStringLiteral("ALTER ROLE db_datareader DROP MEMBER operador"));
    EXPECT_EQ(lee("SELECT * FROM MA_CHOFERES"), 229);
    EXPECT_EQ(lee("SELECT * FROM SS_MA_CUENTAS"), 0);  // its own grant stays
    // A role of its own, by the older procedure.
    ok(QStringLiteral("CREATE ROLE choferes"));
    ok(QStringLiteral("GRANT SELECT, INSERT ON MA_CHOFERES TO choferes"));
    ok(QStringLiteral("EXEC sp_addrolemember 'choferes', 'operador'"));
    EXPECT_EQ(lee("INSERT INTO MA_CHOFERES VALUES ('C3', 'Eva'); SELECT * FROM MA_CHOFERES"), 0);
    ok(QStringLiteral("DENY INSERT ON MA_CHOFERES TO operador"));
    EXPECT_EQ(lee("INSERT INTO MA_CHOFERES VALUES ('C4', 'Leo')"), 229);
    ok(QStringLiteral("ALTER ROLE db_datawriter ADD MEMBER operador"));
    EXPECT_EQ(lee("UPDATE MA_CHOFERES SET Nombre = 'Ana' WHERE Codigo = 'C1'"), 0);
    // db_ddladmin changes the schema; dropping the user leaves the login nothing.
    ok(QStringLiteral("ALTER ROLE db_ddladmin ADD MEMBER operador"));
    EXPECT_EQ(lee("CREATE TABLE Propia (x int)"), 0);
    EXPECT_EQ(lee("DROP TABLE Propia"), 0);
    ok(QStringLiteral("DROP USER operador"));
    EXPECT_EQ(lee("SELECT * FROM MA_CHOFERES"), 229);
    EXPECT_EQ(alConectar(servidor, QStringLiteral("operador"), QStringLiteral("o")), 4060);
    EXPECT_EQ(numero(*cn, QStringLiteral("DROP USER operador")), 15151);
    EXPECT_EQ(numero(*cn, QStringLiteral("GRANT SELECT ON Nada TO choferes")), 15151);
    EXPECT_EQ(numero(*cn, QStringLiteral("GRANT SELECT ON MA_CUENTAS TO nadie")), 15151);
    EXPECT_EQ(numero(*cn, QStringLiteral("CREATE USER nadie FOR LOGIN nadie")), 15007);
    EXPECT_EQ(numero(*cn, QStringLiteral("CREATE ROLE choferes")), 15023);
}

TEST_F(PermisosDeBase, UnaListaDePrincipalesQueNoEsUnNombreFallaSinCambiarNada) {
    const Caso casos[] = {
        {"GRANT SELECT ON OBJECT::dbo.MA_CUENTAS TO - operador", 102},
        {"DENY SELECT ON SS_MA_CUENTAS TO operador, (operador)", 102},
        {"REVOKE SELECT ON MA_CUENTAS FROM + operador", 102},
        {"GRANT SELECT ON MA_CUENTAS TO NULL", 156},
    };
    for (const Caso& k : casos) {
        EXPECT_EQ(numero(*cn, QString::fromUtf8(k.sql)), k.error) << k.sql;
    }
    EXPECT_EQ(numero(*operador, QStringLiteral("SELECT * FROM MA_CUENTAS")), 229);
    EXPECT_EQ(numero(*operador, QStringLiteral("SELECT * FROM SS_MA_CUENTAS")), 0);
}

namespace {

// Run by the operator, in order, after the administrator's set-up in the test.
const Caso kModulos[] = {
    // A procedure and a function run on their owner's chain once EXECUTE is
    // granted; the dynamic SQL inside one is checked as the caller's.
    {"EXEC Confidenciales", 229},
    {"SELECT dbo.Cuantas()", 229},
    {"SELECT Cuantas()", 195},  // a user function needs its schema, before any right
    {"GRANT EXECUTE ON Confidenciales TO operador", 15151},
    {"-- granted here --", 0},
    {"EXEC Confidenciales", 0},
    {"SELECT dbo.Cuantas()", 0},
    {"EXEC Dinamico", 229},
    // ALTER changes an object, CONTROL drops it too; CREATE needs the schema.
    {"ALTER TABLE MA_CHOFERES ADD Extra int", 0},
    {"TRUNCATE TABLE Temporal", 0},
    {"DROP TABLE Temporal", 3701},
    {"DROP TABLE Borrable", 0},
    {"CREATE TABLE Propia (x int)", 2760},
    {"CREATE VIEW Mia AS SELECT 1 AS x", 262},
    // db_securityadmin: its own roles and permissions, no fixed role nor user.
    {"CREATE ROLE lectores", 0},
    {"GRANT SELECT ON MA_CHOFERES TO lectores", 0},
    {"ALTER ROLE lectores ADD MEMBER operador", 0},
    {"ALTER ROLE db_owner ADD MEMBER operador", 15151},
    {"CREATE USER otro FOR LOGIN estadisticas", 15247},
    {"DROP ROLE lectores", 0},
};

}  // namespace

TEST_F(PermisosDeBase, ProcedimientosFuncionesYPermisosDeEsquema) {
    ok(QStringLiteral("CREATE PROCEDURE Confidenciales AS SELECT Nombre FROM MA_CUENTAS WHERE "
                      "Confidencial = 1"));
    ok(QStringLiteral("CREATE PROCEDURE Dinamico AS EXEC('SELECT Nombre FROM MA_CUENTAS')"));
    ok(QStringLiteral("CREATE FUNCTION Cuantas() RETURNS int AS BEGIN RETURN (SELECT COUNT(*) "
                      "FROM MA_CUENTAS) END"));
    ok(QStringLiteral("CREATE TABLE Temporal (x int); CREATE TABLE Borrable (x int)"));
    ok(QStringLiteral("GRANT ALTER ON MA_CHOFERES TO operador; GRANT ALTER ON Temporal TO "
                      "operador; GRANT CONTROL ON Borrable TO operador; GRANT CREATE TABLE TO "
                      "operador"));
    bool concedido = false;
    for (const Caso& k : kModulos) {
        if (std::string_view(k.sql).starts_with("--")) {
            ok(QStringLiteral("GRANT EXECUTE ON Confidenciales TO operador; GRANT EXECUTE ON "
                              "Dinamico TO operador; GRANT EXECUTE ON Cuantas TO operador"));
            concedido = true;
            continue;
        }
        if (concedido && std::string_view(k.sql).starts_with("CREATE ROLE")) {
            ok(QStringLiteral("ALTER ROLE db_securityadmin ADD MEMBER operador"));
        }
        EXPECT_EQ(numero(*operador, QString::fromUtf8(k.sql)), k.error) << k.sql;
    }
    // The procedure read the table the operator cannot read itself.
    EXPECT_EQ(operador->ejecutar(QStringLiteral("EXEC Confidenciales"), 30).filas->rows.size(), 1u);
    // With ALTER on the schema besides, CREATE TABLE goes through.
    ok(QStringLiteral("GRANT ALTER ON SCHEMA::dbo TO operador"));
    EXPECT_EQ(numero(*operador, QStringLiteral("CREATE TABLE Propia (x int)")), 0);
}

TEST_F(PermisosDeBase, UnPermisoQuitadoValeYaParaLoQueLaSesionPreparo) {
    // The plain text, and one whose literal is bound: its plan is shared with
    // every text that differs from it in that value only.
    for (const char* plantilla :
         {"SELECT Nombre FROM MA_CHOFERES", "SELECT Nombre FROM MA_CHOFERES WHERE Codigo = '%1'"}) {
        int n = 0;
        const auto sql = [&] { return QString::fromUtf8(plantilla).arg(++n); };
        EXPECT_EQ(numero(*operador, sql()), 0) << plantilla;
        ok(QStringLiteral("DENY SELECT ON MA_CHOFERES TO operador"));
        EXPECT_EQ(numero(*operador, sql()), 229) << plantilla;
        ok(QStringLiteral("REVOKE SELECT ON MA_CHOFERES FROM operador"));
        EXPECT_EQ(numero(*operador, sql()), 0) << plantilla;
        ok(QStringLiteral("ALTER ROLE db_datareader DROP MEMBER operador"));
        EXPECT_EQ(numero(*operador, sql()), 229) << plantilla;
        ok(QStringLiteral("ALTER ROLE db_datareader ADD MEMBER operador"));
    }
}

TEST_F(PermisosDeBase, UnPermisoPropioDeshechoConSuTransaccionDejaDeValer) {
    // The operator changes permissions itself, inside a transaction that one
    // time commits and the other rolls back.
    ok(
        QStringLiteral("CREATE ROLE vigilados; ALTER ROLE vigilados ADD MEMBER operador; "
                       "ALTER ROLE db_securityadmin ADD MEMBER operador"));
    const QString sql = QStringLiteral("SELECT Nombre FROM MA_CHOFERES WHERE Codigo = 'C%1'");
    EXPECT_EQ(numero(*operador, sql.arg(1)), 0);
    for (const bool deshacer : {true, false}) {
        EXPECT_EQ(numero(*operador, QStringLiteral("BEGIN TRAN; DENY SELECT ON MA_CHOFERES TO "
                                                   "vigilados")),
                  0);
        EXPECT_EQ(numero(*operador, sql.arg(2)), 229);
        EXPECT_EQ(numero(*operador, sql.arg(3)), 229);
        EXPECT_EQ(
            numero(*operador, deshacer ? QStringLiteral("ROLLBACK") : QStringLiteral("COMMIT")), 0);
        EXPECT_EQ(numero(*operador, sql.arg(4)), deshacer ? 0 : 229) << deshacer;
        EXPECT_EQ(numero(*operador, sql.arg(5)), deshacer ? 0 : 229) << deshacer;
    }
}

TEST_F(PermisosDeBase, LasVistasYFuncionesDePrincipalesYPermisos) {
    const auto fila = [this](const char* sql) {
        const auto r = operador->ejecutar(QString::fromUtf8(sql), 30);
        return r.filas->rows.empty() ? std::vector<QVariant>{} : r.filas->rows.front();
    };
    EXPECT_EQ(fila("SELECT USER_NAME(), SUSER_SNAME(), IS_MEMBER('db_datareader'), "
                   "IS_MEMBER('db_owner'), IS_MEMBER('public'), IS_MEMBER('no_existe')"),
              (std::vector<QVariant>{"operador", "operador", 1, 0, 1, QVariant()}));
    EXPECT_EQ(fila("SELECT HAS_PERMS_BY_NAME('MA_CUENTAS', 'OBJECT', 'SELECT'), "
                   "HAS_PERMS_BY_NAME('dbo.SS_MA_CUENTAS', 'OBJECT', 'SELECT'), "
                   "HAS_PERMS_BY_NAME('MA_CHOFERES', 'OBJECT', 'INSERT'), "
                   "HAS_PERMS_BY_NAME('Gestion', 'DATABASE', 'CREATE TABLE'), "
                   "HAS_PERMS_BY_NAME('Nada', 'OBJECT', 'SELECT')"),
              (std::vector<QVariant>{0, 1, 0, 0, QVariant()}));
    EXPECT_EQ(valor(QStringLiteral("SELECT USER_NAME()")), QVariant(QStringLiteral("dbo")));
    EXPECT_EQ(valor(QStringLiteral("SELECT IS_MEMBER('db_owner')")), QVariant(1));
    // The database's principals, members and permissions, as SQL Server lists them.
    EXPECT_EQ(filas(QStringLiteral(
                  "SELECT p.name, p.type, r.name FROM sys.database_role_members m JOIN "
                  "sys.database_principals p ON p.principal_id = m.member_principal_id JOIN "
                  "sys.database_principals r ON r.principal_id = m.role_principal_id WHERE "
                  "p.name IN ('operador', 'dbo') ORDER BY p.name, r.name")),
              (std::vector<std::vector<QVariant>>{{"dbo", "S", "db_owner"},
                                                  {"operador", "S", "db_datareader"}}));
    EXPECT_EQ(filas(QStringLiteral(
                  "SELECT o.name, d.permission_name, d.state_desc FROM "
                  "sys.database_permissions d JOIN sys.database_principals p ON "
                  "p.principal_id = d.grantee_principal_id JOIN sys.objects o ON o.object_id = "
                  "d.major_id WHERE p.name = 'operador' AND d.class = 1 ORDER BY o.name")),
              (std::vector<std::vector<QVariant>>{{"MA_CUENTAS", "SELECT", "DENY"},
                                                  {"SS_MA_CUENTAS", "SELECT", "GRANT"}}));
    // Logins: sysadmin sees every one and the hashes; another login itself and no hash.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM sys.sql_logins WHERE password_hash IS "
                                   "NOT NULL")),
              QVariant(3));
    EXPECT_EQ(fila("SELECT COUNT(*), MAX(name), COUNT(password_hash) FROM sys.sql_logins"),
              (std::vector<QVariant>{1, "operador", 0}));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM sys.server_role_members m JOIN "
                                   "sys.server_principals p ON p.principal_id = "
                                   "m.member_principal_id WHERE p.name = 'admin'")),
              QVariant(1));
}
