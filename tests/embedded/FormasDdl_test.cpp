// Schema changes of upgrade scripts, each with SQL Server's outcome.
#include "Fixture.h"

namespace prueba {
namespace {

using Filas = std::vector<std::vector<QVariant>>;

class FormasDdl : public ServidorLocal {};

TEST_F(FormasDdl, UnIndiceFiltradoSoloMiraLasFilasDeSuCondicion) {
    ok(QStringLiteral(
        "CREATE TABLE Cliente (id int NOT NULL, nif nvarchar(12) NULL, baja bit NOT NULL)\n"
        "CREATE UNIQUE NONCLUSTERED INDEX UX_Cliente_Nif ON dbo.Cliente (nif ASC) "
        "WHERE ([nif] IS NOT NULL AND [baja]=(0)) WITH (PAD_INDEX = OFF) ON [PRIMARY]"));
    ok(
        QStringLiteral("INSERT Cliente VALUES (1, NULL, 0), (2, NULL, 0), (3, 'A1', 1), "
                       "(4, 'A1', 0)"));
    EXPECT_EQ(falla(QStringLiteral("INSERT Cliente VALUES (5, 'A1', 0)")).NativeError, 2601);
    EXPECT_EQ(filas(QStringLiteral("SELECT has_filter, is_unique FROM sys.indexes WHERE name = "
                                   "'UX_Cliente_Nif'")),
              (Filas{{1, 1}}));
    EXPECT_EQ(
        falla(QStringLiteral("CREATE INDEX IX_Cliente_Baja ON Cliente (baja) WHERE")).NativeError,
        102);
}

}  // namespace
}  // namespace prueba
