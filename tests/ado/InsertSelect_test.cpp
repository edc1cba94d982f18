// INSERT ... SELECT without a column list into a table with an identity
// column: SQL Server's implicit list leaves the identity out, whether or not
// the values need converting.
#include "BasePorPrueba.h"

namespace pruebas {
namespace {

class InsertSelect : public ConBase {
  protected:
    void SetUp() override {
        ConBase::SetUp();
        ejecutar(QStringLiteral(
            "CREATE TABLE Stock (id int IDENTITY PRIMARY KEY, cod nvarchar(10) NOT NULL, "
            "cant int NOT NULL)\n"
            "CREATE TABLE Origen (cod nvarchar(10), cant int)\n"
            "INSERT Origen VALUES ('a', 1), ('b', 2)"));
    }
};

TEST_F(InsertSelect, LaListaImplicitaSaltaLaIdentidad) {
    const char* casos[] = {
        // Values already of the columns' types, from a table and a #temporary one.
        "INSERT INTO Stock SELECT o.cod, o.cant FROM Origen AS o",
        "SELECT * INTO #o FROM Origen; INSERT Stock SELECT cod, cant FROM #o",
        // Values that are converted.
        "INSERT Stock SELECT cod, CAST(cant AS bigint) FROM Origen",
        // A MERGE's INSERT without a list, from a table variable.
        "DECLARE @o TABLE (cod nvarchar(10), cant int); INSERT @o SELECT * FROM Origen; "
        "MERGE Stock t USING @o s ON t.cod = s.cod WHEN NOT MATCHED THEN "
        "INSERT VALUES (s.cod, s.cant);",
    };
    for (const char* sql : casos) {
        SCOPED_TRACE(sql);
        ejecutar(QStringLiteral("DELETE Stock"));
        ejecutar(QString::fromUtf8(sql));
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Stock WHERE id IS NOT NULL AND "
                                       "cant = CASE cod WHEN 'a' THEN 1 WHEN 'b' THEN 2 END"))
                      .toInt(),
                  2);
    }
}

}  // namespace
}  // namespace pruebas
