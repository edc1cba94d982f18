// Values a driver sends as a procedure call's parameters (FreeTDS turns a
// statement with bound values into sp_executesql) reach the engine bound, never
// as text: whatever they hold is stored as it came and runs nothing.
#include "ado/Recordset.h"
#include "tests/tds/Endpoint.h"

#include <QDateTime>

namespace {

using ParametrosRpc = prueba::EndpointOdbc;

TEST_F(ParametrosRpc, ValoresHostilesSeGuardanTalCualYNoEjecutanNada) {
    auto cn = abrir();
    cn->Execute(QStringLiteral("CREATE TABLE Clientes (id int PRIMARY KEY, nombre nvarchar(60), "
                               "alta datetime, saldo decimal(10,2))"));
    const QString hostiles[] = {
        QStringLiteral("'); DROP TABLE Clientes; --"),
        QStringLiteral("@P2"),
        QStringLiteral("O'Brien /* -- */ N'x'"),
        QStringLiteral("ñ' + CHAR(39) + '€"),
    };
    const QDateTime alta(QDate(2024, 2, 29), QTime(13, 45, 10, 997));
    ado::Recordset rs;
    rs.CursorLocation = ado::adUseClient;
    rs.Open(QStringLiteral("SELECT id, nombre, alta, saldo FROM Clientes"), *cn, ado::adOpenDynamic,
            ado::adLockOptimistic);
    int id = 0;
    for (const QString& nombre : hostiles) {
        rs.AddNew();
        rs[QStringLiteral("id")] = ++id;
        rs[QStringLiteral("nombre")] = nombre;
        rs[QStringLiteral("alta")] = alta;
        rs[QStringLiteral("saldo")] = 12.5;
        rs.Update();
    }
    // An update finds its row by a bound key and writes a bound value.
    rs.MoveFirst();
    rs[QStringLiteral("nombre")] = QStringLiteral("x'; DELETE FROM Clientes; --");
    rs.Update();

    auto leido = cn->Execute(QStringLiteral("SELECT id, nombre, alta, saldo FROM Clientes ORDER BY id"));
    QStringList esperados{QStringLiteral("x'; DELETE FROM Clientes; --")};
    esperados << hostiles[1] << hostiles[2] << hostiles[3];
    for (const QString& esperado : esperados) {
        ASSERT_FALSE(leido->EOF_());
        EXPECT_EQ(leido->fields().Item(1).Value().toString(), esperado);
        EXPECT_EQ(leido->fields().Item(2).Value().toDateTime(), alta);
        EXPECT_DOUBLE_EQ(leido->fields().Item(3).Value().toDouble(), 12.5);
        leido->MoveNext();
    }
    EXPECT_TRUE(leido->EOF_());
}

}  // namespace
