#include "ado/demo/Demo.h"
#include "ado/Connection.h"
#include "ado/Lanzamiento.h"
#include "ado/Recordset.h"
#include "ado/demo/Guion.h"
#include "app/ClavesPredeterminadas.h"
#include "platform/RunError.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kClaveOperador = QStringLiteral("Clave.Operador1");

// Built once for the test program: creating the demo runs every batch of its
// script through the stand-in on the real engine.
class Demo : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!ado::demo::existe()) {
            lanzamiento_ = ado::textoLanzamiento(
                ado::demo::crear(QStringLiteral("Clave.Demo1"), app::usuarioEstadisticas(),
                                 app::claveEstadisticas(), kClaveOperador));
        }
    }

    static QString lanzamiento_;
};
QString Demo::lanzamiento_;

qlonglong contar(ado::Connection& cn, const QString& sql) {
    return cn.Execute(sql)->fields()[0].Value().toLongLong();
}

TEST_F(Demo, OpensWithItsLaunchTextAndHoldsTheFamilysTables) {
    ASSERT_TRUE(ado::demo::existe());
    const ado::Lanzamiento l = ado::leerLanzamiento(lanzamiento_);
    EXPECT_EQ(l.servidor, QStringLiteral("DEMO"));
    ado::Connection cn;
    cn.Open(ado::cadenaSqlServer(l), l.usuario, l.clave);

    struct Tabla {
        const char* nombre;
        int minimo;
    } tablas[] = {{"MA_VEHICULOS", 40},
                  {"MA_CHOFERES", 30},
                  {"MA_CUENTAS", 160},
                  {"MA_CUENTASADIC", 80},
                  {"P_MA_EMPRESAS", 5},
                  {"V_MA_ARTICULOS", 120},
                  {"V_MA_MANTENIMIENTOS", 100},
                  {"TA_CONFIGURACION", 30},
                  {"TA_USUARIOS", 4},
                  {"TA_TAREAS", 10},
                  {"TA_MENU", 5},
                  {"Control_Acceso", 20},
                  {"AUX_ERR", 1}};
    qlonglong total = 0;
    for (const Tabla& t : tablas) {
        SCOPED_TRACE(t.nombre);
        const qlonglong n = contar(
            cn, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(t.nombre)));
        EXPECT_GE(n, t.minimo);
        total += n;
    }
    EXPECT_GE(total, 300);

    // The administrator is an administrator of the family's user table too.
    EXPECT_EQ(contar(cn, QStringLiteral("SELECT Administrador FROM ta_usuarios WHERE nombre = '%1'")
                             .arg(l.usuario)),
              1);
    // The restricted view hides the confidential accounts.
    EXPECT_LT(contar(cn, QStringLiteral("SELECT COUNT(*) FROM SS_MA_CUENTAS")),
              contar(cn, QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS")));
    // Accents survive the round trip.
    EXPECT_EQ(contar(cn, QStringLiteral("SELECT COUNT(*) FROM P_MA_EMPRESAS WHERE RazonSocial = "
                                        "N'Talleres Núñez e Hijos, S.L.'")),
              1);
}

TEST_F(Demo, TheSevenCustomisableTablesAreListedAsTables) {
    const ado::Lanzamiento l = ado::leerLanzamiento(lanzamiento_);
    ado::Connection cn;
    cn.Open(ado::cadenaSqlServer(l), l.usuario, l.clave);
    QStringList tablas;
    for (auto rs = cn.OpenSchema(ado::adSchemaTables); !rs->EOF_(); rs->MoveNext()) {
        if (rs->fields()[QStringLiteral("TABLE_TYPE")].Value().toString() ==
            QStringLiteral("TABLE")) {
            tablas << rs->fields()[QStringLiteral("TABLE_NAME")].Value().toString().toUpper();
        }
    }
    for (const char* t : {"V_MA_MANTENIMIENTOS", "V_MA_ARTICULOS", "MA_CUENTASADIC",
                          "P_MA_EMPRESAS", "MA_CHOFERES", "MA_VEHICULOS", "MA_CUENTAS"}) {
        EXPECT_TRUE(tablas.contains(QString::fromLatin1(t))) << t;
    }
    EXPECT_FALSE(tablas.contains(QStringLiteral("SS_MA_CUENTAS")));  // a view
}

TEST_F(Demo, DocumentationViewGivesTheDesignersColumnProperties) {
    const ado::Lanzamiento l = ado::leerLanzamiento(lanzamiento_);
    ado::Connection cn;
    cn.Open(ado::cadenaSqlServer(l), l.usuario, l.clave);
    struct Caso {
        const char* columna;
        const char* tipo;
        QVariant largo;
    } casos[] = {{"Matricula", "nvarchar", 20},
                 {"Caracteristicas", "ntext", QVariant()},
                 {"Imagen", "image", QVariant()}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.columna);
        auto rs = cn.Execute(QStringLiteral("select * from qx_documentador where table_name = "
                                            "'MA_VEHICULOS' and column_name= '%1'")
                                 .arg(QString::fromLatin1(c.columna)));
        ASSERT_FALSE(rs->EOF_());
        EXPECT_EQ(rs->fields()[QStringLiteral("DATA_TYPE")].Value().toString(),
                  QString::fromLatin1(c.tipo));
        const QVariant largo = rs->fields()[QStringLiteral("character_octet_length")].Value();
        EXPECT_EQ(largo.isNull(), c.largo.isNull());
        if (!c.largo.isNull()) {
            EXPECT_EQ(largo.toInt(), c.largo.toInt());
        }
    }
}

TEST_F(Demo, StatisticsLoginOpensItsDatabaseWithTheConfiguredPassword) {
    ado::Connection cn;
    cn.Open(ado::cadenaSqlServer(
                ado::Lanzamiento{ado::demo::kServidor, ado::demo::kBaseEstadisticas, {}, {}}),
            app::kUsuarioEstadisticas, app::kClaveEstadisticasPredeterminada);
    auto rs = cn.Execute(QStringLiteral(
        "SELECT VALOR, valoraux FROM TA_CONFIGURACION with(nolock)  WHERE CLAVE = 'TimeOut'"));
    ASSERT_FALSE(rs->EOF_());
    EXPECT_EQ(rs->fields()[QStringLiteral("Valor")].Value().toString(), QStringLiteral("360"));
}

// The number of the error a statement fails with, 0 when it runs.
long numeroDe(ado::Connection& cn, const QString& sql) {
    try {
        cn.Execute(sql);
        return 0;
    } catch (const platform::RunError& e) {
        return e.nativeError();
    }
}

enum class Quien { Admin, Operador, Estadisticas };

struct Paso {
    Quien quien;
    const char* sql;
    long error;  // 0: runs
};

// Each login on its own database, in order: each row sees what the rows before it did.
const Paso kPasos[] = {
    // The statistics login: its configuration table and nothing else.
    {Quien::Estadisticas, "SELECT Valor FROM TA_CONFIGURACION WHERE Clave = 'TIMEOUT'", 0},
    {Quien::Estadisticas, "UPDATE TA_CONFIGURACION SET Valor = '360' WHERE Clave = 'TIMEOUT'", 0},
    {Quien::Estadisticas,
     "INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, ValorAux, PoliticaNegocio) VALUES "
     "('Prueba', 'PRUEBA', '1', '', 0)",
     0},
    {Quien::Estadisticas, "DELETE FROM TA_CONFIGURACION WHERE Clave = 'PRUEBA'", 0},
    {Quien::Estadisticas, "CREATE TABLE Propia (x int)", 262},
    {Quien::Estadisticas, "DROP TABLE TA_CONFIGURACION", 3701},
    {Quien::Estadisticas, "ALTER TABLE TA_CONFIGURACION ADD Extra int", 1088},
    {Quien::Estadisticas, "USE DEMO", 916},
    {Quien::Estadisticas, "USE master; SELECT * FROM qx_logins", 208},
    {Quien::Estadisticas, "SELECT name FROM sys.objects", 0},
    {Quien::Estadisticas, "SELECT * FROM qx_objetos", 208},
    {Quien::Estadisticas, "CREATE LOGIN intruso WITH PASSWORD = 'x'", 15247},
    {Quien::Estadisticas, "ALTER LOGIN admin WITH PASSWORD = 'x'", 15151},
    {Quien::Estadisticas, "ALTER SERVER ROLE sysadmin ADD MEMBER QX_ESTADISTICAS", 15151},
    {Quien::Estadisticas, "CREATE USER otro FOR LOGIN operador", 15247},
    {Quien::Estadisticas, "GRANT SELECT ON TA_CONFIGURACION TO public", 15151},
    // The operator: the confidential accounts by no spelling, their view yes.
    {Quien::Operador, "SELECT COUNT(*) FROM SS_MA_CUENTAS", 0},
    {Quien::Operador, "SELECT * FROM MA_CUENTAS", 229},
    {Quien::Operador, "SELECT * FROM [MA_CUENTAS]", 229},
    {Quien::Operador, "SELECT * FROM dbo.MA_CUENTAS", 229},
    {Quien::Operador, "SELECT * FROM [dbo].[MA_CUENTAS] c WHERE c.Confidencial = 1", 229},
    {Quien::Operador, "SELECT COUNT(*) FROM SS_MA_CUENTAS s JOIN MA_CUENTAS c ON 1 = 1", 229},
    {Quien::Operador, "SELECT 1 WHERE EXISTS (SELECT 1 FROM MA_CUENTAS)", 229},
    {Quien::Operador, "SELECT * FROM SS_MA_CUENTAS UNION ALL SELECT * FROM MA_CUENTAS", 229},
    {Quien::Operador, "EXEC('SELECT * FROM MA_CUENTAS')", 229},
    {Quien::Operador, "EXEC sp_executesql N'SELECT * FROM MA_CUENTAS'", 229},
    {Quien::Operador, "CREATE VIEW Mia AS SELECT * FROM MA_CUENTAS", 262},
    {Quien::Operador, "UPDATE MA_CUENTAS SET Confidencial = 0", 229},
    {Quien::Operador, "DELETE FROM MA_CUENTAS", 229},
    {Quien::Operador, "SELECT COUNT(*) FROM MA_CHOFERES", 0},
    {Quien::Operador, "SELECT COUNT(*) FROM TA_USUARIOS", 0},
    {Quien::Operador, "UPDATE TA_USUARIOS SET Administrador = 1 WHERE Nombre = 'operador'", 229},
    {Quien::Operador, "INSERT INTO TA_TAREAS VALUES ('operador', '900')", 229},
    {Quien::Operador,
     "INSERT INTO Control_Acceso (Maquina, Usuario, Formulario, Tarea, Ingreso) VALUES "
     "('PC', 'OPERADOR', 'QUILLON', 'PRUEBA', '20260101')",
     0},
    {Quien::Operador, "INSERT INTO AUX_ERR (Proceso, Error) VALUES ('prueba', 1)", 0},
    {Quien::Operador, "DROP TABLE MA_CHOFERES", 3701},
    {Quien::Operador, "ALTER TABLE MA_CHOFERES ADD Extra int", 1088},
    {Quien::Operador, "SELECT * FROM qx_columnas", 208},
    {Quien::Operador, "GRANT SELECT ON MA_CUENTAS TO operador", 15151},
    {Quien::Operador, "ALTER ROLE db_owner ADD MEMBER operador", 15151},
    {Quien::Operador, "USE QX_ESTADISTICAS", 916},
    // The administrator is sysadmin, and still never reaches the engine's tables.
    {Quien::Admin, "SELECT COUNT(*) FROM MA_CUENTAS WHERE Confidencial = 1", 0},
    {Quien::Admin, "SELECT * FROM qx_objetos", 208},
    {Quien::Admin, "USE QX_ESTADISTICAS", 0},
};

TEST_F(Demo, EachLoginDoesWhatItMayAndNothingElse) {
    const ado::Lanzamiento l = ado::leerLanzamiento(lanzamiento_);
    ado::Connection admin;
    admin.Open(ado::cadenaSqlServer(l), l.usuario, l.clave);
    ado::Connection operador;
    operador.Open(ado::cadenaSqlServer(ado::demo::lanzamientoOperador(kClaveOperador)),
                  ado::demo::kOperador, kClaveOperador);
    ado::Connection estadisticas;
    estadisticas.Open(ado::cadenaSqlServer(ado::Lanzamiento{
                          ado::demo::kServidor, ado::demo::kBaseEstadisticas, {}, {}}),
                      app::usuarioEstadisticas(), app::claveEstadisticas());
    for (const Paso& p : kPasos) {
        ado::Connection& cn = p.quien == Quien::Admin      ? admin
                              : p.quien == Quien::Operador ? operador
                                                           : estadisticas;
        EXPECT_EQ(numeroDe(cn, QString::fromUtf8(p.sql)), p.error) << p.sql;
    }
    // The statistics login has no user in the main database: it cannot even connect.
    ado::Connection fuera;
    try {
        fuera.Open(ado::cadenaSqlServer(l), app::usuarioEstadisticas(),
                   app::claveEstadisticas());
        ADD_FAILURE() << "the statistics login entered the main database";
    } catch (const platform::RunError& e) {
        EXPECT_EQ(e.nativeError(), 4060);
    }
    // The operator is no administrator of the family's programs either.
    EXPECT_EQ(contar(operador, QStringLiteral("SELECT Administrador FROM TA_USUARIOS WHERE "
                                              "Nombre = 'operador'")),
              0);
}

TEST(DemoArchivos, LaunchTextIsWrittenForItsOwnerOnly) {
    const QString ruta = ado::demo::archivoLanzamiento();
    QFile previo(ruta);
    ASSERT_TRUE(previo.open(QIODevice::WriteOnly));
    previo.close();
    previo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                          QFileDevice::ReadOther);
    ado::demo::guardarTexto(ruta, QStringLiteral("@Server=DEMO;@Password=x;"));
    EXPECT_EQ(QFileInfo(ruta).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
    EXPECT_EQ(ado::demo::lanzamientoGuardado(), QStringLiteral("@Server=DEMO;@Password=x;"));
    QFile::remove(ruta);
    EXPECT_FALSE(ado::demo::lanzamientoGuardado().has_value());
}

TEST(DemoGuion, BatchesSplitAtGoLinesOnly) {
    const QStringList lotes = ado::demo::partirEnLotes(
        QStringLiteral("CREATE TABLE A (x int)\ngo\n  GO  \nINSERT INTO A VALUES (1) -- GOOD\nGO"));
    ASSERT_EQ(lotes.size(), 2);
    EXPECT_EQ(lotes[1], QStringLiteral("INSERT INTO A VALUES (1) -- GOOD"));
    EXPECT_EQ(ado::demo::literal(QStringLiteral("O'Neill")), QStringLiteral("N'O''Neill'"));
}

TEST(DemoClave, GeneratedPasswordsDifferAndAvoidLookAlikes) {
    const QString a = ado::demo::generarClave();
    EXPECT_EQ(a.size(), 16);
    EXPECT_NE(a, ado::demo::generarClave());
    for (const QChar c : QStringLiteral("0O1lI")) {
        EXPECT_FALSE(a.contains(c));
    }
}

}  // namespace
