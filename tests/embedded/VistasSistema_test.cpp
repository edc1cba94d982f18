// The sys views, the compatibility views and INFORMATION_SCHEMA answering as
// SQL Server's after tables, keys, indexes, defaults, checks and views are
// created, renamed and dropped.
#include "Fixture.h"

namespace prueba {
namespace {

class VistasSistema : public ServidorLocal {
  protected:
    void SetUp() override {
        ServidorLocal::SetUp();
        ok(QStringLiteral(
            "CREATE TABLE dbo.Pedido (Id int IDENTITY(1,1) NOT NULL, Cliente nvarchar(20) NOT "
            "NULL, Nota ntext NULL, Importe decimal(18,2) NULL CONSTRAINT "
            "DF_Pedido_Importe DEFAULT (0), Alta datetime NULL, Precio float NULL, Codigo "
            "char(3) NULL, CONSTRAINT PK_Pedido PRIMARY KEY (Id), CONSTRAINT CK_Pedido_Importe "
            "CHECK (Importe >= 0))"));
        ok(QStringLiteral("CREATE UNIQUE INDEX IX_Pedido_Cliente ON Pedido (Cliente DESC, Alta)"));
        ok(QStringLiteral("CREATE VIEW V_Pedido AS SELECT Id, Cliente FROM Pedido"));
    }

    QString texto(const QString& sql) { return valor(sql).toString(); }
};

TEST_F(VistasSistema, ColumnasConLosTiposYLargosDeSqlServer) {
    const struct {
        const char* columna;
        int id, tipo, largo, precision, escala, nulos, identidad;
    } casos[] = {
        {"Id", 1, 56, 4, 10, 0, 0, 1},     {"Cliente", 2, 231, 40, 0, 0, 0, 0},
        {"Nota", 3, 99, 16, 0, 0, 1, 0},   {"Importe", 4, 106, 9, 18, 2, 1, 0},
        {"Alta", 5, 61, 8, 23, 3, 1, 0},   {"Precio", 6, 62, 8, 53, 0, 1, 0},
        {"Codigo", 7, 175, 3, 0, 0, 1, 0},
    };
    for (const auto& c : casos) {
        const auto f =
            filas(QStringLiteral("SELECT column_id, system_type_id, max_length, precision, "
                                 "scale, is_nullable, is_identity FROM sys.columns WHERE "
                                 "object_id = OBJECT_ID(N'[dbo].[Pedido]') AND name = N'%1'")
                      .arg(QString::fromLatin1(c.columna).toLower()));
        ASSERT_EQ(f.size(), 1u) << c.columna;
        const int esperado[] = {c.id, c.tipo, c.largo, c.precision, c.escala, c.nulos, c.identidad};
        for (int k = 0; k < 7; ++k) {
            EXPECT_EQ(f[0][k].toInt(), esperado[k]) << c.columna << " column " << k;
        }
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT default_object_id FROM sys.columns WHERE name = "
                                   "'Importe'")),
              valor(QStringLiteral("SELECT OBJECT_ID('DF_Pedido_Importe')")));
    EXPECT_EQ(texto(QStringLiteral("SELECT collation_name FROM sys.columns WHERE name = "
                                   "'Cliente'")),
              QStringLiteral("SQL_Latin1_General_CP1_CI_AS"));
    // A view's columns are listed too.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM sys.columns WHERE object_id = "
                                   "OBJECT_ID('V_Pedido')"))
                  .toInt(),
              2);
}

TEST_F(VistasSistema, ObjetosConSusTiposYDuenos) {
    const struct {
        const char* nombre;
        const char* tipo;
        const char* descripcion;
        bool hijo;
    } casos[] = {
        {"Pedido", "U ", "USER_TABLE", false},
        {"V_Pedido", "V ", "VIEW", false},
        {"PK_Pedido", "PK", "PRIMARY_KEY_CONSTRAINT", true},
        {"DF_Pedido_Importe", "D ", "DEFAULT_CONSTRAINT", true},
        {"CK_Pedido_Importe", "C ", "CHECK_CONSTRAINT", true},
    };
    const QVariant pedido = valor(QStringLiteral("SELECT OBJECT_ID('Pedido')"));
    for (const auto& c : casos) {
        const auto f = filas(QStringLiteral("SELECT type, type_desc, parent_object_id, "
                                            "schema_id, is_ms_shipped FROM sys.objects WHERE "
                                            "name = '%1'")
                                 .arg(QString::fromLatin1(c.nombre)));
        ASSERT_EQ(f.size(), 1u) << c.nombre;
        EXPECT_EQ(f[0][0].toString(), QString::fromLatin1(c.tipo)) << c.nombre;
        EXPECT_EQ(f[0][1].toString(), QString::fromLatin1(c.descripcion)) << c.nombre;
        EXPECT_EQ(f[0][2].toLongLong(), c.hijo ? pedido.toLongLong() : 0) << c.nombre;
        EXPECT_EQ(f[0][3].toInt(), 1) << c.nombre;
        EXPECT_EQ(f[0][4].toInt(), 0) << c.nombre;
    }
    // A padded code still matches the one-letter form scripts write.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM sys.objects WHERE type = 'U'")).toInt(),
              1);
    EXPECT_EQ(texto(QStringLiteral("SELECT name FROM sys.tables")), QStringLiteral("Pedido"));
    EXPECT_EQ(texto(QStringLiteral("SELECT lock_escalation_desc FROM sys.tables")),
              QStringLiteral("TABLE"));
    EXPECT_EQ(texto(QStringLiteral("SELECT name FROM sys.views")), QStringLiteral("V_Pedido"));
    EXPECT_EQ(texto(QStringLiteral("SELECT name FROM sys.key_constraints WHERE type = 'PK'")),
              QStringLiteral("PK_Pedido"));
    EXPECT_EQ(texto(QStringLiteral("SELECT definition FROM sys.default_constraints WHERE "
                                   "parent_column_id = 4")),
              QStringLiteral("((0))"));
    EXPECT_EQ(valor(QStringLiteral("SELECT parent_column_id FROM sys.check_constraints")).toInt(),
              0);
    EXPECT_TRUE(texto(QStringLiteral("SELECT definition FROM sys.sql_modules WHERE object_id = "
                                     "OBJECT_ID('V_Pedido')"))
                    .startsWith(QLatin1String("CREATE VIEW V_Pedido")));
    EXPECT_EQ(texto(QStringLiteral("SELECT SCHEMA_NAME(schema_id) FROM sys.tables")),
              QStringLiteral("dbo"));
}

TEST_F(VistasSistema, DisparadoresConSuTablaYSuTexto) {
    ok(QStringLiteral(
        "CREATE TRIGGER FMT_Pedido ON Pedido FOR INSERT, UPDATE AS IF EXISTS "
        "(SELECT * FROM Inserted WHERE Importe > 1000) RAISERROR ('Grande', 16, 1)"));
    const auto f = filas(QStringLiteral(
        "SELECT t.name, t.type, OBJECT_NAME(t.parent_id), t.is_instead_of_trigger, m.definition "
        "FROM sys.triggers t JOIN sys.sql_modules m ON m.object_id = t.object_id"));
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0][0].toString(), QStringLiteral("FMT_Pedido"));
    EXPECT_EQ(f[0][1].toString(), QStringLiteral("TR"));
    EXPECT_EQ(f[0][2].toString(), QStringLiteral("Pedido"));
    EXPECT_EQ(f[0][3].toInt(), 0);
    EXPECT_TRUE(f[0][4].toString().contains(QLatin1String("RAISERROR")));
    EXPECT_EQ(valor(QStringLiteral("SELECT OBJECTPROPERTY(OBJECT_ID('FMT_Pedido'), "
                                   "'IsTrigger')"))
                  .toInt(),
              1);
    ok(QStringLiteral("DROP TRIGGER FMT_Pedido"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM sys.triggers")).toInt(), 0);
}

TEST_F(VistasSistema, ClavesForaneasConSusColumnasYAcciones) {
    ok(
        QStringLiteral("CREATE TABLE Linea (Pedido int NOT NULL, Num int NOT NULL, CONSTRAINT "
                       "FK_Linea_Pedido FOREIGN KEY (Pedido) REFERENCES Pedido (Id) ON DELETE "
                       "CASCADE)"));
    const auto k = filas(QStringLiteral(
        "SELECT type, OBJECT_NAME(parent_object_id), OBJECT_NAME(referenced_object_id), "
        "delete_referential_action_desc, update_referential_action_desc, is_disabled, "
        "key_index_id FROM sys.foreign_keys WHERE name = 'FK_Linea_Pedido'"));
    ASSERT_EQ(k.size(), 1u);
    EXPECT_EQ(k[0][0].toString(), QStringLiteral("F "));
    EXPECT_EQ(k[0][1].toString(), QStringLiteral("Linea"));
    EXPECT_EQ(k[0][2].toString(), QStringLiteral("Pedido"));
    EXPECT_EQ(k[0][3].toString(), QStringLiteral("CASCADE"));
    EXPECT_EQ(k[0][4].toString(), QStringLiteral("NO_ACTION"));
    EXPECT_EQ(k[0][5].toInt(), 0);
    EXPECT_EQ(k[0][6], valor(QStringLiteral("SELECT index_id FROM sys.indexes WHERE name = "
                                            "'PK_Pedido'")));
    const auto c = filas(QStringLiteral(
        "SELECT COL_NAME(parent_object_id, parent_column_id), COL_NAME(referenced_object_id, "
        "referenced_column_id), constraint_column_id FROM sys.foreign_key_columns WHERE "
        "constraint_object_id = OBJECT_ID('FK_Linea_Pedido')"));
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0][0].toString(), QStringLiteral("Pedido"));
    EXPECT_EQ(c[0][1].toString(), QStringLiteral("Id"));
    EXPECT_EQ(c[0][2].toInt(), 1);
    const auto r =
        filas(QStringLiteral("SELECT UNIQUE_CONSTRAINT_NAME, DELETE_RULE, UPDATE_RULE FROM "
                             "INFORMATION_SCHEMA.REFERENTIAL_CONSTRAINTS"));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0].toString(), QStringLiteral("PK_Pedido"));
    EXPECT_EQ(r[0][1].toString(), QStringLiteral("CASCADE"));
    EXPECT_EQ(r[0][2].toString(), QStringLiteral("NO ACTION"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.KEY_COLUMN_USAGE "
                                   "WHERE CONSTRAINT_NAME = 'FK_Linea_Pedido'"))
                  .toString(),
              QStringLiteral("Pedido"));
    ok(QStringLiteral("ALTER TABLE Linea NOCHECK CONSTRAINT FK_Linea_Pedido"));
    EXPECT_EQ(valor(QStringLiteral("SELECT is_disabled FROM sys.foreign_keys")).toInt(), 1);
    ok(QStringLiteral("DROP TABLE Linea"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM sys.foreign_key_columns")).toInt(), 0);
}

TEST_F(VistasSistema, IndicesYSusColumnasEnOrden) {
    const auto ix = filas(QStringLiteral(
        "SELECT name, index_id, type_desc, is_unique, is_primary_key FROM sys.indexes WHERE "
        "object_id = OBJECT_ID('Pedido') ORDER BY index_id"));
    ASSERT_EQ(ix.size(), 3u);
    EXPECT_TRUE(ix[0][0].isNull());
    EXPECT_EQ(ix[0][1].toInt(), 0);
    EXPECT_EQ(ix[0][2].toString(), QStringLiteral("HEAP"));
    EXPECT_EQ(ix[1][0].toString(), QStringLiteral("PK_Pedido"));
    EXPECT_EQ(ix[1][4].toInt(), 1);
    EXPECT_EQ(ix[2][0].toString(), QStringLiteral("IX_Pedido_Cliente"));
    EXPECT_EQ(ix[2][2].toString(), QStringLiteral("NONCLUSTERED"));
    EXPECT_EQ(ix[2][3].toInt(), 1);
    EXPECT_EQ(ix[2][4].toInt(), 0);
    const auto cols = filas(QStringLiteral(
        "SELECT c.name, ic.key_ordinal, ic.is_descending_key FROM sys.indexes i JOIN "
        "sys.index_columns ic ON ic.object_id = i.object_id AND ic.index_id = i.index_id JOIN "
        "sys.columns c ON c.object_id = ic.object_id AND c.column_id = ic.column_id WHERE "
        "i.name = 'IX_Pedido_Cliente' ORDER BY ic.key_ordinal"));
    ASSERT_EQ(cols.size(), 2u);
    EXPECT_EQ(cols[0][0].toString(), QStringLiteral("Cliente"));
    EXPECT_EQ(cols[0][2].toInt(), 1);
    EXPECT_EQ(cols[1][0].toString(), QStringLiteral("Alta"));
    EXPECT_EQ(cols[1][1].toInt(), 2);
    EXPECT_EQ(valor(QStringLiteral("SELECT unique_index_id FROM sys.key_constraints")), ix[1][1]);
}

TEST_F(VistasSistema, SiguenAlRenombrarCambiarYBorrar) {
    const QVariant id = valor(QStringLiteral("SELECT object_id FROM sys.tables"));
    ok(QStringLiteral("EXEC sp_rename 'Pedido.Cliente', 'Comprador', 'COLUMN'"));
    ok(QStringLiteral("ALTER TABLE Pedido ADD Zona nvarchar(10) NULL"));
    ok(QStringLiteral("ALTER TABLE Pedido DROP COLUMN Precio"));
    EXPECT_EQ(valor(QStringLiteral("SELECT object_id FROM sys.tables")), id);  // stable
    const auto nombres = filas(QStringLiteral(
        "SELECT name FROM sys.columns WHERE object_id = OBJECT_ID('Pedido') ORDER BY column_id"));
    QStringList n;
    for (const auto& f : nombres) {
        n << f[0].toString();
    }
    EXPECT_EQ(n.join(QLatin1Char(',')),
              QStringLiteral("Id,Comprador,Nota,Importe,Alta,Codigo,Zona"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM sys.index_columns ic JOIN sys.columns c "
                                   "ON c.object_id = ic.object_id AND c.column_id = ic.column_id "
                                   "WHERE c.name = 'Comprador'"))
                  .toInt(),
              1);
    ok(QStringLiteral("DROP VIEW V_Pedido"));
    ok(QStringLiteral("DROP TABLE Pedido"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM sys.objects")).toInt(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM sys.indexes")).toInt(), 0);
}

TEST_F(VistasSistema, VistasDeCompatibilidadEInformationSchema) {
    EXPECT_EQ(texto(QStringLiteral("SELECT name FROM sysobjects WHERE id = OBJECT_ID('Pedido') "
                                   "AND OBJECTPROPERTY(id, N'IsUserTable') = 1")),
              QStringLiteral("Pedido"));
    const auto col =
        filas(QStringLiteral("SELECT xtype, length, isnullable, colid FROM "
                             "syscolumns WHERE id = OBJECT_ID('Pedido') AND name "
                             "= 'Cliente'"));
    ASSERT_EQ(col.size(), 1u);
    EXPECT_EQ(col[0][0].toInt(), 231);
    EXPECT_EQ(col[0][1].toInt(), 40);
    EXPECT_EQ(col[0][2].toInt(), 0);
    EXPECT_EQ(col[0][3].toInt(), 2);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM sysindexes WHERE name = "
                                   "'IX_Pedido_Cliente' AND id = OBJECT_ID('Pedido')"))
                  .toInt(),
              1);
    EXPECT_EQ(valor(QStringLiteral("SELECT xtype FROM systypes WHERE name = 'int'")).toInt(), 56);
    EXPECT_EQ(
        valor(QStringLiteral("SELECT user_type_id FROM sys.types WHERE name = 'sysname'")).toInt(),
        256);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM master..sysdatabases WHERE name IN "
                                   "('master', 'gestion')"))
                  .toInt(),
              2);
    EXPECT_EQ(
        texto(QStringLiteral("SELECT state_desc FROM master.sys.databases WHERE name = DB_NAME()")),
        QStringLiteral("ONLINE"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM syscomments WHERE id = "
                                   "OBJECT_ID('V_Pedido')"))
                  .toInt(),
              1);
    const auto restricciones = filas(QStringLiteral(
        "SELECT CONSTRAINT_NAME, CONSTRAINT_TYPE FROM INFORMATION_SCHEMA.TABLE_CONSTRAINTS WHERE "
        "TABLE_NAME = 'Pedido' ORDER BY CONSTRAINT_NAME"));
    ASSERT_EQ(restricciones.size(), 2u);
    EXPECT_EQ(restricciones[0][1].toString(), QStringLiteral("CHECK"));
    EXPECT_EQ(restricciones[1][1].toString(), QStringLiteral("PRIMARY KEY"));
    const auto clave = filas(QStringLiteral(
        "SELECT COLUMN_NAME, ORDINAL_POSITION FROM INFORMATION_SCHEMA.KEY_COLUMN_USAGE WHERE "
        "CONSTRAINT_NAME = 'PK_Pedido'"));
    ASSERT_EQ(clave.size(), 1u);
    EXPECT_EQ(clave[0][0].toString(), QStringLiteral("Id"));
    EXPECT_EQ(
        valor(QStringLiteral("SELECT COUNT(*) FROM INFORMATION_SCHEMA.CONSTRAINT_COLUMN_USAGE "
                             "WHERE COLUMN_NAME = 'Id'"))
            .toInt(),
        1);
    EXPECT_EQ(
        texto(QStringLiteral("SELECT CHECK_CLAUSE FROM INFORMATION_SCHEMA.CHECK_CONSTRAINTS")),
        QStringLiteral("(Importe >= 0)"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM INFORMATION_SCHEMA.ROUTINES")).toInt(), 0);
}

}  // namespace
}  // namespace prueba
