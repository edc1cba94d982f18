// sp_help, sp_helptext, sp_columns and sp_tables: result sets with SQL
// Server's columns, read from the catalogue, and its errors.
#include "Fixture.h"

namespace prueba {
namespace {

class Ayuda : public ServidorLocal {
  protected:
    void SetUp() override {
        ServidorLocal::SetUp();
        ok(
            QStringLiteral("CREATE TABLE Cliente (Id int IDENTITY(1,1) NOT NULL, Nombre "
                           "nvarchar(40) NULL, Saldo money NULL CONSTRAINT DF_Cliente_Saldo "
                           "DEFAULT (0), CONSTRAINT PK_Cliente PRIMARY KEY (Id))"));
        ok(QStringLiteral("CREATE VIEW V_Cliente AS\r\nSELECT Id, Nombre\r\nFROM Cliente"));
    }

    static QStringList nombres(const ado::Filas& f) {
        QStringList n;
        for (const ado::Columna& c : f.columns) {
            n << c.name;
        }
        return n;
    }
};

TEST_F(Ayuda, HelptextDaLaVistaLineaALinea) {
    const auto r = ok(QStringLiteral("EXEC sp_helptext 'dbo.V_Cliente'"));
    ASSERT_TRUE(r.filas);
    EXPECT_EQ(nombres(*r.filas), QStringList({"Text"}));
    ASSERT_EQ(r.filas->rows.size(), 3u);
    EXPECT_EQ(r.filas->rows[0][0].toString(), QStringLiteral("CREATE VIEW V_Cliente AS\r\n"));
    EXPECT_EQ(r.filas->rows[2][0].toString(), QStringLiteral("FROM Cliente"));
    EXPECT_EQ(falla(QStringLiteral("EXEC sp_helptext 'Cliente'")).NativeError, 15197);
    EXPECT_EQ(falla(QStringLiteral("EXEC sp_helptext 'NoHay'")).NativeError, 15009);
    EXPECT_EQ(falla(QStringLiteral("EXEC sp_helptext")).NativeError, 201);
}

TEST_F(Ayuda, ColumnsYTablesComoOdbc) {
    const auto c = ok(QStringLiteral("EXEC sp_columns @table_name = 'Cliente'"));
    ASSERT_TRUE(c.filas);
    EXPECT_EQ(nombres(*c.filas).join(QLatin1Char(',')),
              QStringLiteral("TABLE_QUALIFIER,TABLE_OWNER,TABLE_NAME,COLUMN_NAME,DATA_TYPE,"
                             "TYPE_NAME,PRECISION,LENGTH,SCALE,RADIX,NULLABLE,REMARKS,COLUMN_DEF,"
                             "SQL_DATA_TYPE,SQL_DATETIME_SUB,CHAR_OCTET_LENGTH,ORDINAL_POSITION,"
                             "IS_NULLABLE,SS_DATA_TYPE"));
    ASSERT_EQ(c.filas->rows.size(), 3u);
    const struct {
        int tipo;
        const char* nombre;
        int precision, largo, nulos;
        const char* defecto;
    } esperado[] = {
        {4, "int identity", 10, 4, 0, ""},
        {-9, "nvarchar", 40, 80, 1, ""},
        {3, "money", 19, 21, 1, "((0))"},
    };
    for (int i = 0; i < 3; ++i) {
        const auto& f = c.filas->rows[static_cast<std::size_t>(i)];
        EXPECT_EQ(f[4].toInt(), esperado[i].tipo) << i;
        EXPECT_EQ(f[5].toString(), QString::fromLatin1(esperado[i].nombre)) << i;
        EXPECT_EQ(f[6].toInt(), esperado[i].precision) << i;
        EXPECT_EQ(f[7].toInt(), esperado[i].largo) << i;
        EXPECT_EQ(f[10].toInt(), esperado[i].nulos) << i;
        EXPECT_EQ(f[12].toString(), QString::fromLatin1(esperado[i].defecto)) << i;
        EXPECT_EQ(f[16].toInt(), i + 1);
    }
    const auto t = ok(QStringLiteral("EXEC sp_tables"));
    ASSERT_TRUE(t.filas);
    ASSERT_EQ(t.filas->rows.size(), 2u);
    EXPECT_EQ(t.filas->rows[0][2].toString(), QStringLiteral("Cliente"));
    EXPECT_EQ(t.filas->rows[0][3].toString(), QStringLiteral("TABLE"));
    EXPECT_EQ(t.filas->rows[1][3].toString(), QStringLiteral("VIEW"));
    const auto solo =
        ok(QStringLiteral("EXEC sp_tables @table_name = 'V[_]%', @table_type = "
                          "\"'VIEW'\""));
    ASSERT_TRUE(solo.filas);
    EXPECT_EQ(solo.filas->rows.size(), 1u);
}

TEST_F(Ayuda, HelpDeUnaTablaEnSusConjuntos) {
    const auto r = ok(QStringLiteral("EXEC sp_help Cliente"));
    std::vector<QStringList> conjuntos;
    for (const ado::ParteLote& p : r.partes) {
        if (p.tipo == ado::ParteLote::Tipo::Filas) {
            conjuntos.push_back(nombres(*p.filas));
        }
    }
    ASSERT_EQ(conjuntos.size(), 7u);
    EXPECT_EQ(conjuntos[0], QStringList({"Name", "Owner", "Type", "Created_datetime"}));
    EXPECT_EQ(conjuntos[1].first(), QStringLiteral("Column_name"));
    EXPECT_EQ(conjuntos[2].first(), QStringLiteral("Identity"));
    EXPECT_EQ(conjuntos[5], QStringList({"index_name", "index_description", "index_keys"}));
    EXPECT_EQ(conjuntos[6].at(1), QStringLiteral("constraint_name"));
    const auto& indices = *r.partes[0].filas;  // first part: the object
    EXPECT_EQ(indices.rows[0][2].toString(), QStringLiteral("user table"));
    EXPECT_EQ(falla(QStringLiteral("EXEC sp_help 'NoHay'")).NativeError, 15009);
    const auto todo = ok(QStringLiteral("sp_help"));
    ASSERT_TRUE(todo.filas);
    EXPECT_EQ(todo.filas->rows.size(), 4u);  // the table, its key, its default, the view
}

}  // namespace
}  // namespace prueba
