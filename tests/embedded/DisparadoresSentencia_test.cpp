// Triggers that run once per statement with the statement's inserted and
// deleted rows: AFTER and INSTEAD OF, UPDATE(column), ROLLBACK inside one,
// nesting, order, turning them off, and what the catalogue shows of them.
#include "Fixture.h"

namespace prueba {
namespace {

class DisparadoresSentencia : public ServidorLocal {
  protected:
    void SetUp() override {
        ServidorLocal::SetUp();
        ok(QStringLiteral("CREATE TABLE Articulos (Id int IDENTITY(1,1) PRIMARY KEY, Nombre "
                          "nvarchar(20) NOT NULL, Precio money NULL, Baja bit NOT NULL DEFAULT 0)"));
        ok(QStringLiteral("CREATE TABLE Auditoria (N int IDENTITY(1,1), Accion nvarchar(20), "
                          "Filas int, Ins int, Del int, Dif money)"));
    }

    int cuenta(const QString& tabla) {
        return valor(QStringLiteral("SELECT COUNT(*) FROM ") + tabla).toInt();
    }

    // The first column of every row, joined by commas.
    QString lista(const QString& sql) {
        QStringList out;
        for (const auto& f : filas(sql)) {
            out << f[0].toString();
        }
        return out.join(QLatin1Char(','));
    }

    std::vector<ado::Error> errores(const QString& sql) {
        try {
            cn->ejecutar(sql, 30);
        } catch (const ado::FalloProveedor& f) {
            return f.records;
        }
        ADD_FAILURE() << "did not fail: " << sql.toStdString();
        return {};
    }
};

TEST_F(DisparadoresSentencia, UnaFilaDeAuditoriaPorSentenciaConElTamanoDeCadaConjunto) {
    ok(QStringLiteral(
        "CREATE TRIGGER tr_auditoria ON dbo.Articulos AFTER INSERT, UPDATE, DELETE AS\n"
        "BEGIN\n"
        "  DECLARE @filas int = @@ROWCOUNT\n"
        "  SET NOCOUNT ON\n"
        "  INSERT INTO Auditoria (Accion, Filas, Ins, Del, Dif)\n"
        "  SELECT 'x', @filas, (SELECT COUNT(*) FROM inserted), (SELECT COUNT(*) FROM deleted),\n"
        "    ISNULL((SELECT SUM(i.Precio) FROM inserted i), 0) -\n"
        "    ISNULL((SELECT SUM(Precio) FROM deleted), 0)\n"
        "END"));
    struct Caso {
        const char* sentencia;
        int filas, ins, del;
        double dif;
    } casos[] = {
        {"INSERT INTO Articulos (Nombre, Precio) VALUES ('a', 1), ('b', 2), ('c', 3)", 3, 3, 0, 6},
        {"UPDATE Articulos SET Precio = Precio + 1 WHERE Precio > 1", 2, 2, 2, 2},
        {"UPDATE Articulos SET Nombre = 'z' WHERE Id = 1", 1, 1, 1, 0},
        {"UPDATE Articulos SET Precio = 0 WHERE 1 = 0", 0, 0, 0, 0},
        {"DELETE FROM Articulos WHERE Nombre = 'z'", 1, 0, 1, -1},
        {"INSERT INTO Articulos (Nombre, Precio) SELECT Nombre + 'x', Precio FROM Articulos", 2, 2,
         0, 7},
    };
    int n = 0;
    for (const Caso& c : casos) {
        const auto r = ok(QString::fromLatin1(c.sentencia));
        ++n;
        SCOPED_TRACE(c.sentencia);
        EXPECT_EQ(r.recordsAffected, c.filas);  // the statement's own count, not the trigger's
        const auto f = filas(QStringLiteral("SELECT Filas, Ins, Del, Dif FROM Auditoria WHERE N = "
                                            "(SELECT MAX(N) FROM Auditoria)"));
        ASSERT_EQ(cuenta(QStringLiteral("Auditoria")), n);
        EXPECT_EQ(f[0][0].toInt(), c.filas);
        EXPECT_EQ(f[0][1].toInt(), c.ins);
        EXPECT_EQ(f[0][2].toInt(), c.del);
        EXPECT_DOUBLE_EQ(f[0][3].toDouble(), c.dif);
    }
}

TEST_F(DisparadoresSentencia, UpdateDeColumnaDiceQueColumnasNombraLaSentencia) {
    ok(QStringLiteral("CREATE TRIGGER tr_cols ON Articulos FOR INSERT, UPDATE AS\n"
                      "IF UPDATE(Precio) INSERT Auditoria (Accion) VALUES ('precio')\n"
                      "IF UPDATE ( [Nombre] ) AND NOT UPDATE(Baja)\n"
                      "  INSERT Auditoria (Accion) VALUES ('nombre')\n"
                      "INSERT Auditoria (Accion, Filas) VALUES ('bits', "
                      "CAST(COLUMNS_UPDATED() AS int))"));
    struct Caso {
        const char* sentencia;
        const char* acciones;
        int bits;
    } casos[] = {
        {"INSERT Articulos (Nombre) VALUES ('a')", "precio", 15},
        {"UPDATE Articulos SET Precio = 5", "precio", 4},
        {"UPDATE Articulos SET Nombre = 'b', Precio = Precio + 1", "precio,nombre", 6},
        {"UPDATE Articulos SET Nombre = 'c', Baja = 1", "", 10},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sentencia);
        ok(QStringLiteral("DELETE FROM Auditoria"));
        ok(QString::fromLatin1(c.sentencia));
        EXPECT_EQ(lista(QStringLiteral(
                      "SELECT Accion FROM Auditoria WHERE Accion <> 'bits' ORDER BY N")),
                  QString::fromLatin1(c.acciones));
        EXPECT_EQ(valor(QStringLiteral("SELECT Filas FROM Auditoria WHERE Accion = 'bits'")).toInt(),
                  c.bits);
    }
}

TEST_F(DisparadoresSentencia, RollbackEnElDisparadorDeshaceTodaLaTransaccionYCortaElLote) {
    ok(QStringLiteral("CREATE TRIGGER tr_precio ON Articulos AFTER INSERT, UPDATE AS\n"
                      "DECLARE @malos int\n"
                      "SELECT @malos = COUNT(*) FROM inserted WHERE Precio < 0\n"
                      "IF @malos > 0\n"
                      "BEGIN\n"
                      "  RAISERROR ('Precio negativo en %d filas', 16, 1, @malos)\n"
                      "  ROLLBACK TRANSACTION\n"
                      "END"));
    const auto e = errores(QStringLiteral(
        "BEGIN TRAN\n"
        "INSERT Articulos (Nombre, Precio) VALUES ('bien', 1)\n"
        "INSERT Articulos (Nombre, Precio) VALUES ('mal', -1), ('mal2', -2)\n"
        "INSERT Auditoria (Accion) VALUES ('no llega')\n"
        "COMMIT"));
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].NativeError, 50000);
    EXPECT_EQ(e[0].Description, QStringLiteral("Precio negativo en 2 filas"));
    EXPECT_EQ(e[0].Procedimiento, QStringLiteral("tr_precio"));
    EXPECT_EQ(e[1].NativeError, 3609);
    EXPECT_EQ(e[1].Description,
              QStringLiteral("The transaction ended in the trigger. The batch has been aborted."));
    EXPECT_EQ(cn->transCount(), 0);
    EXPECT_EQ(cuenta(QStringLiteral("Articulos")), 0);
    EXPECT_EQ(cuenta(QStringLiteral("Auditoria")), 0);
    // Outside a transaction the statement alone is undone; a TRY around it
    // catches the trigger's error before its ROLLBACK.
    ok(QStringLiteral("INSERT Articulos (Nombre, Precio) VALUES ('bien', 1)"));
    EXPECT_EQ(valor(QStringLiteral("BEGIN TRY UPDATE Articulos SET Precio = -5 END TRY\n"
                                   "BEGIN CATCH SELECT ERROR_NUMBER() END CATCH"))
                  .toInt(),
              50000);
    EXPECT_EQ(valor(QStringLiteral("SELECT Precio FROM Articulos")).toDouble(), 1.0);
}

TEST_F(DisparadoresSentencia, RaiserrorSinRollbackDejaHechaLaSentencia) {
    ok(QStringLiteral("CREATE TRIGGER tr_aviso ON Articulos AFTER INSERT AS\n"
                      "IF EXISTS (SELECT * FROM inserted WHERE Precio IS NULL)\n"
                      "  RAISERROR ('Sin precio', 16, 1)"));
    const auto e = errores(QStringLiteral("INSERT Articulos (Nombre) VALUES ('a')\n"
                                          "INSERT Auditoria (Accion) VALUES ('sigue')"));
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].Description, QStringLiteral("Sin precio"));
    EXPECT_EQ(cuenta(QStringLiteral("Articulos")), 1);
    EXPECT_EQ(cuenta(QStringLiteral("Auditoria")), 1);
    // A run-time error in a trigger is another matter: XACT_ABORT is on in it.
    ok(QStringLiteral("ALTER TRIGGER tr_aviso ON Articulos AFTER INSERT AS\n"
                      "INSERT Auditoria (Filas) SELECT 1 / 0 FROM inserted"));
    EXPECT_EQ(errores(QStringLiteral("INSERT Articulos (Nombre) VALUES ('b')\n"
                                     "INSERT Auditoria (Accion) VALUES ('no llega')"))
                  .front()
                  .NativeError,
              8134);
    EXPECT_EQ(cuenta(QStringLiteral("Articulos")), 1);
    EXPECT_EQ(cuenta(QStringLiteral("Auditoria")), 1);
}

TEST_F(DisparadoresSentencia, InsteadOfEnVistaYEnTabla) {
    ok(QStringLiteral("CREATE VIEW vArticulos AS SELECT Id, Nombre, Precio FROM Articulos "
                      "WHERE Baja = 0"));
    ok(QStringLiteral("CREATE TRIGGER tr_v_ins ON vArticulos INSTEAD OF INSERT AS\n"
                      "INSERT Articulos (Nombre, Precio) SELECT UPPER(Nombre), Precio * 2 "
                      "FROM inserted"));
    ok(QStringLiteral("CREATE TRIGGER tr_v_upd ON vArticulos INSTEAD OF UPDATE AS\n"
                      "UPDATE Articulos SET Precio = (SELECT i.Precio FROM inserted i WHERE i.Id "
                      "= Articulos.Id) WHERE Id IN (SELECT i.Id FROM inserted i JOIN deleted d "
                      "ON d.Id = i.Id WHERE i.Precio > d.Precio)"));
    // A table's own INSTEAD OF DELETE: rows are marked, never removed.
    ok(QStringLiteral("CREATE TRIGGER tr_baja ON Articulos INSTEAD OF DELETE AS\n"
                      "UPDATE Articulos SET Baja = 1 WHERE Id IN (SELECT Id FROM deleted)"));
    const auto r = ok(QStringLiteral(
        "INSERT INTO vArticulos (Nombre, Precio) VALUES ('uno', 5), ('dos', 7)"));
    EXPECT_EQ(r.recordsAffected, 4);  // the trigger's two rows, then the statement's two
    ok(QStringLiteral("UPDATE vArticulos SET Precio = Precio - 1"));  // lower: refused by the trigger
    ok(QStringLiteral("UPDATE vArticulos SET Precio = 100 WHERE Nombre = 'DOS'"));
    ok(QStringLiteral("DELETE FROM Articulos WHERE Nombre = 'UNO'"));
    EXPECT_EQ(lista(QStringLiteral("SELECT Nombre + ':' + CAST(CAST(Precio AS int) AS varchar(20)) + ':' + "
                                   "CAST(Baja AS varchar(1)) FROM Articulos ORDER BY Id")),
              QStringLiteral("UNO:10:1,DOS:100:0"));
    EXPECT_EQ(cuenta(QStringLiteral("vArticulos")), 1);
    // One INSTEAD OF trigger per event; AFTER triggers need a table.
    EXPECT_EQ(falla(QStringLiteral("CREATE TRIGGER otro ON vArticulos INSTEAD OF INSERT AS "
                                   "SELECT 1"))
                  .NativeError,
              2111);
    EXPECT_EQ(falla(QStringLiteral("CREATE TRIGGER otro ON vArticulos AFTER INSERT AS SELECT 1"))
                  .NativeError,
              8197);
}

TEST_F(DisparadoresSentencia, AnidadosHastaTreintaYDosSinDispararseASiMismos) {
    ok(QStringLiteral("CREATE TABLE Nivel (Donde nvarchar(10), Nivel int, Anidado int)"));
    ok(QStringLiteral("CREATE TRIGGER tr_a ON Articulos AFTER INSERT, UPDATE AS\n"
                      "INSERT Auditoria (Accion, Filas) SELECT Nombre, TRIGGER_NESTLEVEL() FROM "
                      "inserted\n"
                      "UPDATE Articulos SET Precio = 1 WHERE Id IN (SELECT Id FROM inserted)"));
    ok(QStringLiteral("CREATE TRIGGER tr_b ON Auditoria AFTER INSERT AS\n"
                      "INSERT Nivel SELECT 'b', TRIGGER_NESTLEVEL(), @@NESTLEVEL FROM inserted"));
    ok(QStringLiteral("INSERT Articulos (Nombre) VALUES ('x')"));
    EXPECT_EQ(lista(QStringLiteral("SELECT Donde + ':' + CAST(Nivel AS varchar(5)) + ':' + "
                                   "CAST(Anidado AS varchar(5)) FROM Nivel")),
              QStringLiteral("b:2:2"));
    // tr_a's own UPDATE of Articulos did not set it off again.
    EXPECT_EQ(cuenta(QStringLiteral("Auditoria")), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT Precio FROM Articulos")).toDouble(), 1.0);
    // Two tables that write each other never end: 217, and nothing is kept.
    ok(QStringLiteral("ALTER TRIGGER tr_b ON Auditoria AFTER INSERT AS\n"
                      "INSERT Articulos (Nombre) SELECT Accion FROM inserted"));
    const ado::Error e = falla(QStringLiteral("INSERT Articulos (Nombre) VALUES ('bucle')"));
    EXPECT_EQ(e.NativeError, 217);
    EXPECT_EQ(cuenta(QStringLiteral("Articulos")), 1);
    EXPECT_EQ(cn->transCount(), 0);
}

TEST_F(DisparadoresSentencia, OrdenApagadoYCatalogo) {
    const QString texto = QStringLiteral(
        "-- primero en crearse\nCREATE TRIGGER tr_1 ON Articulos AFTER INSERT AS\n"
        "INSERT Auditoria (Accion) VALUES ('uno')");
    ok(texto);
    ok(QStringLiteral("CREATE TRIGGER tr_2 ON Articulos AFTER INSERT AS\n"
                      "INSERT Auditoria (Accion) VALUES ('dos')"));
    ok(QStringLiteral("EXEC sp_settriggerorder @triggername = 'tr_1', @order = 'Last', "
                      "@stmttype = 'INSERT'"));
    auto acciones = [&] {
        const QString out = lista(QStringLiteral("SELECT Accion FROM Auditoria ORDER BY N"));
        ok(QStringLiteral("DELETE FROM Auditoria"));
        return out;
    };
    ok(QStringLiteral("INSERT Articulos (Nombre) VALUES ('a')"));
    EXPECT_EQ(acciones(), QStringLiteral("dos,uno"));
    ok(QStringLiteral("DISABLE TRIGGER tr_2 ON Articulos"));
    ok(QStringLiteral("INSERT Articulos (Nombre) VALUES ('b')"));
    EXPECT_EQ(acciones(), QStringLiteral("uno"));
    EXPECT_EQ(lista(QStringLiteral("SELECT name + ':' + CAST(is_disabled AS varchar(1)) + "
                                   "CAST(is_instead_of_trigger AS varchar(1)) FROM sys.triggers "
                                   "ORDER BY name")),
              QStringLiteral("tr_1:00,tr_2:10"));
    ok(QStringLiteral("ALTER TABLE Articulos DISABLE TRIGGER ALL"));
    ok(QStringLiteral("INSERT Articulos (Nombre) VALUES ('c')"));
    EXPECT_EQ(acciones(), QString());
    ok(QStringLiteral("ENABLE TRIGGER ALL ON Articulos"));
    ok(QStringLiteral("INSERT Articulos (Nombre) VALUES ('d')"));
    EXPECT_EQ(acciones(), QStringLiteral("dos,uno"));
    // The text is kept as sent; a second CREATE is 2714; unknown names are errors.
    EXPECT_EQ(valor(QStringLiteral("SELECT definition FROM sys.sql_modules WHERE object_id = "
                                   "OBJECT_ID('tr_1')"))
                  .toString(),
              texto);
    EXPECT_EQ(falla(texto).NativeError, 2714);
    EXPECT_EQ(falla(QStringLiteral("DISABLE TRIGGER nada ON Articulos")).NativeError, 1088);
    EXPECT_EQ(falla(QStringLiteral("EXEC sp_settriggerorder 'tr_1', 'Primero', 'INSERT'"))
                  .NativeError,
              15600);
    ok(QStringLiteral("DROP TRIGGER tr_1, tr_2"));
    ok(QStringLiteral("INSERT Articulos (Nombre) VALUES ('e')"));
    EXPECT_EQ(acciones(), QString());
}

TEST_F(DisparadoresSentencia, LasReglasDelDisenadorSeApaganYVuelven) {
    ok(QStringLiteral("CREATE TRIGGER FMT_Articulos_Precio ON [Articulos] FOR INSERT, UPDATE AS "
                      "IF EXISTS (SELECT * FROM Inserted WHERE NOT (Precio > 0)) BEGIN RAISERROR "
                      "('Precio invalido',16,1) ROLLBACK TRANSACTION END"));
    EXPECT_EQ(falla(QStringLiteral("INSERT Articulos (Nombre, Precio) VALUES ('a', 0)")).NativeError,
              50000);
    ok(QStringLiteral("DISABLE TRIGGER FMT_Articulos_Precio ON Articulos"));
    ok(QStringLiteral("INSERT Articulos (Nombre, Precio) VALUES ('a', 0)"));
    ok(QStringLiteral("ENABLE TRIGGER FMT_Articulos_Precio ON Articulos"));
    EXPECT_EQ(falla(QStringLiteral("UPDATE Articulos SET Precio = -1")).NativeError, 50000);
    EXPECT_EQ(cuenta(QStringLiteral("Articulos")), 1);
}

}  // namespace
}  // namespace prueba

namespace prueba {
namespace {

TEST_F(DisparadoresSentencia, ElCuerpoNoPideDerechosPropiosSalvoSuSqlDinamico) {
    ado::embedded::crearLogin(servidor, QStringLiteral("operador"), QStringLiteral("o"), false);
    ok(QStringLiteral("CREATE USER operador FOR LOGIN operador"));
    ok(QStringLiteral("GRANT INSERT ON Articulos TO operador"));
    ok(QStringLiteral("CREATE TRIGGER tr_auditoria ON Articulos AFTER INSERT AS\n"
                      "INSERT Auditoria (Accion) SELECT Nombre FROM inserted\n"
                      "IF EXISTS (SELECT * FROM inserted WHERE Nombre = 'dinamico')\n"
                      "  EXEC ('INSERT Auditoria (Accion) VALUES (''dinamico'')')"));
    const auto operador = ado::embedded::abrir(servidor, QStringLiteral("Gestion"),
                                               QStringLiteral("operador"), QStringLiteral("o"));
    auto fallo = [&](const QString& sql) {
        try {
            operador->ejecutar(sql, 30);
        } catch (const ado::FalloProveedor& f) {
            return f.records.front().NativeError;
        }
        return 0L;
    };
    EXPECT_EQ(fallo(QStringLiteral("INSERT Articulos (Nombre) VALUES ('a')")), 0);
    EXPECT_EQ(fallo(QStringLiteral("INSERT Auditoria (Accion) VALUES ('directo')")), 229);
    EXPECT_EQ(fallo(QStringLiteral("INSERT Articulos (Nombre) VALUES ('dinamico')")), 229);
    EXPECT_EQ(lista(QStringLiteral("SELECT Accion FROM Auditoria ORDER BY N")), QStringLiteral("a"));
    EXPECT_EQ(cuenta(QStringLiteral("Articulos")), 1);
}

}  // namespace
}  // namespace prueba

namespace prueba {
namespace {

TEST_F(DisparadoresSentencia, LasFilasQueEscribeUnRecordsetTambienLosDisparan) {
    ok(QStringLiteral("CREATE TRIGGER tr_auditoria ON Articulos AFTER INSERT, UPDATE AS\n"
                      "INSERT Auditoria (Accion, Ins, Del) SELECT i.Nombre, i.Precio, d.Precio\n"
                      "FROM inserted i LEFT JOIN deleted d ON d.Id = i.Id"));
    ok(QStringLiteral("INSERT Auditoria (Accion) VALUES ('antes')"));
    const QVariant fila = cn->insertRow(QStringLiteral("Articulos"),
                                        {QStringLiteral("Nombre"), QStringLiteral("Precio")},
                                        {QStringLiteral("nuevo"), 5});
    EXPECT_EQ(fila.toLongLong(), valor(QStringLiteral("SELECT Id FROM Articulos")).toLongLong());
    EXPECT_EQ(cn->updateRow(QStringLiteral("Articulos"), fila, {QStringLiteral("Precio")}, {7}),
              fila);
    EXPECT_EQ(lista(QStringLiteral("SELECT Accion + ':' + ISNULL(CAST(Ins AS varchar(5)), '') + "
                                   "':' + ISNULL(CAST(Del AS varchar(5)), '') FROM Auditoria "
                                   "ORDER BY N")),
              QStringLiteral("antes::,nuevo:5:,nuevo:7:5"));
    EXPECT_EQ(valor(QStringLiteral("SELECT Precio FROM Articulos")).toDouble(), 7.0);
}

}  // namespace
}  // namespace prueba

namespace prueba {
namespace {

TEST_F(DisparadoresSentencia, UnDisparadorQueHaceOtraConexionSeCumpleEnEsta) {
    ok(QStringLiteral("INSERT Articulos (Nombre) VALUES ('antes')"));  // this one looked already
    const auto otra = ado::embedded::abrir(servidor, QStringLiteral("Gestion"),
                                           QStringLiteral("admin"), QStringLiteral("clave"));
    otra->ejecutar(QStringLiteral("CREATE TRIGGER tr_otra ON Articulos AFTER INSERT AS\n"
                                  "INSERT Auditoria (Accion) SELECT Nombre FROM inserted"),
                   30);
    ok(QStringLiteral("INSERT Articulos (Nombre) VALUES ('despues')"));
    otra->ejecutar(QStringLiteral("DISABLE TRIGGER tr_otra ON Articulos"), 30);
    ok(QStringLiteral("INSERT Articulos (Nombre) VALUES ('apagado')"));
    EXPECT_EQ(lista(QStringLiteral("SELECT Accion FROM Auditoria")), QStringLiteral("despues"));
}

}  // namespace
}  // namespace prueba
