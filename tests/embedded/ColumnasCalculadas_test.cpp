// Computed columns: their values, their types, what the catalogue says of them
// and what schema changes around them keep.
#include "Fixture.h"

namespace prueba {
namespace {

using Filas = std::vector<std::vector<QVariant>>;

class ColumnasCalculadas : public ServidorLocal {
  protected:
    void SetUp() override {
        ServidorLocal::SetUp();
        ok(QStringLiteral(
            "CREATE TABLE Linea (id int IDENTITY(1,1) NOT NULL PRIMARY KEY, cantidad int NOT "
            "NULL, precio decimal(10,2) NOT NULL, nombre varchar(10) NULL,\n"
            "  importe AS cantidad * precio PERSISTED,\n"
            "  codigo AS UPPER(nombre) + '-' + CONVERT(varchar(5), cantidad),\n"
            "  doble AS cantidad * 2)\n"
            "INSERT Linea VALUES (3, 1.50, 'tuerca'), (2, 10.25, NULL)"));
    }
};

TEST_F(ColumnasCalculadas, SeCalculanAlLeerYSiguenALasFilas) {
    EXPECT_EQ(filas(QStringLiteral("SELECT importe, codigo, doble FROM Linea ORDER BY id")),
              (Filas{{4.5, QStringLiteral("TUERCA-3"), 6}, {20.5, QVariant(), 4}}));
    ok(QStringLiteral("UPDATE Linea SET cantidad = 4 WHERE id = 2"));
    EXPECT_EQ(filas(QStringLiteral("SELECT importe, doble FROM Linea WHERE id = 2")),
              (Filas{{41.0, 8}}));
    // An index on one, and a WHERE that reads it.
    ok(QStringLiteral("CREATE INDEX IX_Linea_importe ON Linea (importe)"));
    EXPECT_EQ(valor(QStringLiteral("SELECT id FROM Linea WHERE importe > 10")).toInt(), 2);
    // A SELECT * gets them, typed as their expressions.
    const auto r = ok(QStringLiteral("SELECT * FROM Linea"));
    ASSERT_TRUE(r.filas);
    ASSERT_EQ(r.filas->columns.size(), 7u);
    EXPECT_EQ(r.filas->columns[4].type, ado::adNumeric);
    EXPECT_EQ(r.filas->columns[5].type, ado::adVarChar);
    // OUTPUT and a trigger's inserted rows carry them too.
    EXPECT_EQ(valor(QStringLiteral("INSERT Linea (cantidad, precio) OUTPUT inserted.importe "
                                   "VALUES (2, 3.00)"))
                  .toDouble(),
              6.0);
    ok(QStringLiteral("CREATE TABLE Registro (importe decimal(21,2))"));
    ok(
        QStringLiteral("CREATE TRIGGER TR_Linea ON Linea AFTER UPDATE AS INSERT Registro SELECT "
                       "importe FROM inserted"));
    ok(QStringLiteral("UPDATE Linea SET cantidad = 10 WHERE id = 1"));
    EXPECT_EQ(valor(QStringLiteral("SELECT importe FROM Registro")).toDouble(), 15.0);
}

TEST_F(ColumnasCalculadas, NoSeEscribenYUnInsertSinListaLasSalta) {
    struct Caso {
        const char* sql;
        long error;
    };
    const Caso casos[] = {
        {"INSERT Linea (cantidad, precio, importe) VALUES (1, 1, 1)", 271},
        {"UPDATE Linea SET doble = 1", 271},
        {"INSERT Linea VALUES (1, 2.00, 'x', 3)", 213},
        {"INSERT Linea VALUES (1, 2.00, 'x')", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        if (c.error == 0) {
            ok(QString::fromUtf8(c.sql));
        } else {
            const ado::Error e = falla(QString::fromUtf8(c.sql));
            EXPECT_EQ(e.NativeError, c.error);
            if (c.error == 271) {
                EXPECT_TRUE(
                    e.Description.contains(QLatin1String("cannot be modified because it "
                                                         "is either a computed column")))
                    << e.Description.toStdString();
            }
        }
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT importe FROM Linea WHERE id = 3")).toDouble(), 2.0);
}

TEST_F(ColumnasCalculadas, ElCatalogoLasMuestraComoSqlServer) {
    EXPECT_EQ(filas(QStringLiteral(
                  "SELECT c.name, c.is_computed, t.name, c.precision, c.scale, c.max_length "
                  "FROM sys.columns c JOIN sys.types t ON t.user_type_id = c.user_type_id "
                  "WHERE c.object_id = OBJECT_ID('Linea') AND c.column_id > 4 ORDER BY "
                  "c.column_id")),
              (Filas{{QStringLiteral("importe"), 1, QStringLiteral("decimal"), 21, 2, 13},
                     {QStringLiteral("codigo"), 1, QStringLiteral("varchar"), 0, 0, 16},
                     {QStringLiteral("doble"), 1, QStringLiteral("int"), 10, 0, 4}}));
    EXPECT_EQ(filas(QStringLiteral("SELECT name, definition, is_persisted FROM "
                                   "sys.computed_columns ORDER BY column_id")),
              (Filas{{QStringLiteral("importe"), QStringLiteral("([cantidad]*[precio])"), 1},
                     {QStringLiteral("codigo"),
                      QStringLiteral("(upper([nombre])+'-'+CONVERT([varchar](5),[cantidad]))"), 0},
                     {QStringLiteral("doble"), QStringLiteral("([cantidad]*(2))"), 0}}));
    EXPECT_EQ(filas(QStringLiteral(
                  "SELECT COLUMNPROPERTY(OBJECT_ID('Linea'), 'doble', 'IsComputed'), "
                  "COLUMNPROPERTY(OBJECT_ID('Linea'), 'precio', 'IsComputed'), "
                  "(SELECT COUNT(*) FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'Linea'), "
                  "(SELECT iscomputed FROM syscolumns WHERE name = 'importe')")),
              (Filas{{1, 0, 7, 1}}));
    const auto ayuda = ok(QStringLiteral("EXEC sp_help 'Linea'"));
    bool vista = false;
    for (const auto& p : ayuda.partes) {
        if (p.filas && !p.filas->columns.empty() &&
            p.filas->columns.front().name == QLatin1String("Column_name")) {
            vista = true;
            EXPECT_EQ(p.filas->rows[4][2].toString(), QStringLiteral("yes"));
            EXPECT_EQ(p.filas->rows[1][2].toString(), QStringLiteral("no"));
        }
    }
    EXPECT_TRUE(vista);
    // A column's permission names its position as sys.columns counts it.
    ado::embedded::crearLogin(servidor, QStringLiteral("lector"), QStringLiteral("l"), false);
    ok(
        QStringLiteral("CREATE USER lector FOR LOGIN lector; GRANT SELECT (doble) ON Linea TO "
                       "lector"));
    EXPECT_EQ(valor(QStringLiteral("SELECT p.minor_id - c.column_id FROM "
                                   "sys.database_permissions p JOIN sys.columns c ON c.object_id "
                                   "= p.major_id AND c.name = 'doble' WHERE p.minor_id <> 0")),
              QVariant(0));
}

TEST_F(ColumnasCalculadas, LosCambiosDeLaTablaLasConservan) {
    struct Caso {
        const char* sql;
        long error;
        const char* consulta;
        Filas filas;
    };
    const Caso casos[] = {
        // What a computed column reads stays while it is there.
        {"ALTER TABLE Linea DROP COLUMN cantidad", 5074, nullptr, {}},
        {"ALTER TABLE Linea ALTER COLUMN precio decimal(12,2) NOT NULL", 5074, nullptr, {}},
        {"ALTER TABLE Linea ALTER COLUMN doble bigint", 4928, nullptr, {}},
        // Rebuilding the table for other columns keeps them and their values.
        {"ALTER TABLE Linea ADD nota nvarchar(20) NULL; UPDATE Linea SET nota = 'n'; "
         "ALTER TABLE Linea ALTER COLUMN nota nvarchar(30) NOT NULL",
         0,
         "SELECT importe, doble, nota FROM Linea ORDER BY id",
         {{4.5, 6, QStringLiteral("n")}, {20.5, 4, QStringLiteral("n")}}},
        {"ALTER TABLE Linea DROP COLUMN nota",
         0,
         "SELECT codigo, is_persisted FROM Linea, sys.computed_columns WHERE id = 1 AND "
         "name = 'importe'",
         {{QStringLiteral("TUERCA-3"), 1}}},
        {"EXEC sp_rename 'Linea.cantidad', 'unidades', 'COLUMN'",
         0,
         "SELECT definition FROM sys.computed_columns WHERE name = 'doble'",
         {{QStringLiteral("([unidades]*(2))")}}},
        {"ALTER TABLE Linea DROP COLUMN doble; ALTER TABLE Linea ADD CONSTRAINT CK_precio "
         "CHECK (precio > 0)",
         0,
         "SELECT name FROM sys.computed_columns ORDER BY column_id",
         {{QStringLiteral("importe")}, {QStringLiteral("codigo")}}},
        // Added later, computed on read or stored.
        {"ALTER TABLE Linea ADD triple AS unidades * 3, total AS precio + 1 PERSISTED",
         0,
         "SELECT triple, total, (SELECT is_persisted FROM sys.computed_columns WHERE name = "
         "'total') FROM Linea WHERE id = 1",
         {{9, 2.5, 1}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        if (c.error == 0) {
            ok(QString::fromUtf8(c.sql));
            EXPECT_EQ(filas(QString::fromUtf8(c.consulta)), c.filas);
        } else {
            EXPECT_EQ(falla(QString::fromUtf8(c.sql)).NativeError, c.error);
        }
    }
    ok(QStringLiteral("DROP TABLE Linea"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM sys.computed_columns")).toInt(), 0);
}

TEST_F(ColumnasCalculadas, LasDefinicionesQueNoCabenSeRechazan) {
    struct Caso {
        const char* sql;
        long error;
    };
    const Caso casos[] = {
        {"CREATE TABLE T1 (a int, b AS a + c)", 207},
        {"CREATE TABLE T2 (a int, b AS a + 1, c AS b * 2)", 1759},
        {"CREATE TABLE T3 (a int, b AS a + 1 NOT NULL)", 8183},
        {"CREATE TABLE T4 (a int, b AS DATEADD(day, a, GETDATE()) PERSISTED)", 4936},
        {"CREATE TABLE T5 (a int, b AS DATEADD(day, a, GETDATE()))", 50000},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(falla(QString::fromUtf8(c.sql)).NativeError, c.error);
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM sys.tables WHERE name LIKE 'T_'")).toInt(),
              0);
    // NOT NULL with PERSISTED is taken, and so is a key over a computed column.
    ok(
        QStringLiteral("CREATE TABLE T6 (a int NOT NULL, b AS a + 1 PERSISTED NOT NULL "
                       "CONSTRAINT UQ_T6_b UNIQUE)"));
    ok(QStringLiteral("INSERT T6 (a) VALUES (1)"));
    EXPECT_EQ(falla(QStringLiteral("INSERT T6 (a) VALUES (1)")).NativeError, 2627);
}

}  // namespace
}  // namespace prueba
