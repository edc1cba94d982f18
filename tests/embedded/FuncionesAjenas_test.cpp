// A batch that runs on the engine runs on SQL Server: SQLite's own functions
// and the engine's internal ones are unknown to T-SQL, and SQL Server's
// built-ins that the engine lacks fail naming themselves as not supported.
#include "Fixture.h"

namespace prueba {
namespace {

class FuncionesAjenas : public ServidorLocal {};

TEST_F(FuncionesAjenas, LasDeSqliteYLasInternasNoExistenEnTsql) {
    ok(QStringLiteral("CREATE TABLE total (length int)"));
    const struct {
        const char* sql;
        const char* nombre;
    } casos[] = {
        {"SELECT instr('ab', 'b')", "instr"},
        {"SELECT sqlite_version()", "sqlite_version"},
        {"SELECT 1 WHERE typeof(1) = 'integer'", "typeof"},
        {"SELECT printf('%d', 1)", "printf"},
        {"SELECT CASE WHEN 1 = 1 THEN randomblob(4) END", "randomblob"},
        {"SELECT LEN('a') + length('a')", "length"},
    };
    for (const auto& c : casos) {
        const ado::Error e = falla(QString::fromUtf8(c.sql));
        EXPECT_EQ(e.NativeError, 195) << c.sql;
        EXPECT_EQ(e.Description,
                  QStringLiteral("'%1' is not a recognized built-in function name.")
                      .arg(QString::fromUtf8(c.nombre)))
            << c.sql;
    }
    // A type written with its precision is no call.
    EXPECT_FALSE(valor(QStringLiteral("SELECT CONVERT(time(0), '10:11:12')")).isNull());
    // Tables and columns that happen to carry such a name are still tables and columns.
    ok(QStringLiteral("INSERT INTO total (length) VALUES (3)"));
    EXPECT_EQ(valor(QStringLiteral("SELECT length FROM total (NOLOCK)")).toInt(), 3);
}

TEST_F(FuncionesAjenas, LasDeSqlServerQueFaltanSeNombranNoSoportadas) {
    for (const char* f : {"CHECKSUM(1)", "HASHBYTES('MD5', 'a')", "COLLATIONPROPERTY('x', 'y')"}) {
        const QString sql = QStringLiteral("SELECT ") + QString::fromUtf8(f);
        const ado::Error e = falla(sql);
        EXPECT_EQ(e.NativeError, 50000) << f;
        EXPECT_TRUE(e.Description.endsWith(QStringLiteral("is not supported by the embedded engine.")))
            << f << ": " << e.Description.toStdString();
    }
    // A name SQL Server does not know either stays SQL Server's 195.
    EXPECT_EQ(falla(QStringLiteral("SELECT NOEXISTE(1)")).NativeError, 195);
}

}  // namespace
}  // namespace prueba
