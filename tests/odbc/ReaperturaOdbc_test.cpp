// The database access class on an ODBC connection: a link lost under
// AbrirRecordset is re-opened in silence through the same provider, as it would
// be for a SQL Server that dropped the connection.
#include "ado/Constantes.h"
#include "ado/odbc/Ajustes.h"
#include "ado/odbc/Odbc.h"
#include "db/DB_Dll.h"
#include "platform/Ini.h"
#include "tests/odbc/Impresion.h"
#include "ui/OperadorGuionado.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

TEST(ReaperturaOdbc, AbrirRecordsetReabreEnSilencio) {
    // The [ODBC] setting sends "SQLOLEDB" strings to the SQLite driver, which
    // reads the database file from "Database" and ignores SQL Server's keywords.
    const QString archivo = QString::fromLatin1(ado::odbc::kArchivoAjustes);
    const QString seccion = QString::fromLatin1(ado::odbc::kSeccionAjustes);
    platform::EscribirIni(archivo, seccion, QString::fromLatin1(ado::odbc::kClaveDriverSqlServer),
                          QStringLiteral("SQLite3"));
    QTemporaryDir dir(testenv::temp() + QStringLiteral("/reabrirXXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString base = dir.filePath("empresa.db");
    {
        auto cn = ado::odbc::abrirCadenaOdbc(QStringLiteral("Driver=SQLite3;Database=") + base);
        cn->ejecutar(QStringLiteral("CREATE TABLE Clientes (id int, nombre nvarchar(20))"), 30);
        cn->ejecutar(QStringLiteral("INSERT INTO Clientes VALUES (1, 'Peña')"), 30);
        cn->ejecutar(QStringLiteral("CREATE TABLE TA_USUARIOS (nombre nvarchar(20))"), 30);
    }

    ui::OperadorGuionado operador;  // any question would fail the test
    ui::OperadorEnUso enUso(operador);
    db::DB_Dll dll;
    dll.gServidor = QStringLiteral("sqlprod.empresa.local:1433");
    dll.gDBName = base;
    dll.gUsuario = QStringLiteral("quillon");
    dll.gUserPassWord = QStringLiteral("Clave;Larga9");
    dll.OpenServerADODB(false, ado::adUseClient, QString(), true, false);
    ASSERT_TRUE(dll.gOpenFlag);
    EXPECT_TRUE(dll.gEsAdmin);  // TA_USUARIOS found through the tables rowset

    ado::odbc::cortarEnlace(dll.gCnn->proveedor());
    ado::Recordset rs;
    dll.AbrirRecordset(QStringLiteral("SELECT * FROM Clientes"), rs);
    EXPECT_EQ(rs.State(), ado::adStateOpen);
    EXPECT_EQ(rs[QStringLiteral("nombre")].Value().toString(), QStringLiteral("Peña"));
    EXPECT_TRUE(dll.gOpenFlag);
    EXPECT_EQ(dll.gCnn->CommandTimeout, 5);  // left so by the re-open
    EXPECT_TRUE(dll.gCnn->proveedor().vivo());
    EXPECT_TRUE(operador.mostrados().empty());

    platform::EscribirIni(archivo, seccion, QString::fromLatin1(ado::odbc::kClaveDriverSqlServer),
                          QString());
}

}  // namespace
