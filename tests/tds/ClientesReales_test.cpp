// Clients nobody here wrote reach the endpoint: FreeTDS's tsql and unixODBC's
// isql with the FreeTDS driver.
#include "tests/tds/Endpoint.h"

namespace {

using prueba::Endpoint;

class ClientesReales : public Endpoint {
  protected:
    QString tsql(const QString& lote, const QString& clave = QStringLiteral("clave"),
                 int* codigo = nullptr) {
        return correr(QStringLiteral("tsql"),
                      {QStringLiteral("-H"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                       QString::number(puerto), QStringLiteral("-U"), QStringLiteral("admin"),
                       QStringLiteral("-P"), clave, QStringLiteral("-D"), QStringLiteral("Gestion"),
                       QStringLiteral("-o"), QStringLiteral("q")},
                      lote + QStringLiteral("\ngo\nexit\n"), codigo);
    }
};

TEST_F(ClientesReales, TsqlLotesConResultadosMensajesYErrores) {
    if (!instalado(QStringLiteral("tsql"))) {
        GTEST_SKIP() << "tsql (package freetds-bin) is not installed";
    }
    const QString salida = tsql(QStringLiteral(
        "CREATE TABLE Articulos (id int PRIMARY KEY, nombre nvarchar(20), precio decimal(10,2), "
        "alta datetime, activo bit, nota varchar(10))\n"
        "INSERT INTO Articulos VALUES (1, N'Peña', 12.50, '2024-03-01 10:20:30', 1, NULL)\n"
        "INSERT INTO Articulos VALUES (2, N'Ñu', 3.25, '1999-12-31 23:59:59', 0, 'x')\n"
        "PRINT 'hola desde el servidor'\n"
        "SELECT id, nombre, precio, alta, activo, nota FROM Articulos ORDER BY id\n"
        "RAISERROR('cuidado', 16, 4)\n"
        "SELECT COUNT(*) AS cuantos FROM Articulos\n"
        "go\n"
        "SELECT * FROM NoExiste"));
    EXPECT_TRUE(salida.contains(QStringLiteral("hola desde el servidor"))) << salida.toStdString();
    EXPECT_TRUE(salida.contains(QStringLiteral("Peña"))) << salida.toStdString();
    EXPECT_TRUE(salida.contains(QStringLiteral("12.50"))) << salida.toStdString();
    // The batch goes on after a statement's error, which keeps its severity and state.
    EXPECT_TRUE(salida.contains(QStringLiteral("Msg 50000 (severity 16, state 4)")))
        << salida.toStdString();
    EXPECT_TRUE(salida.contains(QStringLiteral("cuantos"))) << salida.toStdString();
    EXPECT_TRUE(salida.contains(QStringLiteral("Msg 208"))) << salida.toStdString();
    EXPECT_TRUE(salida.contains(QStringLiteral("Invalid object name 'NoExiste'")))
        << salida.toStdString();
}

TEST_F(ClientesReales, TsqlConClaveErroneaRecibe18456SinQueLaClaveSeRegistre) {
    if (!instalado(QStringLiteral("tsql"))) {
        GTEST_SKIP() << "tsql (package freetds-bin) is not installed";
    }
    const QString salida = tsql(QStringLiteral("SELECT 1"), QStringLiteral("ClaveMalaSecreta"));
    EXPECT_TRUE(salida.contains(QStringLiteral("18456"))) << salida.toStdString();
    EXPECT_TRUE(salida.contains(QStringLiteral("Login failed for user 'admin'")))
        << salida.toStdString();
    const QString registro = registroCon(QStringLiteral("rechazado"));
    EXPECT_TRUE(registro.contains(QStringLiteral("rechazado"))) << registro.toStdString();
    EXPECT_FALSE(registro.contains(QStringLiteral("ClaveMalaSecreta")));
}

TEST_F(ClientesReales, IsqlConElControladorFreeTds) {
    if (!instalado(QStringLiteral("isql"))) {
        GTEST_SKIP() << "isql (package unixodbc) is not installed";
    }
    const QString cadena = QStringLiteral(
                               "Driver=FreeTDS;Server=127.0.0.1;Port=%1;UID=admin;PWD=clave;"
                               "Database=Gestion;ClientCharset=UTF-8")
                               .arg(puerto);
    int codigo = -1;
    const QString salida = correr(QStringLiteral("isql"), {QStringLiteral("-k"), cadena, QStringLiteral("-b")},
                                  QStringLiteral("SELECT N'Camion' AS c, 42 AS n\n"), &codigo);
    EXPECT_EQ(codigo, 0) << salida.toStdString();
    EXPECT_TRUE(salida.contains(QStringLiteral("Camion"))) << salida.toStdString();
    EXPECT_TRUE(salida.contains(QStringLiteral("42"))) << salida.toStdString();
}

}  // namespace
