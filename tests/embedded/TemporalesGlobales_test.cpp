// Global temporary tables (##t): shared by every session of the server, gone
// when the session that made them ends.
#include "Fixture.h"

namespace prueba {
namespace {

class TemporalesGlobales : public ServidorLocal {
  protected:
    std::unique_ptr<ado::ConexionProveedor> otra() {
        return ado::embedded::abrir(servidor, QStringLiteral("Gestion"), QStringLiteral("admin"),
                                    QStringLiteral("clave"));
    }

    static QVariant valorEn(ado::ConexionProveedor& c, const QString& sql) {
        const auto r = c.ejecutar(sql, 30);
        return r.filas && !r.filas->rows.empty() ? r.filas->rows.front().front() : QVariant();
    }

    static int errorEn(ado::ConexionProveedor& c, const QString& sql) {
        try {
            c.ejecutar(sql, 30);
        } catch (const ado::FalloProveedor& f) {
            return f.records.empty() ? -1 : f.records.front().NativeError;
        }
        return 0;
    }
};

TEST_F(TemporalesGlobales, OtraSesionLaVeEscribeYNoPuedeCrearlaOtraVez) {
    ok(
        QStringLiteral("CREATE TABLE ##Compartida (Id int NOT NULL PRIMARY KEY, Texto "
                       "nvarchar(5) NULL) INSERT INTO ##Compartida VALUES (1, N'a')"));
    auto b = otra();
    b->ejecutar(QStringLiteral("INSERT INTO ##compartida VALUES (2, N'b')"), 30);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM ##Compartida")).toInt(), 2);
    struct Caso {
        const char* sql;
        int error;
    };
    const Caso casos[] = {
        {"CREATE TABLE ##Compartida (X int)", 2714},
        {"SELECT 1 AS X INTO ##COMPARTIDA", 2714},
        {"INSERT INTO ##Compartida VALUES (1, N'c')", 2627},
        {"INSERT INTO ##Compartida VALUES (3, N'largo!')", 8152},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(errorEn(*b, QString::fromLatin1(c.sql)), c.error);
    }
    // Both sessions name the same object; a #table of the same name stays private.
    EXPECT_EQ(valorEn(*b, QStringLiteral("SELECT OBJECT_ID('tempdb..##Compartida')")),
              valor(QStringLiteral("SELECT OBJECT_ID('tempdb..##Compartida')")));
    EXPECT_LT(valor(QStringLiteral("SELECT OBJECT_ID('tempdb..##Compartida')")).toLongLong(), 0);
    ok(QStringLiteral("CREATE TABLE #Compartida (X int)"));
    EXPECT_TRUE(valorEn(*b, QStringLiteral("SELECT OBJECT_ID('tempdb..#Compartida')")).isNull());
}

TEST_F(TemporalesGlobales, SeVaConLaSesionQueLaCreoYNoConOtra) {
    auto b = otra();
    b->ejecutar(QStringLiteral("SELECT 7 AS N INTO ##DeB"), 30);
    {
        auto c = otra();
        EXPECT_EQ(valorEn(*c, QStringLiteral("SELECT N FROM ##DeB")).toInt(), 7);
    }  // a session that only used it ends: the table stays
    EXPECT_EQ(valor(QStringLiteral("SELECT N FROM ##DeB")).toInt(), 7);
    b.reset();
    EXPECT_TRUE(valor(QStringLiteral("SELECT OBJECT_ID('tempdb..##DeB')")).isNull());
    EXPECT_EQ(falla(QStringLiteral("SELECT N FROM ##DeB")).NativeError, 208);
    // The name is free again, for anyone.
    ok(QStringLiteral("CREATE TABLE ##DeB (N int)"));
}

TEST_F(TemporalesGlobales, DropYRollbackLaQuitanParaTodos) {
    auto b = otra();
    ok(QStringLiteral("BEGIN TRAN CREATE TABLE ##Breve (N int) ROLLBACK"));
    EXPECT_EQ(errorEn(*b, QStringLiteral("SELECT N FROM ##Breve")), 208);
    ok(QStringLiteral("CREATE TABLE ##Breve (N int)"));
    // Any session may drop it, as SQL Server lets it.
    b->ejecutar(QStringLiteral("DROP TABLE ##Breve"), 30);
    EXPECT_TRUE(valor(QStringLiteral("SELECT OBJECT_ID('tempdb..##Breve')")).isNull());
    b->ejecutar(QStringLiteral("CREATE TABLE ##Breve (N int)"), 30);
    cn.reset();  // the first session made it once, but not this one
    EXPECT_EQ(valorEn(*b, QStringLiteral("SELECT COUNT(*) FROM ##Breve")).toInt(), 0);
}

TEST_F(TemporalesGlobales, ElCatalogoDeTempdbMuestraLasDeLaSesionYLasGlobales) {
    ok(
        QStringLiteral("CREATE TABLE ##Global (G int NOT NULL) CREATE TABLE #Local (L nvarchar(4) "
                       "NULL) DECLARE @v TABLE (V int)"));
    auto b = otra();
    b->ejecutar(QStringLiteral("CREATE TABLE #Ajena (A int)"), 30);
    struct Caso {
        const char* consulta;
        const char* esperado;
    };
    const Caso casos[] = {
        {"SELECT COUNT(*) FROM tempdb.sys.objects", "2"},
        {"SELECT COUNT(*) FROM tempdb.sys.tables WHERE name = '##Global' AND object_id = "
         "OBJECT_ID('tempdb..##Global') AND type = 'U'",
         "1"},
        // A session's own table shows padded to 128 characters, as SQL Server names it.
        {"SELECT LEN(name) FROM tempdb.sys.objects WHERE name LIKE '#Local[_]%' AND object_id = "
         "OBJECT_ID('tempdb..#Local')",
         "128"},
        {"SELECT COUNT(*) FROM tempdb..sysobjects WHERE id = OBJECT_ID('tempdb..#Local')", "1"},
        {"SELECT TABLE_NAME FROM tempdb.INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME NOT LIKE "
         "'#Local%'",
         "##Global"},
        {"SELECT name + ':' + CAST(is_nullable AS varchar(1)) FROM tempdb.sys.columns WHERE "
         "object_id = OBJECT_ID('tempdb..##Global')",
         "G:0"},
        {"SELECT COLUMN_NAME FROM tempdb.INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME LIKE "
         "'#Local%'",
         "L"},
        {"SELECT COUNT(*) FROM tempdb..#Local", "0"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.consulta);
        EXPECT_EQ(comoTexto(valor(QString::fromLatin1(c.consulta))), QLatin1String(c.esperado));
    }
    const ado::Error e = falla(QStringLiteral("SELECT * FROM tempdb.sys.indexes"));
    EXPECT_EQ(e.NativeError, 50000);
    EXPECT_TRUE(e.Description.contains(QLatin1String("tempdb.sys.indexes")));
}

TEST_F(TemporalesGlobales, ElCatalogoDeTempdbListaLasColumnasCalculadas) {
    ok(QStringLiteral("CREATE TABLE #Calc (Precio int, Doble AS Precio * 2, Nota varchar(5))"));
    comprobarValores({
        {"SELECT STRING_AGG(name + ':' + CAST(column_id AS varchar(2)) + ':' + "
         "CAST(is_computed AS varchar(1)), ',') WITHIN GROUP (ORDER BY column_id) "
         "FROM tempdb.sys.columns WHERE object_id = OBJECT_ID('tempdb..#Calc')",
         "Precio:1:0,Doble:2:1,Nota:3:0"},
        {"SELECT STRING_AGG(COLUMN_NAME + ':' + CAST(ORDINAL_POSITION AS varchar(2)), ',') "
         "WITHIN GROUP (ORDER BY ORDINAL_POSITION) FROM tempdb.INFORMATION_SCHEMA.COLUMNS "
         "WHERE TABLE_NAME LIKE '#Calc[_]%'",
         "Precio:1,Doble:2,Nota:3"},
    });
}

TEST_F(TemporalesGlobales, OtroServidorNoLaVe) {
    ok(QStringLiteral("CREATE TABLE ##Propia (N int)"));
    const QString otroServidor = servidor + QStringLiteral("B");
    ado::embedded::crearServidor(otroServidor);
    ado::embedded::crearBase(otroServidor, QStringLiteral("Gestion"));
    ado::embedded::crearLogin(otroServidor, QStringLiteral("admin"), QStringLiteral("clave"), true);
    auto ajena = ado::embedded::abrir(otroServidor, QStringLiteral("Gestion"),
                                      QStringLiteral("admin"), QStringLiteral("clave"));
    EXPECT_EQ(errorEn(*ajena, QStringLiteral("SELECT N FROM ##Propia")), 208);
}

}  // namespace
}  // namespace prueba
