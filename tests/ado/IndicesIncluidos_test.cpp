// The INCLUDE columns of an index in the catalogue, as sys.index_columns shows
// them on SQL Server, through their renames and drops.
#include "BasePorPrueba.h"

namespace pruebas {
namespace {

class IndicesIncluidos : public ConBase {
  protected:
    void SetUp() override {
        ConBase::SetUp();
        ejecutar(QStringLiteral(
            "CREATE TABLE Art (id int PRIMARY KEY, codigo nvarchar(10), nombre nvarchar(30), "
            "precio money, stock int)\n"
            "CREATE INDEX IX_Codigo ON Art (codigo DESC) INCLUDE (precio, nombre)"));
    }

    // Of IX_Codigo: "column:key_ordinal:is_included_column:index_column_id", in order.
    QStringList columnas(const QString& indice = QStringLiteral("IX_Codigo")) {
        auto rs = cn.Execute(
            QStringLiteral("SELECT c.name, ic.key_ordinal, ic.is_included_column, "
                           "ic.index_column_id FROM sys.index_columns ic JOIN sys.indexes i ON "
                           "i.object_id = ic.object_id AND i.index_id = ic.index_id JOIN "
                           "sys.columns c ON c.object_id = ic.object_id AND c.column_id = "
                           "ic.column_id WHERE i.name = '%1' ORDER BY ic.index_column_id")
                .arg(indice));
        QStringList out;
        for (; !rs->EOF_(); rs->MoveNext()) {
            QStringList f;
            for (int k = 0; k < 4; ++k) {
                f << rs->fields()[k].Value().toString();
            }
            out << f.join(QLatin1Char(':'));
        }
        return out;
    }
};

TEST_F(IndicesIncluidos, SeListanTrasLasClavesYSiguenLosCambios) {
    EXPECT_EQ(columnas(), (QStringList{"codigo:1:0:1", "precio:0:1:2", "nombre:0:1:3"}));
    ejecutar(QStringLiteral("EXEC sp_rename 'Art.precio', 'pvp', 'COLUMN'"));
    ejecutar(QStringLiteral("EXEC sp_rename 'Art.IX_Codigo', 'IX_Cod', 'INDEX'"));
    EXPECT_EQ(columnas(QStringLiteral("IX_Cod")),
              (QStringList{"codigo:1:0:1", "pvp:0:1:2", "nombre:0:1:3"}));
    // A column the index includes stays while the index does.
    EXPECT_EQ(errorDe([&] {
                  ejecutar(QStringLiteral("ALTER TABLE Art DROP COLUMN nombre"));
              }).nativeError(),
              5074);
    EXPECT_EQ(errorDe([&] {
                  ejecutar(QStringLiteral("ALTER TABLE Art ALTER COLUMN pvp int"));
              }).nativeError(),
              5074);
    ejecutar(
        QStringLiteral("DROP INDEX IX_Cod ON Art\n"
                       "ALTER TABLE Art DROP COLUMN nombre\n"
                       "CREATE INDEX IX_Cod ON Art (stock)"));
    EXPECT_EQ(columnas(QStringLiteral("IX_Cod")), QStringList{"stock:1:0:1"});
}

TEST_F(IndicesIncluidos, ColumnasQueNoValen) {
    struct Caso {
        const char* sql;
        long nativo;
    };
    const Caso casos[] = {
        {"CREATE INDEX IX2 ON Art (stock) INCLUDE (nada)", 1911},
        {"CREATE INDEX IX2 ON Art (stock) INCLUDE (precio, stock)", 1909},
        {"CREATE INDEX IX2 ON Art (stock) INCLUDE (precio, PRECIO)", 1909},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(errorDe([&] { ejecutar(QString::fromUtf8(c.sql)); }).nativeError(), c.nativo);
        EXPECT_EQ(
            valor(QStringLiteral("SELECT COUNT(*) FROM sys.indexes WHERE name = 'IX2'")).toInt(),
            0);
    }
}

}  // namespace
}  // namespace pruebas
