// INSERT ... SELECT between tables: a copy whose values fit skips the per-row
// length checks, and every copy that could break a check still meets it.
#include "Fixture.h"

namespace prueba {
namespace {

class CopiaLargos : public ServidorLocal {
  protected:
    void SetUp() override {
        ServidorLocal::SetUp();
        ok(QStringLiteral("CREATE TABLE S (a nvarchar(10) NULL, b nvarchar(30) NULL, n int NULL)"));
        ok(
            QStringLiteral("INSERT INTO S (a, b, n) VALUES ('uno', "
                           "'xxxxxxxxxxxxxxxxxxxxxxxxx', 1234567)"));
        ok(QStringLiteral("INSERT INTO S (a, b, n) VALUES ('dos', NULL, 2)"));
    }
};

TEST_F(CopiaLargos, ACopyIntoColumnsAsLongOrLongerKeepsEveryRowAndTheChecksComeBack) {
    ok(QStringLiteral("CREATE TABLE T (a nvarchar(10) NOT NULL, b nvarchar(40) NULL, n int NULL)"));
    ok(QStringLiteral("INSERT INTO T (a, b, n) SELECT a, b, n FROM S"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 2);
    EXPECT_EQ(valor(QStringLiteral("SELECT b FROM T WHERE a = 'uno'")).toString(),
              QStringLiteral("xxxxxxxxxxxxxxxxxxxxxxxxx"));
    // The next statements are checked again, the copy's own ones included.
    EXPECT_EQ(falla(QStringLiteral("INSERT INTO T (a) VALUES ('12345678901')")).NativeError, 8152);
    EXPECT_EQ(
        falla(QStringLiteral("INSERT INTO T (a) SELECT b FROM S WHERE b IS NOT NULL")).NativeError,
        8152);
    // NOT NULL is never left out.
    ok(QStringLiteral("INSERT INTO S (a) VALUES (NULL)"));
    EXPECT_EQ(falla(QStringLiteral("INSERT INTO T (a, b) SELECT a, b FROM S")).NativeError, 515);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 2);
}

struct Caso {
    const char* nombre;
    const char* tabla;  // created before the copy (and what it needs)
    const char* copia;
    long nativo;
};

class CopiaQueNoCabe : public CopiaLargos, public ::testing::WithParamInterface<Caso> {};

TEST_P(CopiaQueNoCabe, FailsAndLeavesTheTargetEmpty) {
    const Caso& c = GetParam();
    for (const QString& sql : QString::fromUtf8(c.tabla).split(QStringLiteral("\nGO\n"))) {
        ok(sql);
    }
    EXPECT_EQ(falla(QString::fromUtf8(c.copia)).NativeError, c.nativo) << c.nombre;
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 0) << c.nombre;
}

INSTANTIATE_TEST_SUITE_P(
    Casos, CopiaQueNoCabe,
    ::testing::Values(
        Caso{"narrower column", "CREATE TABLE T (a nvarchar(10) NULL, b nvarchar(20) NULL)",
             "INSERT INTO T (a, b) SELECT a, b FROM S", 8152},
        Caso{"number into text", "CREATE TABLE T (a nvarchar(5) NULL)",
             "INSERT INTO T (a) SELECT n FROM S", 8152},
        Caso{"expression", "CREATE TABLE T (a nvarchar(10) NULL)",
             "INSERT INTO T (a) SELECT a + 'zzzzzzzzzz' FROM S", 8152},
        Caso{"second arm of a union", "CREATE TABLE T (a nvarchar(10) NULL)",
             "INSERT INTO T (a) SELECT a FROM S UNION ALL SELECT b FROM S", 8152},
        Caso{"default of a column left out",
             "CREATE TABLE T (a nvarchar(10) NULL, c nvarchar(3) NULL DEFAULT ('abcdef'))",
             "INSERT INTO T (a) SELECT a FROM S", 8152},
        Caso{"check of the table",
             "CREATE TABLE T (a nvarchar(10) NULL CONSTRAINT CK_T_a CHECK (a <> 'uno'))",
             "INSERT INTO T (a) SELECT a FROM S", 547},
        Caso{"check added by the copy's own batch", "CREATE TABLE T (a nvarchar(10) NULL)",
             "ALTER TABLE T ADD CONSTRAINT CK_T_a CHECK (a <> 'uno')\n"
             "INSERT INTO T (a) SELECT a FROM S",
             547},
        Caso{"rule trigger of the table",
             "CREATE TABLE T (a nvarchar(10) NULL)\nGO\nCREATE TRIGGER FMT_T_a ON [T] FOR INSERT, "
             "UPDATE AS IF EXISTS (SELECT * FROM Inserted WHERE NOT (a <> 'uno')) BEGIN "
             "RAISERROR ('a invalido',16,1) ROLLBACK TRANSACTION END",
             "INSERT INTO T (a) SELECT a FROM S", 50000}),
    [](const ::testing::TestParamInfo<Caso>& i) { return std::to_string(i.index); });

}  // namespace
}  // namespace prueba
