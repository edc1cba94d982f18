#include "Fixture.h"

namespace prueba {
namespace {

class Basico : public ServidorLocal {};

TEST_F(Basico, CreaInsertaYLee) {
    ok(QStringLiteral(
        "CREATE TABLE dbo.Clientes (Codigo nvarchar(10) NOT NULL, Nombre nvarchar(50) NULL, "
        "Saldo money NULL, Activo bit NULL, Alta datetime NULL) ON [PRIMARY]"));
    const auto r =
        ok(QStringLiteral("INSERT INTO Clientes (Codigo, Nombre, Saldo, Activo, Alta) VALUES "
                          "('A1', N'Ana', 12.5, 1, '2026-12-07 09:05:00')"));
    EXPECT_EQ(r.recordsAffected, 1);
    const auto f =
        ok(QStringLiteral("SELECT TOP 1 * FROM [dbo].[Clientes] with(nolock) WHERE codigo = 'a1'"));
    ASSERT_TRUE(f.filas);
    ASSERT_EQ(f.filas->rows.size(), 1u);
    const auto& c = f.filas->columns;
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[0].type, ado::adVarWChar);
    EXPECT_EQ(c[0].definedSize, 10);
    EXPECT_EQ(c[2].type, ado::adCurrency);
    EXPECT_EQ(c[3].type, ado::adBoolean);
    EXPECT_EQ(c[4].type, ado::adDBTimeStamp);
    EXPECT_EQ(f.filas->rows[0][1].toString(), QStringLiteral("Ana"));
    EXPECT_EQ(f.filas->rows[0][3].toBool(), true);
    EXPECT_EQ(f.filas->rows[0][4].toDateTime().time().minute(), 5);
    EXPECT_EQ(f.filas->baseTable, QStringLiteral("Clientes"));
    ASSERT_EQ(f.filas->rowLocators.size(), 1u);
}

}  // namespace
}  // namespace prueba
