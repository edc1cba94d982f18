// MERGE through the ADO stand-in, as the family's applications send it (and,
// as tds.*, through ODBC and the TDS endpoint): counts, OUTPUT and errors.
#include "BasePorPrueba.h"

namespace pruebas {
namespace {

class MergeAdo : public ConBase {
  protected:
    void SetUp() override {
        ConBase::SetUp();
        ejecutar(QStringLiteral(
            "CREATE TABLE Precio (art nvarchar(8) PRIMARY KEY, importe money NOT NULL)\n"
            "INSERT Precio VALUES ('a', 1.5), ('b', 2), ('c', 3)"));
    }

    QString precios() {
        auto rs = cn.Execute(QStringLiteral("SELECT art, importe FROM Precio ORDER BY art"));
        QStringList out;
        for (; !rs->EOF_(); rs->MoveNext()) {
            out << rs->fields()[0].Value().toString() + QLatin1Char('=') +
                       rs->fields()[1].Value().toString();
        }
        return out.join(QLatin1Char(' '));
    }
};

TEST_F(MergeAdo, SincronizaUnaTablaConUnaListaDeValores) {
    long afectadas = -9;
    cn.Execute(
        QStringLiteral(
            "MERGE Precio AS p USING (VALUES ('A', 1.75), ('d', 4)) AS n (art, importe) "
            "ON p.art = n.art "
            "WHEN MATCHED THEN UPDATE SET importe = n.importe "
            "WHEN NOT MATCHED BY TARGET THEN INSERT (art, importe) VALUES (n.art, n.importe) "
            "WHEN NOT MATCHED BY SOURCE AND p.art = 'c' THEN DELETE;"),
        &afectadas, ado::adExecuteNoRecords);
    EXPECT_EQ(afectadas, 3);
    EXPECT_EQ(precios(), QStringLiteral("a=1.75 b=2 d=4"));
}

TEST_F(MergeAdo, SalidaUnSoloConjuntoConLaAccion) {
    auto rs = cn.Execute(QStringLiteral(
        "MERGE Precio p USING (SELECT 'b' AS art UNION ALL SELECT 'z') n ON p.art = n.art "
        "WHEN MATCHED THEN DELETE "
        "WHEN NOT MATCHED THEN INSERT VALUES (n.art, 9) "
        "OUTPUT $action AS accion, deleted.art, inserted.importe;"));
    ASSERT_EQ(rs->fields().Count(), 3);
    QStringList filas;
    for (; !rs->EOF_(); rs->MoveNext()) {
        filas << rs->fields()[0].Value().toString() + QLatin1Char(':') +
                     rs->fields()[1].Value().toString() + QLatin1Char(':') +
                     rs->fields()[2].Value().toString();
    }
    filas.sort();
    EXPECT_EQ(filas, (QStringList{QStringLiteral("DELETE:b:"), QStringLiteral("INSERT::9")}));
}

TEST_F(MergeAdo, ErroresDelServidor) {
    struct Caso {
        const char* sql;
        long nativo;
    };
    const Caso casos[] = {
        {"MERGE Precio p USING (SELECT 'a' AS art UNION ALL SELECT 'A') n ON p.art = n.art "
         "WHEN MATCHED THEN UPDATE SET importe = 0;",
         8672},
        {"MERGE Precio p USING Precio n ON p.art = n.art WHEN MATCHED THEN DELETE", 10713},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(errorDe([&] { ejecutar(QString::fromUtf8(c.sql)); }).nativeError(), c.nativo);
        EXPECT_EQ(precios(), QStringLiteral("a=1.5 b=2 c=3"));
    }
}

}  // namespace
}  // namespace pruebas
