// OUTPUT that reads the other tables of the statement's FROM clause, as SQL
// Server allows in UPDATE ... FROM, DELETE ... FROM and MERGE (its source).
#include "BasePorPrueba.h"

namespace pruebas {
namespace {

class SalidaDesde : public ConBase {
  protected:
    void SetUp() override {
        ConBase::SetUp();
        ejecutar(QStringLiteral(
            "CREATE TABLE Pedido (id int PRIMARY KEY, cliente nvarchar(20) NOT NULL, total int)\n"
            "CREATE TABLE Linea (pedido int NOT NULL, importe int NOT NULL, nota nvarchar(10))\n"
            "INSERT Pedido VALUES (1, 'ana', 0), (2, 'luis', 0), (3, 'eva', 0)\n"
            "INSERT Linea VALUES (2, 7, 'siete'), (1, 10, 'diez'), (5, 50, 'cinco'), "
            "(4, 40, 'cuatro')"));
    }

    // The batch's rows, each as "a|b|c", sorted.
    QStringList salida(const QString& sql) {
        auto rs = cn.Execute(sql);
        QStringList out;
        for (; rs->State() == ado::adStateOpen && !rs->EOF_(); rs->MoveNext()) {
            QStringList fila;
            for (int k = 0; k < rs->fields().Count(); ++k) {
                fila << rs->fields()[k].Value().toString();
            }
            out << fila.join(QLatin1Char('|'));
        }
        out.sort();
        return out;
    }
};

TEST_F(SalidaDesde, LeeLasColumnasDeLasOtrasTablas) {
    struct Caso {
        const char* sql;
        QStringList filas;
    };
    const Caso casos[] = {
        {"UPDATE p SET total = l.importe OUTPUT inserted.id, l.nota, deleted.total, "
         "l.importe * 2 AS doble FROM Pedido p JOIN Linea l ON l.pedido = p.id",
         {"1|diez|0|20", "2|siete|0|14"}},
        {"DELETE p OUTPUT deleted.cliente, l.nota FROM Pedido AS p INNER JOIN Linea AS l ON "
         "l.pedido = p.id WHERE l.importe > 8",
         {"ana|diez"}},
        // A MERGE's source, for the rows it inserts (in whatever order) and updates.
        {"MERGE Pedido AS p USING Linea AS l ON p.id = l.pedido "
         "WHEN MATCHED THEN UPDATE SET total = l.importe "
         "WHEN NOT MATCHED THEN INSERT VALUES (l.pedido, l.nota, l.importe) "
         "OUTPUT $action, inserted.id, l.nota, l.importe;",
         {"INSERT|4|cuatro|40", "INSERT|5|cinco|50", "UPDATE|1|diez|10", "UPDATE|2|siete|7"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        ejecutar(QStringLiteral("BEGIN TRAN"));
        EXPECT_EQ(salida(QString::fromUtf8(c.sql)), c.filas);
        ejecutar(QStringLiteral("ROLLBACK"));
    }
}

TEST_F(SalidaDesde, IntoUnaTablaYUnaColumnaQueNoExiste) {
    ejecutar(QStringLiteral("CREATE TABLE Registro (id int, nota nvarchar(10))"));
    ejecutar(
        QStringLiteral("UPDATE p SET total = 1 OUTPUT deleted.id, l.nota INTO Registro "
                       "FROM Pedido p JOIN Linea l ON l.pedido = p.id WHERE l.importe = 7"));
    EXPECT_EQ(salida(QStringLiteral("SELECT id, nota FROM Registro")), QStringList{"2|siete"});
    EXPECT_EQ(errorDe([&] {
                  ejecutar(
                      QStringLiteral("UPDATE p SET total = 1 OUTPUT l.nada FROM Pedido p "
                                     "JOIN Linea l ON l.pedido = p.id"));
              }).nativeError(),
              207);
    EXPECT_EQ(valor(QStringLiteral("SELECT SUM(total) FROM Pedido")).toInt(), 1);
}

}  // namespace
}  // namespace pruebas
