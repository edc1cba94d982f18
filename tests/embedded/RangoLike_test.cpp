// A LIKE with a fixed head on an indexed text column seeks the index, and finds
// exactly what LIKE finds.
#include "Fixture.h"

#include <QRegularExpression>
#include "ado/embedded/Funciones.h"
#include "ado/embedded/Lexico.h"
#include "ado/embedded/RangoLike.h"
#include "ado/embedded/Traductor.h"

#include <sqlite3.h>

using ado::embedded::cotaSuperiorLike;
using ado::embedded::prefijoLike;

namespace {

TEST(RangoLike, FixedHeadAndTheTextAfterEverythingItBegins) {
    struct Caso {
        const char* patron;
        QChar escape;
        const char* prefijo;
        std::optional<QString> cota;
    } casos[] = {
        {"Abc%", {}, "abc", QStringLiteral("abd")},
        {"Articulo 2999%", {}, "articulo 2999", QStringLiteral("articulo 299:")},
        {"50[%] x%", {}, "50% x", QStringLiteral("50% y")},
        {"a[[]b%", {}, "a[b", QStringLiteral("a[c")},
        {"a[^b]%", {}, "a", QStringLiteral("b")},
        {"a[bc]%", {}, "a", QStringLiteral("b")},
        {"ab_c%", {}, "ab", QStringLiteral("ac")},
        {"ab!%c%", QChar('!'), "ab", QStringLiteral("ac")},
        {"ab  %", {}, "ab", QStringLiteral("ac")},
        // "A" folds to "a", so the next character that sorts as itself is "[".
        {"a@%", {}, "a@", QStringLiteral("a[")},
        {"Ñandú%", {}, "ñandú", QString::fromUtf8("ñandû")},
        {"%abc%", {}, "", std::nullopt},
        {"   %", {}, "", std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.patron);
        const QString prefijo = prefijoLike(QString::fromUtf8(c.patron), c.escape);
        EXPECT_EQ(prefijo, QString::fromUtf8(c.prefijo));
        EXPECT_EQ(cotaSuperiorLike(prefijo), c.cota);
    }
}

class RangoLikeEnMotor : public prueba::ServidorLocal {
  protected:
    void SetUp() override {
        ServidorLocal::SetUp();
        ok("CREATE TABLE Art (Id int NOT NULL, Nombre nvarchar(40) NULL, Numero int NULL)");
        ok("CREATE INDEX IX_Art_Nombre ON Art (Nombre)");
        const char* nombres[] = {"abc",   "ABCD",  "Abc ",   "abd",    "ab",     "a@x",
                                 "aAx",   "a[x",   "a%x",    "50% y",  "50 y",   "ñandú",
                                 "Ñandú rojo", "nandu", "straße", "STRASSE", "zeta", "",
                                 "  abc", "ab_c",  "abXc"};
        int i = 0;
        for (const char* n : nombres) {
            ++i;
            ok(QStringLiteral("INSERT INTO Art VALUES (%1, N'%2', %3)")
                   .arg(i)
                   .arg(QString::fromUtf8(n))
                   .arg(i * 10 + 1));
        }
        ok("INSERT INTO Art VALUES (99, NULL, NULL)");
    }
};

// Every pattern finds the rows that LIKE itself finds when no range is added
// ("Nombre + ''" is not a bare column, so it is left as it was written).
TEST_F(RangoLikeEnMotor, FindsWhatLikeFinds) {
    const char* patrones[] = {"abc%",  "ABC%",   "a@%",   "a[[]%",  "a[%]%", "50[%]%", "50%",
                              "ñand%", "Ñ%",     "stra%", "%x",     "ab[_]c%", "ab_c%",
                              "zeta",  "  a%",   "a%",    "",       "%"};
    for (const char* p : patrones) {
        SCOPED_TRACE(p);
        const QString patron = QString::fromUtf8(p);
        const auto conRango = filas(
            QStringLiteral("SELECT Id FROM Art WHERE Nombre LIKE N'%1' ORDER BY Id").arg(patron));
        const auto sinRango = filas(
            QStringLiteral("SELECT Id FROM Art WHERE Nombre + '' LIKE N'%1' ORDER BY Id")
                .arg(patron));
        EXPECT_EQ(conRango, sinRango);
    }
    // A number column keeps LIKE's reading of the number as text (11, 101...).
    EXPECT_EQ(valor("SELECT COUNT(*) FROM Art WHERE Numero LIKE '1%'").toInt(),
              valor("SELECT COUNT(*) FROM Art WHERE CONVERT(nvarchar(10), Numero) LIKE '1%'")
                  .toInt());
    // NOT, ESCAPE and a pattern in a variable.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM Art WHERE NOT Nombre LIKE 'ab%'").toInt(),
              valor("SELECT COUNT(*) FROM Art WHERE NOT Nombre + '' LIKE 'ab%'").toInt());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM Art WHERE Nombre LIKE 'a!%%' ESCAPE '!'").toInt(), 1);
    EXPECT_EQ(valor("DECLARE @p nvarchar(10)\nSET @p = 'abc%'\n"
                    "SELECT COUNT(*) FROM Art a WHERE a.Nombre LIKE @p")
                  .toInt(),
              3);
}

// The statement as the engine translates it asks SQLite for a search of the
// column's index, not a scan of the table.
TEST_F(RangoLikeEnMotor, SeeksTheColumnsIndex) {
    cn.reset();
    const QString archivo =
        ado::embedded::raizDatos() + "/" + servidor + "/Gestion.sqlite";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(archivo.toUtf8().constData(), &db), SQLITE_OK);
    ado::embedded::Sesion sesion;
    ado::embedded::registrarFunciones(db, &sesion);
    ado::embedded::OpcionesTraduccion op;
    op.columnaTextoCi = [db](const QString& t, const QString& c) {
        return ado::embedded::columnaDeTextoCi(db, t, c);
    };
    // Tokens point into their text, which must outlive them.
    const QString fuente = QStringLiteral(
        "SELECT TOP 20 Nombre, Id FROM Art with(nolock) WHERE Id > 0 AND Nombre LIKE "
        "N'abc%' ORDER BY Nombre");
    const auto tokens = ado::embedded::tokenizar(fuente);
    const QString sql =
        ado::embedded::traducir(tokens, 0, static_cast<int>(tokens.size()), op).sql;
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).toUtf8().constData(), -1, &st,
                                 nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    QString plan;
    while (sqlite3_step(st) == SQLITE_ROW) {
        plan += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3))) + "\n";
    }
    sqlite3_finalize(st);
    // The index is stored under a name derived from its table's id.
    EXPECT_TRUE(plan.contains(QRegularExpression(
        R"(SEARCH Art USING INDEX qx\$\d+\$IX_Art_Nombre \(Nombre>\? AND Nombre<\?\))")))
        << plan.toStdString() << sql.toStdString();
    EXPECT_FALSE(ado::embedded::columnaDeTextoCi(db, "Art", "Numero"));
    sqlite3_close(db);
}

}  // namespace
