// IDENTITY numbers as SQL Server gives them: from the seed, never a number
// twice (deleting the last rows, rebuilding the table), after explicit values
// from there on, and from the seed again after TRUNCATE TABLE.
#include "Fixture.h"

namespace prueba {
namespace {

class Identidad : public ServidorLocal {
  protected:
    // Inserts one row into `tabla` and answers the number it got.
    qint64 siguiente(const QString& tabla) {
        return valor(QStringLiteral("INSERT INTO %1 (v) VALUES ('x'); SELECT SCOPE_IDENTITY()")
                         .arg(tabla))
            .toLongLong();
    }
};

TEST_F(Identidad, NumerosComoLosDelServidor) {
    ok(QStringLiteral("CREATE TABLE Pedidos (id int IDENTITY(1000, 1) PRIMARY KEY, v varchar(5))"));
    EXPECT_EQ(valor(QStringLiteral("SELECT IDENT_SEED('Pedidos')")).toLongLong(), 1000);
    EXPECT_EQ(valor(QStringLiteral("SELECT IDENT_CURRENT('Pedidos')")).toLongLong(), 1000);
    EXPECT_EQ(siguiente(QStringLiteral("Pedidos")), 1000);
    EXPECT_EQ(siguiente(QStringLiteral("Pedidos")), 1001);
    ok(QStringLiteral("DELETE FROM Pedidos WHERE id = 1001"));
    EXPECT_EQ(siguiente(QStringLiteral("Pedidos")), 1002) << "a deleted number comes back";
    ok(QStringLiteral("SET IDENTITY_INSERT Pedidos ON; INSERT INTO Pedidos (id, v) VALUES (5000, "
                      "'e'); SET IDENTITY_INSERT Pedidos OFF"));
    EXPECT_EQ(siguiente(QStringLiteral("Pedidos")), 5001);
    ok(QStringLiteral("DELETE FROM Pedidos WHERE id >= 5000"));
    ok(QStringLiteral("ALTER TABLE Pedidos ADD w int NULL"));  // rebuilds the table
    EXPECT_EQ(siguiente(QStringLiteral("Pedidos")), 5002) << "the rebuild lost the counter";
    EXPECT_EQ(valor(QStringLiteral("SELECT IDENT_CURRENT('Pedidos')")).toLongLong(), 5002);
    ok(QStringLiteral("TRUNCATE TABLE Pedidos"));
    EXPECT_EQ(siguiente(QStringLiteral("Pedidos")), 1000);
    // A temporary table keeps its seed as well.
    ok(QStringLiteral("CREATE TABLE #Lineas (id int IDENTITY(50, 1), v varchar(5))"));
    EXPECT_EQ(siguiente(QStringLiteral("#Lineas")), 50);
    ok(QStringLiteral("INSERT #Lineas (v) VALUES ('y'); TRUNCATE TABLE #Lineas"));
    EXPECT_EQ(siguiente(QStringLiteral("#Lineas")), 50);
    // A later table that happens to get a dropped table's id keeps its own seed.
    ok(QStringLiteral("DROP TABLE Pedidos; CREATE TABLE Otra (id int IDENTITY, v varchar(5))"));
    EXPECT_EQ(siguiente(QStringLiteral("Otra")), 1);
}

TEST_F(Identidad, LoQueElMotorNoNumeraSeRechaza) {
    const char* casos[] = {
        "CREATE TABLE T (id int IDENTITY(1, 2))",
        "CREATE TABLE T (id int IDENTITY(0, 1))",
        "CREATE TABLE T (id int IDENTITY(10, -1))",
    };
    for (const char* sql : casos) {
        const ado::Error e = falla(QString::fromUtf8(sql));
        EXPECT_EQ(e.NativeError, 50000) << sql;
        EXPECT_TRUE(e.Description.contains(QLatin1String("is not supported by the embedded engine")))
            << sql;
    }
    EXPECT_FALSE(valor(QStringLiteral("SELECT OBJECT_ID('T')")).isValid());
    // The counters are the engine's own: no statement reads or resets them.
    EXPECT_EQ(falla(QStringLiteral("DELETE FROM sqlite_sequence")).NativeError, 208);
}

}  // namespace
}  // namespace prueba
