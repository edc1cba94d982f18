// A small sales book as the family keeps it (dates written day first, amounts
// in money): totals, averages and date queries come out to the cent and the day.
#include "Fixture.h"

namespace prueba {
namespace {

class Ventas : public ServidorLocal {
  protected:
    void SetUp() override {
        ServidorLocal::SetUp();
        ok(QStringLiteral("SET LANGUAGE Español"));
        ok(QStringLiteral(
            "CREATE TABLE Clientes (Codigo int NOT NULL PRIMARY KEY, Nombre nvarchar(40) NOT "
            "NULL)\n"
            "CREATE TABLE Pedidos (Numero int IDENTITY(1,1) PRIMARY KEY, Cliente int NOT NULL, "
            "Fecha datetime NOT NULL, Importe money NOT NULL)\n"
            "CREATE TABLE Lineas (Pedido int NOT NULL, Precio money NOT NULL, Cantidad int NOT "
            "NULL)"));
        ok(QStringLiteral(
            "INSERT INTO Clientes VALUES (1, N'Ferretería Ruiz'), (2, N'Hnos. Gómez'), "
            "(3, N'Talleres Sur')\n"
            "INSERT INTO Pedidos (Cliente, Fecha, Importe) VALUES (1, '03/01/2026', 0.10), "
            "(1, '15/01/2026', 0.20), (2, '28/02/2026', 1234.56), (2, '01/03/2026', 99.99), "
            "(3, '31/03/2026 18:30', 18.60), (3, '01/04/2026', 55.80)\n"
            "INSERT INTO Lineas VALUES (1, 18.60, 3), (1, 0.10, 7), (2, 19.99, 4)"));
    }
};

TEST_F(Ventas, TotalesYMediasAlCentimo) {
    const auto f = filas(QStringLiteral(
        "SELECT c.Nombre, SUM(p.Importe) FROM Clientes c JOIN Pedidos p ON p.Cliente = c.Codigo "
        "GROUP BY c.Nombre ORDER BY c.Nombre"));
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0][1].toString(), QStringLiteral("0.3"));
    EXPECT_EQ(f[1][1].toString(), QStringLiteral("1334.55"));
    EXPECT_EQ(f[2][1].toString(), QStringLiteral("74.4"));
    EXPECT_EQ(valor(QStringLiteral("SELECT SUM(Importe) FROM Pedidos")).toString(),
              QStringLiteral("1409.25"));
    EXPECT_EQ(valor(QStringLiteral("SELECT AVG(Importe) FROM Pedidos")).toString(),
              QStringLiteral("234.875"));
    // Products computed in binary floating point still total to the cent.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM (SELECT SUM(Precio * Cantidad) AS t "
                                   "FROM Lineas) x WHERE t = 136.46"))
                  .toInt(),
              1);
    EXPECT_EQ(valor(QStringLiteral("SELECT AVG(Cantidad) FROM Lineas")), QVariant(4));
    EXPECT_EQ(valor(QStringLiteral("SELECT SUM(Cantidad) / COUNT(*) FROM Lineas")), QVariant(4));
    EXPECT_EQ(
        falla(QStringLiteral("SELECT SUM(Importe) / (COUNT(*) - 6) FROM Pedidos")).NativeError,
        8134);
    EXPECT_EQ(falla(QStringLiteral("SELECT 1 / 0")).NativeError, 8134);
    EXPECT_EQ(falla(QStringLiteral("SELECT 7 % 0")).NativeError, 8134);
}

TEST_F(Ventas, ConsultasPorFechaAlDia) {
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Pedidos WHERE Fecha >= '01/03/2026' AND "
                                   "Fecha < '01/04/2026'"))
                  .toInt(),
              2);
    const auto meses = filas(QStringLiteral(
        "SELECT MONTH(Fecha), COUNT(*), SUM(Importe) FROM Pedidos GROUP BY MONTH(Fecha) "
        "ORDER BY MONTH(Fecha)"));
    ASSERT_EQ(meses.size(), 4u);
    EXPECT_EQ(meses[0][1].toInt(), 2);
    EXPECT_EQ(meses[1][2].toString(), QStringLiteral("1234.56"));
    EXPECT_EQ(meses[2][2].toString(), QStringLiteral("118.59"));
    EXPECT_EQ(
        valor(QStringLiteral("SELECT DATEDIFF(day, MIN(Fecha), MAX(Fecha)) FROM Pedidos")).toInt(),
        88);
    EXPECT_EQ(valor(QStringLiteral("SELECT CONVERT(varchar(10), MAX(Fecha), 103) FROM Pedidos "
                                   "WHERE Cliente = 3 AND Importe = 18.60"))
                  .toString(),
              QStringLiteral("31/03/2026"));
    EXPECT_EQ(valor(QStringLiteral("SELECT Fecha FROM Pedidos WHERE Numero = 5")).toDateTime(),
              QDateTime(QDate(2026, 3, 31), QTime(18, 30)));
}

}  // namespace
}  // namespace prueba
