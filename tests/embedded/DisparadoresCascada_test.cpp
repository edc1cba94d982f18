// What the caller's @@ROWCOUNT says after a statement whose triggers did
// work of their own, and the triggers that a foreign key's cascade sets off.
#include "Fixture.h"

namespace prueba {
namespace {

class DisparadoresCascada : public ServidorLocal {
  protected:
    void SetUp() override {
        ServidorLocal::SetUp();
        ok(QStringLiteral("CREATE TABLE Log (N int IDENTITY(1,1), Texto nvarchar(40))"));
    }

    // The log's texts in order, joined by spaces, emptied for the next case.
    QString log() {
        QStringList out;
        for (const auto& f : filas(QStringLiteral("SELECT Texto FROM Log ORDER BY N"))) {
            out << f[0].toString();
        }
        ok(QStringLiteral("DELETE FROM Log"));
        return out.join(QLatin1Char(' '));
    }
};

TEST_F(DisparadoresCascada, ElRowcountDelLlamadorEsElDeSuSentencia) {
    ok(QStringLiteral("CREATE TABLE T (N int)"));
    ok(QStringLiteral("INSERT T VALUES (1), (2), (3), (4)"));
    // The trigger's last statements change one row and read none.
    ok(QStringLiteral("CREATE TRIGGER tr ON T AFTER INSERT, UPDATE, DELETE AS\n"
                      "INSERT Log (Texto) VALUES ('x') INSERT Log (Texto) VALUES ('y')\n"
                      "SELECT N FROM T WHERE 1 = 0"));
    struct Caso {
        const char* sentencia;
        int filas;
    } casos[] = {
        {"INSERT T VALUES (5), (6), (7)", 3},
        {"UPDATE T SET N = N + 1 WHERE N > 4", 3},
        {"DELETE FROM T WHERE N < 3", 2},
        {"DELETE FROM T WHERE N > 100", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sentencia);
        // "SET NOCOUNT ON" right before the statement once took it for an option.
        const auto r = ok(QStringLiteral("SET NOCOUNT ON ") + QLatin1String(c.sentencia) +
                          QStringLiteral(" SELECT @@ROWCOUNT SET NOCOUNT OFF"));
        ASSERT_FALSE(r.partes.empty());
        ASSERT_TRUE(r.partes.back().filas);
        EXPECT_EQ(r.partes.back().filas->rows.at(0).at(0).toInt(), c.filas);
    }
}

TEST_F(DisparadoresCascada, LasAccionesDeLasClavesDisparanLosDeCadaTablaQueCambian) {
    ok(QStringLiteral("CREATE TABLE Clientes (Id int PRIMARY KEY)"));
    ok(QStringLiteral("CREATE TABLE Pedidos (Id int PRIMARY KEY, Cliente int NOT NULL "
                      "REFERENCES Clientes (Id) ON DELETE CASCADE ON UPDATE CASCADE)"));
    ok(QStringLiteral("CREATE TABLE Lineas (Id int PRIMARY KEY, Pedido int NULL "
                      "REFERENCES Pedidos (Id) ON DELETE SET NULL)"));
    ok(QStringLiteral("CREATE TRIGGER trc ON Clientes AFTER DELETE AS INSERT Log (Texto) "
                      "SELECT 'C' + CAST(COUNT(*) AS varchar(5)) FROM deleted"));
    ok(QStringLiteral("CREATE TRIGGER trp ON Pedidos AFTER UPDATE, DELETE AS INSERT Log (Texto) "
                      "SELECT 'P' + CASE WHEN EXISTS (SELECT * FROM inserted) THEN 'u' ELSE 'd' "
                      "END + CAST(COUNT(*) AS varchar(5)) + CASE WHEN UPDATE(Cliente) THEN '+' "
                      "ELSE '' END FROM deleted"));
    ok(QStringLiteral("CREATE TRIGGER trl ON Lineas AFTER UPDATE AS INSERT Log (Texto) "
                      "SELECT 'L' + CAST(@@ROWCOUNT AS varchar(5)) + CASE WHEN UPDATE(Pedido) "
                      "THEN '+' ELSE '' END + ISNULL(MIN(CAST(i.Pedido AS varchar(5))), '=null') "
                      "FROM inserted i JOIN deleted d ON d.Id = i.Id"));
    ok(QStringLiteral("INSERT Clientes VALUES (1), (2), (3) INSERT Pedidos VALUES (10, 1), "
                      "(11, 1), (20, 2) INSERT Lineas VALUES (100, 10), (101, 10), (200, 20)"));
    ok(QStringLiteral("DELETE FROM Log"));
    struct Caso {
        const char* sentencia;
        const char* log;
    } casos[] = {
        // Farthest table first, the statement's own table last; @@ROWCOUNT
        // afterwards is the statement's own count.
        {"DELETE FROM Clientes WHERE Id = 1 INSERT Log (Texto) "
         "SELECT 'n' + CAST(@@ROWCOUNT AS varchar(5))",
         "L2+=null Pd2 C1 n1"},
        // The statement's table has no UPDATE trigger; its cascade's table has.
        {"UPDATE Clientes SET Id = 5 WHERE Id = 2", "Pu1+"},
        // No row reached: only the statement's own table's triggers run.
        {"DELETE FROM Clientes WHERE Id = 99", "C0"},
        {"DELETE FROM Clientes WHERE Id = 3", "C1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sentencia);
        ok(QString::fromUtf8(c.sentencia));
        EXPECT_EQ(log(), QLatin1String(c.log));
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Lineas WHERE Pedido IS NULL")).toInt(), 2);
    EXPECT_EQ(valor(QStringLiteral("SELECT Cliente FROM Pedidos WHERE Id = 20")).toInt(), 5);

    // A cascaded table's trigger that rolls back undoes the whole statement.
    ok(QStringLiteral("CREATE TRIGGER trp2 ON Pedidos AFTER DELETE AS ROLLBACK"));
    const ado::Error e = falla(QStringLiteral("DELETE FROM Clientes WHERE Id = 5"));
    EXPECT_EQ(e.NativeError, 3609);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Pedidos WHERE Id = 20")).toInt(), 1);
}

// Which tables have triggers, and which cascades reach one, is remembered
// between statements: creating tables, views and indexes keeps what was
// learnt, making or dropping a trigger or a key does not.
TEST_F(DisparadoresCascada, LoQueSeSabeDeLosDisparadoresSigueCadaCambio) {
    ok(QStringLiteral("CREATE TABLE Padres (Id int PRIMARY KEY)"));
    struct Paso {
        const char* sentencia;
        const char* log;
    } pasos[] = {
        // Learnt first: no trigger on Padres, no cascade from it.
        {"INSERT Padres VALUES (1), (2), (3) DELETE FROM Padres WHERE Id = 99", ""},
        {"CREATE TABLE Hijos (Id int PRIMARY KEY, Padre int REFERENCES Padres (Id) "
         "ON DELETE CASCADE)",
         ""},
        {"INSERT Hijos VALUES (10, 1), (20, 2)", ""},
        {"CREATE TRIGGER th ON Hijos AFTER DELETE AS INSERT Log (Texto) VALUES ('h')", ""},
        {"CREATE TRIGGER tp ON Padres AFTER INSERT AS INSERT Log (Texto) VALUES ('p')", ""},
        {"DELETE FROM Padres WHERE Id = 1", "h"},
        {"INSERT Padres VALUES (4)", "p"},
        {"CREATE TABLE Otra (N int) CREATE INDEX IX ON Otra (N)", ""},
        {"CREATE VIEW VOtra AS SELECT N FROM Otra", ""},
        {"INSERT Padres VALUES (5) DELETE FROM Padres WHERE Id = 2", "p h"},
        {"DROP TRIGGER tp", ""},
        {"INSERT Padres VALUES (6) INSERT Hijos VALUES (30, 3)", ""},
    };
    for (const Paso& p : pasos) {
        SCOPED_TRACE(p.sentencia);
        ok(QString::fromUtf8(p.sentencia));
        EXPECT_EQ(log(), QLatin1String(p.log));
    }
    // Without its key, deleting a parent no longer reaches the child's trigger.
    const QString clave = valor(QStringLiteral("SELECT name FROM sys.foreign_keys WHERE "
                                               "parent_object_id = OBJECT_ID('Hijos')"))
                              .toString();
    ok(QStringLiteral("ALTER TABLE Hijos DROP CONSTRAINT ") + clave);
    ok(QStringLiteral("DELETE FROM Padres WHERE Id = 3"));
    EXPECT_EQ(log(), QString());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Hijos")).toInt(), 1);
}

// A rollback brings back the triggers and keys dropped in its transaction, and
// they act again at once: what was learnt of them meanwhile is not kept.
TEST_F(DisparadoresCascada, UnRollbackDevuelveLosDisparadoresYLasClavesQuitados) {
    ok(QStringLiteral(
        "CREATE TABLE Jefes (Id int PRIMARY KEY, Jefe int NULL REFERENCES Jefes (Id))"));
    ok(QStringLiteral("INSERT Jefes VALUES (1, NULL), (2, 1)"));
    ok(QStringLiteral(
        "CREATE TRIGGER tj ON Jefes AFTER INSERT AS INSERT Log (Texto) VALUES ('j')"));
    ok(QStringLiteral("BEGIN TRAN DROP TRIGGER tj ALTER TABLE Jefes NOCHECK CONSTRAINT ALL "
                      "INSERT Jefes VALUES (3, 99) DELETE FROM Jefes WHERE Id = 2 ROLLBACK"));
    EXPECT_EQ(log(), QString());
    ok(QStringLiteral("INSERT INTO Jefes (Id, Jefe) VALUES (4, 2)"));
    EXPECT_EQ(log(), QStringLiteral("j"));
    EXPECT_EQ(falla(QStringLiteral("INSERT INTO Jefes (Id, Jefe) VALUES (5, 99)")).NativeError,
              547);
    // Checked when the statement ends: rows that refer to each other go together.
    ok(QStringLiteral("DELETE FROM Jefes"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Jefes")).toInt(), 0);
}

}  // namespace
}  // namespace prueba
