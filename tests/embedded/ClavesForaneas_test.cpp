// FOREIGN KEY constraints: enforced on every write with SQL Server's 547, their
// actions, WITH CHECK / NOCHECK, and the statements that they refuse.
#include "Fixture.h"
#include "ado/embedded/Servidor.h"

#include <sqlite3.h>

namespace prueba {
namespace {

class ClavesForaneas : public ServidorLocal {
  protected:
    void SetUp() override {
        ServidorLocal::SetUp();
        ok(QStringLiteral("CREATE TABLE Clientes (Codigo nvarchar(10) NOT NULL CONSTRAINT "
                          "PK_Clientes PRIMARY KEY, Nombre nvarchar(40) NULL)"));
        ok(QStringLiteral("INSERT INTO Clientes VALUES ('ALFKI', 'Alfreds'), ('BONAP', 'Bon'), "
                          "('GEN', 'Genérico')"));
    }

    // Pedidos referencing Clientes with the given clause after REFERENCES.
    void pedidos(const QString& acciones) {
        ok(QStringLiteral("CREATE TABLE Pedidos (Numero int NOT NULL PRIMARY KEY, Cliente "
                          "nvarchar(10) NULL CONSTRAINT DF_Pedidos_Cliente DEFAULT ('GEN') "
                          "CONSTRAINT FK_Pedidos_Clientes REFERENCES Clientes (Codigo) ") +
           acciones + QStringLiteral(")"));
        ok(QStringLiteral("INSERT INTO Pedidos VALUES (1, 'ALFKI'), (2, 'BONAP'), (3, NULL)"));
    }

    QStringList clientesDePedidos() {
        QStringList out;
        for (const auto& f : filas(QStringLiteral("SELECT Cliente FROM Pedidos ORDER BY Numero"))) {
            out << (f[0].isNull() ? QStringLiteral("NULL") : f[0].toString());
        }
        return out;
    }
};

TEST_F(ClavesForaneas, EachWriteThatBreaksTheKeyIs547WithSqlServersMessage) {
    pedidos(QString());
    const QString fk =
        QStringLiteral("conflicted with the FOREIGN KEY constraint \"FK_Pedidos_Clientes\". The "
                       "conflict occurred in database \"Gestion\", table \"dbo.Clientes\", "
                       "column 'Codigo'.");
    const QString ref =
        QStringLiteral("conflicted with the REFERENCE constraint \"FK_Pedidos_Clientes\". The "
                       "conflict occurred in database \"Gestion\", table \"dbo.Pedidos\", column "
                       "'Cliente'.");
    const struct {
        const char* sql;
        QString mensaje;
    } casos[] = {
        {"INSERT INTO Pedidos VALUES (9, 'NADIE')", QStringLiteral("The INSERT statement ") + fk},
        {"INSERT INTO Pedidos VALUES (8, 'ALFKI'), (9, 'NADIE')",
         QStringLiteral("The INSERT statement ") + fk},
        {"INSERT INTO Pedidos (Numero, Cliente) SELECT 9, 'X' + Codigo FROM Clientes",
         QStringLiteral("The INSERT statement ") + fk},
        {"UPDATE Pedidos SET Cliente = 'NADIE' WHERE Numero = 1",
         QStringLiteral("The UPDATE statement ") + fk},
        {"DELETE FROM Clientes WHERE Codigo = 'BONAP'",
         QStringLiteral("The DELETE statement ") + ref},
        {"UPDATE Clientes SET Codigo = 'ALF' WHERE Codigo = 'ALFKI'",
         QStringLiteral("The UPDATE statement ") + ref},
        {"TRUNCATE TABLE Clientes",
         QStringLiteral("Cannot truncate table 'Clientes' because it is being referenced by a "
                        "FOREIGN KEY constraint.")},
        {"DROP TABLE Clientes", QStringLiteral("Could not drop object 'dbo.Clientes' because it "
                                               "is referenced by a FOREIGN KEY constraint.")},
    };
    for (const auto& c : casos) {
        const ado::Error e = falla(QString::fromUtf8(c.sql));
        EXPECT_EQ(e.Description, c.mensaje) << c.sql;
        if (c.mensaje.contains(QLatin1String("conflicted"))) {
            EXPECT_EQ(e.NativeError, 547) << c.sql;
            EXPECT_EQ(e.Number, ado::kIntegrityViolation) << c.sql;
            EXPECT_EQ(e.Severidad, 16) << c.sql;
            EXPECT_EQ(e.Estado, 0) << c.sql;
        }
    }
    // Nothing of a failed statement stays; what the key allows goes through.
    EXPECT_EQ(clientesDePedidos(), (QStringList{"ALFKI", "BONAP", "NULL"}));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Clientes")).toInt(), 3);
    ok(QStringLiteral("INSERT INTO Pedidos VALUES (4, 'alfki'), (5, NULL)"));  // the collation's match
    ok(QStringLiteral("UPDATE Clientes SET Nombre = 'Otro' WHERE Codigo = 'BONAP'"));
    ok(QStringLiteral("DELETE FROM Clientes WHERE Codigo = 'GEN'"));
    ok(QStringLiteral("DROP TABLE Pedidos"));
    ok(QStringLiteral("DROP TABLE Clientes"));  // nothing references it any more
}

TEST_F(ClavesForaneas, ActionsOnDeleteAndUpdateReachTheReferencingRows) {
    const struct {
        const char* acciones;
        QStringList trasBorrarAlfki;
        QStringList trasCambiarBonap;
    } casos[] = {
        {"ON DELETE CASCADE ON UPDATE CASCADE", {"BONAP", "NULL"}, {"BON2", "NULL"}},
        {"ON DELETE SET NULL ON UPDATE SET NULL", {"NULL", "BONAP", "NULL"}, {"NULL", "NULL", "NULL"}},
        {"ON DELETE SET DEFAULT ON UPDATE SET DEFAULT",
         {"GEN", "BONAP", "NULL"},
         {"GEN", "GEN", "NULL"}},
    };
    for (const auto& c : casos) {
        pedidos(QString::fromUtf8(c.acciones));
        ok(QStringLiteral("DELETE FROM Clientes WHERE Codigo = 'ALFKI'"));
        EXPECT_EQ(clientesDePedidos(), c.trasBorrarAlfki) << c.acciones;
        ok(QStringLiteral("UPDATE Clientes SET Codigo = 'BON2' WHERE Codigo = 'BONAP'"));
        EXPECT_EQ(clientesDePedidos(), c.trasCambiarBonap) << c.acciones;
        ok(QStringLiteral("DROP TABLE Pedidos; DELETE FROM Clientes; INSERT INTO Clientes (Codigo) "
                          "VALUES ('ALFKI'), ('BONAP'), ('GEN')"));
    }
}

TEST_F(ClavesForaneas, ATableReferencingItselfAndAKeyOfTwoColumns) {
    ok(QStringLiteral("CREATE TABLE Empleados (Id int NOT NULL CONSTRAINT PK_Empleados PRIMARY "
                      "KEY, Jefe int NULL, CONSTRAINT FK_Empleados_Empleados FOREIGN KEY (Jefe) "
                      "REFERENCES Empleados (Id))"));
    ok(QStringLiteral("INSERT INTO Empleados VALUES (1, 1), (2, 1)"));
    EXPECT_EQ(falla(QStringLiteral("INSERT INTO Empleados VALUES (3, 7)")).Description,
              QStringLiteral("The INSERT statement conflicted with the FOREIGN KEY SAME TABLE "
                             "constraint \"FK_Empleados_Empleados\". The conflict occurred in "
                             "database \"Gestion\", table \"dbo.Empleados\", column 'Id'."));
    EXPECT_EQ(falla(QStringLiteral("DELETE FROM Empleados WHERE Id = 1")).Description,
              QStringLiteral("The DELETE statement conflicted with the SAME TABLE REFERENCE "
                             "constraint \"FK_Empleados_Empleados\". The conflict occurred in "
                             "database \"Gestion\", table \"dbo.Empleados\", column 'Jefe'."));
    ok(QStringLiteral("DELETE FROM Empleados WHERE Id = 2"));
    ok(QStringLiteral("DROP TABLE Empleados"));  // a key on itself does not hold the table

    ok(QStringLiteral("CREATE TABLE Lineas (Serie char(1) NOT NULL, Numero int NOT NULL, "
                      "CONSTRAINT PK_Lineas PRIMARY KEY (Serie, Numero))"));
    ok(QStringLiteral("CREATE TABLE Notas (Id int NOT NULL, Serie char(1) NULL, Numero int NULL, "
                      "CONSTRAINT FK_Notas_Lineas FOREIGN KEY (Numero, Serie) REFERENCES Lineas "
                      "(Numero, Serie))"));
    ok(QStringLiteral("INSERT INTO Lineas VALUES ('A', 1)"));
    ok(QStringLiteral("INSERT INTO Notas VALUES (1, 'A', 1), (2, 'B', NULL)"));  // a null part: no check
    EXPECT_EQ(falla(QStringLiteral("INSERT INTO Notas VALUES (3, 'B', 1)")).Description,
              QStringLiteral("The INSERT statement conflicted with the FOREIGN KEY constraint "
                             "\"FK_Notas_Lineas\". The conflict occurred in database \"Gestion\", "
                             "table \"dbo.Lineas\"."));
}

// SQL Server checks a key once the statement has run, not row by row.
TEST_F(ClavesForaneas, KeysAreCheckedWhenTheStatementEnds) {
    ok(QStringLiteral("CREATE TABLE Empleados (Id int NOT NULL CONSTRAINT PK_Empleados PRIMARY "
                      "KEY, Jefe int NULL CONSTRAINT FK_Empleados_Empleados REFERENCES "
                      "Empleados (Id))"));
    pedidos(QString());  // Pedidos 1 ALFKI, 2 BONAP, 3 NULL
    const QString ref = QStringLiteral(
        "The %1 statement conflicted with the SAME TABLE REFERENCE constraint "
        "\"FK_Empleados_Empleados\". The conflict occurred in database \"Gestion\", table "
        "\"dbo.Empleados\", column 'Jefe'.");
    const struct {
        const char* sql;
        QString falla;       // empty: it runs
        const char* despues;  // Empleados' Id:Jefe pairs, then Clientes' codes
    } casos[] = {
        // Each row's boss comes later in the same statement.
        {"INSERT INTO Empleados VALUES (1, 2), (2, 3), (3, NULL)", {}, "1:2 2:3 3:- | ALFKI BONAP GEN"},
        {"INSERT INTO Empleados (Id, Jefe) SELECT Id + 10, CASE WHEN Id < 3 THEN Id + 11 END "
         "FROM Empleados",
         {},
         "1:2 2:3 3:- 11:12 12:13 13:- | ALFKI BONAP GEN"},
        // A whole tree goes in one DELETE; part of it cannot.
        {"DELETE FROM Empleados WHERE Id > 11", ref.arg(QStringLiteral("DELETE")),
         "1:2 2:3 3:- 11:12 12:13 13:- | ALFKI BONAP GEN"},
        {"DELETE FROM Empleados WHERE Id > 10", {}, "1:2 2:3 3:- | ALFKI BONAP GEN"},
        // Referenced keys that move keep their rows referenced...
        {"UPDATE Empleados SET Id = 4 - Id, Jefe = CASE Jefe WHEN 2 THEN 2 WHEN 3 THEN 1 END",
         {}, "1:- 2:1 3:2 | ALFKI BONAP GEN"},
        {"UPDATE Clientes SET Codigo = CASE Codigo WHEN 'ALFKI' THEN 'BONAP' WHEN 'BONAP' THEN "
         "'ALFKI' ELSE Codigo END",
         {}, "1:- 2:1 3:2 | ALFKI BONAP GEN"},
        // ...and one that goes away while referenced is refused.
        {"UPDATE Empleados SET Id = Id + 1", ref.arg(QStringLiteral("UPDATE")),
         "1:- 2:1 3:2 | ALFKI BONAP GEN"},
        {"DELETE FROM Empleados", {}, "| ALFKI BONAP GEN"},
    };
    for (const auto& c : casos) {
        if (c.falla.isEmpty()) {
            ok(QString::fromUtf8(c.sql));
        } else {
            const ado::Error e = falla(QString::fromUtf8(c.sql));
            EXPECT_EQ(e.NativeError, 547) << c.sql;
            EXPECT_EQ(e.Description, c.falla) << c.sql;
        }
        QStringList estado;
        for (const auto& f : filas(QStringLiteral("SELECT Id, Jefe FROM Empleados ORDER BY Id"))) {
            estado << f[0].toString() + QLatin1Char(':') +
                          (f[1].isNull() ? QStringLiteral("-") : f[1].toString());
        }
        estado << QStringLiteral("|");
        for (const auto& f : filas(QStringLiteral("SELECT Codigo FROM Clientes ORDER BY Codigo"))) {
            estado << f[0].toString();
        }
        EXPECT_EQ(estado.join(QLatin1Char(' ')), QString::fromUtf8(c.despues)) << c.sql;
    }
    // Inside a transaction a refused statement leaves what came before it.
    ok(QStringLiteral("BEGIN TRAN; INSERT INTO Empleados VALUES (5, NULL)"));
    EXPECT_EQ(falla(QStringLiteral("INSERT INTO Empleados VALUES (6, 5), (7, 8)")).NativeError, 547);
    ok(QStringLiteral("COMMIT"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Empleados")).toInt(), 1);
}

// A file whose key triggers refused row by row (catalogue version 7) gets
// them made again when it is opened: its keys are checked at the statement's end.
TEST_F(ClavesForaneas, AnEarlierFilesKeysAreCheckedAtTheEndOnceOpened) {
    ok(QStringLiteral("CREATE TABLE Empleados (Id int NOT NULL PRIMARY KEY, Jefe int NULL "
                      "CONSTRAINT FK_Jefe REFERENCES Empleados (Id))"));
    const QString archivo = ado::embedded::archivoBase(ado::embedded::carpetaServidor(servidor),
                                                       QStringLiteral("Gestion"));
    cn.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(archivo.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT name, tbl_name FROM sqlite_schema WHERE name LIKE 'qx_fk_%_i'", -1,
                       &s, nullptr);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    const QByteArray nombre(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    const QByteArray id = nombre.mid(6, nombre.size() - 8);
    const QByteArray viejo =
        "DROP TRIGGER \"" + nombre + "\"; CREATE TRIGGER \"" + nombre +
        "\" AFTER INSERT ON \"Empleados\" FOR EACH ROW WHEN NEW.\"Jefe\" IS NOT NULL AND NOT "
        "EXISTS (SELECT 1 FROM \"Empleados\" AS qx_p WHERE qx_p.\"Id\" = NEW.\"Jefe\") BEGIN "
        "SELECT RAISE(ABORT, '\x01K" + id + ":F:INSERT'); END; PRAGMA user_version = 7";
    ASSERT_EQ(sqlite3_exec(db, viejo.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    cn = ado::embedded::abrir(servidor, QStringLiteral("Gestion"), QStringLiteral("admin"),
                              QStringLiteral("clave"));
    ok(QStringLiteral("INSERT INTO Empleados VALUES (1, 2), (2, NULL)"));
    EXPECT_EQ(falla(QStringLiteral("INSERT INTO Empleados VALUES (3, 9)")).NativeError, 547);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Empleados")).toInt(), 2);
}

TEST_F(ClavesForaneas, DefinitionsSqlServerRefuses) {
    ok(QStringLiteral("CREATE TABLE Pedidos (Numero int NOT NULL, Cliente nvarchar(10) NULL)"));
    ok(QStringLiteral("CREATE TABLE Pedidos2 (Numero int NOT NULL PRIMARY KEY)"));
    const struct {
        const char* sql;
        long nativo;
        const char* mensaje;
    } casos[] = {
        {"ALTER TABLE Pedidos ADD CONSTRAINT FK_X FOREIGN KEY (Cliente) REFERENCES NoExiste (Id)",
         1767, "Foreign key 'FK_X' references invalid table 'NoExiste'."},
        {"ALTER TABLE Pedidos ADD CONSTRAINT FK_X FOREIGN KEY (Falta) REFERENCES Clientes", 1769,
         "Foreign key 'FK_X' references invalid column 'Falta' in referencing table "
         "'Pedidos'."},
        {"ALTER TABLE Pedidos ADD CONSTRAINT FK_X FOREIGN KEY (Cliente) REFERENCES Clientes "
         "(Falta)",
         1770,
         "Foreign key 'FK_X' references invalid column 'Falta' in referenced table "
         "'Clientes'."},
        {"ALTER TABLE Pedidos ADD CONSTRAINT FK_X FOREIGN KEY (Cliente) REFERENCES Clientes "
         "(Nombre)",
         1776,
         "There are no primary or candidate keys in the referenced table 'Clientes' that "
         "match the referencing column list in the foreign key 'FK_X'."},
        {"CREATE TABLE Arbol (Id int NOT NULL PRIMARY KEY, Padre int NULL CONSTRAINT FK_Arbol "
         "REFERENCES Arbol (Id) ON DELETE CASCADE)",
         1785,
         "Introducing FOREIGN KEY constraint 'FK_Arbol' on table 'Arbol' may cause cycles "
         "or multiple cascade paths. Specify ON DELETE NO ACTION or ON UPDATE NO ACTION, or "
         "modify other FOREIGN KEY constraints."},
        {"ALTER TABLE Pedidos ADD CONSTRAINT PK_Clientes FOREIGN KEY (Cliente) REFERENCES "
         "Clientes",
         2714, "There is already an object named 'PK_Clientes' in the database."},
        {"ALTER TABLE Pedidos ADD CONSTRAINT FK_X FOREIGN KEY (Numero) REFERENCES Clientes", 1778,
         "Column 'Clientes.Codigo' is not the same data type as referencing column "
         "'Pedidos.Numero' in foreign key 'FK_X'."},
        {"CREATE TABLE Notas (Id int NOT NULL, Cliente varchar(10) NULL CONSTRAINT FK_Notas "
         "REFERENCES Clientes (Codigo))",
         1778,
         "Column 'Clientes.Codigo' is not the same data type as referencing column "
         "'Notas.Cliente' in foreign key 'FK_Notas'."},
        {"CREATE TABLE Lineas (Pedido bigint NOT NULL, CONSTRAINT FK_L FOREIGN KEY (Pedido) "
         "REFERENCES Pedidos2 (Numero))",
         1778,
         "Column 'Pedidos2.Numero' is not the same data type as referencing column "
         "'Lineas.Pedido' in foreign key 'FK_L'."},
    };
    for (const auto& c : casos) {
        try {
            cn->ejecutar(QString::fromUtf8(c.sql), 30);
            ADD_FAILURE() << "did not fail: " << c.sql;
        } catch (const ado::FalloProveedor& f) {
            ASSERT_FALSE(f.records.empty());
            EXPECT_EQ(f.records[0].NativeError, c.nativo) << c.sql;
            EXPECT_EQ(f.records[0].Description, QString::fromUtf8(c.mensaje)) << c.sql;
            if (c.nativo != 2714) {
                ASSERT_EQ(f.records.size(), 2u) << c.sql;
                EXPECT_EQ(f.records[1].NativeError, 1750) << c.sql;
            }
        }
    }
    EXPECT_FALSE(valor(QStringLiteral("SELECT OBJECT_ID('Arbol')")).isValid());
    EXPECT_FALSE(valor(QStringLiteral("SELECT OBJECT_ID('Notas')")).isValid());
    // Lengths may differ; the type may not.
    ok(QStringLiteral("CREATE TABLE Notas (Cliente nvarchar(20) NULL REFERENCES Clientes)"));
    ok(QStringLiteral("DROP TABLE Notas"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM sysobjects WHERE xtype = 'F'")).toInt(), 0);

    // What a key holds stays until the key goes.
    ok(QStringLiteral("ALTER TABLE Pedidos ADD CONSTRAINT FK_P FOREIGN KEY (Cliente) REFERENCES "
                      "Clientes"));
    EXPECT_EQ(falla(QStringLiteral("ALTER TABLE Pedidos DROP COLUMN Cliente")).NativeError, 5074);
    EXPECT_EQ(falla(QStringLiteral("ALTER TABLE Clientes DROP CONSTRAINT PK_Clientes")).NativeError,
              3725);
    ok(QStringLiteral("ALTER TABLE Pedidos DROP CONSTRAINT FK_P"));
    ok(QStringLiteral("INSERT INTO Pedidos VALUES (1, 'NADIE')"));
    ok(QStringLiteral("ALTER TABLE Pedidos DROP COLUMN Cliente"));
    ok(QStringLiteral("DROP TABLE Clientes"));
}

TEST_F(ClavesForaneas, WithCheckWithNocheckAndTurningConstraintsOffAndOn) {
    ok(QStringLiteral("CREATE TABLE Pedidos (Numero int NOT NULL, Cliente nvarchar(10) NULL, "
                      "Importe money NULL)"));
    ok(QStringLiteral("INSERT INTO Pedidos VALUES (1, 'NADIE', -5)"));
    EXPECT_EQ(falla(QStringLiteral("ALTER TABLE Pedidos ADD CONSTRAINT FK_P FOREIGN KEY (Cliente) "
                                   "REFERENCES Clientes"))
                  .Description,
              QStringLiteral("The ALTER TABLE statement conflicted with the FOREIGN KEY "
                             "constraint \"FK_P\". The conflict occurred in database \"Gestion\", "
                             "table \"dbo.Clientes\", column 'Codigo'."));
    EXPECT_EQ(falla(QStringLiteral("ALTER TABLE Pedidos ADD CONSTRAINT CK_P CHECK (Importe >= 0)"))
                  .NativeError,
              547);
    // WITH NOCHECK leaves the old rows alone and checks the new ones.
    ok(QStringLiteral("ALTER TABLE Pedidos WITH NOCHECK ADD CONSTRAINT FK_P FOREIGN KEY (Cliente) "
                      "REFERENCES Clientes"));
    ok(QStringLiteral("ALTER TABLE Pedidos WITH NOCHECK ADD CONSTRAINT CK_P CHECK (Importe >= 0)"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Pedidos")).toInt(), 1);
    EXPECT_EQ(falla(QStringLiteral("INSERT INTO Pedidos VALUES (2, 'OTRO', 1)")).NativeError, 547);
    EXPECT_EQ(falla(QStringLiteral("INSERT INTO Pedidos VALUES (2, 'ALFKI', -1)")).NativeError, 547);
    // Off: anything goes in; on again without WITH CHECK: the rows stay unchecked.
    ok(QStringLiteral("ALTER TABLE Pedidos NOCHECK CONSTRAINT ALL"));
    ok(QStringLiteral("INSERT INTO Pedidos VALUES (2, 'OTRO', -2)"));
    ok(QStringLiteral("ALTER TABLE Pedidos CHECK CONSTRAINT FK_P, CK_P"));
    EXPECT_EQ(falla(QStringLiteral("INSERT INTO Pedidos VALUES (3, 'OTRO', 1)")).NativeError, 547);
    EXPECT_EQ(falla(QStringLiteral("INSERT INTO Pedidos VALUES (3, 'ALFKI', -1)")).NativeError, 547);
    EXPECT_EQ(falla(QStringLiteral("ALTER TABLE Pedidos WITH CHECK CHECK CONSTRAINT FK_P"))
                  .NativeError,
              547);
    EXPECT_EQ(falla(QStringLiteral("ALTER TABLE Pedidos NOCHECK CONSTRAINT FK_Nada")).NativeError,
              4917);
    ok(QStringLiteral("DELETE FROM Pedidos"));
    ok(QStringLiteral("ALTER TABLE Pedidos WITH CHECK CHECK CONSTRAINT ALL"));
    EXPECT_EQ(filas(QStringLiteral("SELECT delete_referential_action, is_not_trusted FROM "
                                   "sys.foreign_keys")),
              (std::vector<std::vector<QVariant>>{{0, 0}}));
}

TEST_F(ClavesForaneas, TheCatalogueKeepsTheReferencedTableColumnsAndActions) {
    ok(QStringLiteral("CREATE TABLE Pedidos (Numero int NOT NULL, Cliente nvarchar(10) NULL, "
                      "FOREIGN KEY (Cliente) REFERENCES dbo.Clientes ON DELETE CASCADE ON UPDATE "
                      "SET NULL NOT FOR REPLICATION)"));
    const auto f = filas(QStringLiteral(
        "SELECT o.xtype, t.name, r.name, f.delete_referential_action, "
        "f.update_referential_action, (SELECT c.name FROM sys.columns c WHERE c.object_id = "
        "k.parent_object_id AND c.column_id = k.parent_column_id), (SELECT c.name FROM "
        "sys.columns c WHERE c.object_id = k.referenced_object_id AND c.column_id = "
        "k.referenced_column_id) FROM sys.foreign_keys f JOIN sysobjects o ON o.id = f.object_id "
        "JOIN sysobjects t ON t.id = f.parent_object_id JOIN sysobjects r ON r.id = "
        "f.referenced_object_id JOIN sys.foreign_key_columns k ON k.constraint_object_id = "
        "f.object_id"));
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0], (std::vector<QVariant>{"F", "Pedidos", "Clientes", 1, 2, "Cliente", "Codigo"}));
    // Renaming either table or the columns keeps the key working.
    ok(QStringLiteral("EXEC sp_rename 'Clientes', 'Terceros'"));
    ok(QStringLiteral("EXEC sp_rename 'Terceros.Codigo', 'Id', 'COLUMN'"));
    ok(QStringLiteral("EXEC sp_rename 'Pedidos.Cliente', 'Tercero', 'COLUMN'"));
    ok(QStringLiteral("INSERT INTO Pedidos VALUES (1, 'ALFKI')"));
    EXPECT_EQ(falla(QStringLiteral("INSERT INTO Pedidos VALUES (2, 'NADIE')")).NativeError, 547);
    ok(QStringLiteral("DELETE FROM Terceros WHERE Id = 'ALFKI'"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Pedidos")).toInt(), 0);
}

}  // namespace
}  // namespace prueba
