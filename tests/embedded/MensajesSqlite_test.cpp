// No error reaches a user in SQLite's words: each message of the storage
// becomes SQL Server's number and text.
#include "Fixture.h"

#include "ado/embedded/ErroresNativos.h"

namespace prueba {
namespace {

TEST(MensajesSqlite, EachBecomesSqlServersNumberAndText) {
    const struct {
        const char* sqlite;
        long nativo;
        const char* mensaje;
    } casos[] = {
        {"table T has 4 columns but 3 values were supplied", 213,
         "Column name or number of supplied values does not match table definition."},
        {"3 values for 2 columns", 121,
         "The select list for the INSERT statement contains more items than the insert list. The "
         "number of SELECT values must match the number of INSERT columns."},
        {"1 values for 2 columns", 120,
         "The select list for the INSERT statement contains fewer items than the insert list. The "
         "number of SELECT values must match the number of INSERT columns."},
        {"unrecognized token: \"$x\"", 102, "Incorrect syntax near '$x'."},
        {"near \"FROM\": syntax error", 102, "Incorrect syntax near 'FROM'."},
        {"no such column: a.Falta", 207, "Invalid column name 'Falta'."},
        {"ambiguous column name: Codigo", 209, "Ambiguous column name 'Codigo'."},
        {"SELECTs to the left and right of UNION ALL do not have the same number of result "
         "columns",
         205, "All queries combined using a UNION, INTERSECT or EXCEPT operator must have an "
              "equal number of expressions in their target lists."},
        {"sub-select returns 2 columns - expected 1", 116,
         "Only one expression can be specified in the select list when the subquery is not "
         "introduced with EXISTS."},
        {"3rd ORDER BY term out of range - should be between 1 and 2", 108,
         "The ORDER BY position number 3 is out of range of the number of items in the select "
         "list."},
        {"1st ORDER BY term does not match any column in the result set", 104,
         "ORDER BY items must appear in the select list if the statement contains a UNION, "
         "INTERSECT or EXCEPT operator."},
        {"misuse of aggregate: count()", 147,
         "An aggregate may not appear in the WHERE clause unless it is in a subquery contained "
         "in a HAVING clause or a select list, and the column being aggregated is an outer "
         "reference."},
        {"misuse of window function row_number()", 4108,
         "Windowed functions can only appear in the SELECT or ORDER BY clauses."},
        {"no tables specified", 263, "Must specify table to select from."},
        {"no such collation sequence: Latin1_X", 448, "Invalid collation 'Latin1_X'."},
        {"view V is circularly defined", 4429,
         "View or function 'V' contains a self-reference. Views or functions cannot reference "
         "themselves directly or indirectly."},
        {"Expression tree is too large (maximum depth 1000)", 191,
         "Some part of your SQL statement is nested too deeply. Rewrite the query or break it "
         "up into smaller queries."},
        {"too many SQL variables", 8003,
         "The incoming request has too many parameters. The server supports a maximum of 2100 "
         "parameters. Reduce the number of parameters and resend the request."},
        {"cannot modify V because it is a view", 50000,
         "Changing rows through the view 'V' is not supported by the embedded engine: change "
         "the rows of its table."},
        {"attempt to write a readonly database", 3906,
         "Failed to update database \"Gestion\" because the database is read-only."},
        {"object name reserved for internal use: sqlite_x", 259,
         "Ad hoc updates to system catalogs are not allowed."},
    };
    const ado::embedded::ContextoError ctx{QStringLiteral("Gestion"), QStringLiteral("INSERT"),
                                           QStringLiteral("T"), nullptr};
    for (const auto& c : casos) {
        const ado::Error e = ado::embedded::traducirFallo(
            ado::embedded::FalloSqlite{SQLITE_ERROR, QString::fromUtf8(c.sqlite)}, ctx);
        EXPECT_EQ(e.NativeError, c.nativo) << c.sqlite;
        EXPECT_EQ(e.Description, QString::fromUtf8(c.mensaje)) << c.sqlite;
    }
}

class MensajesEnMotor : public ServidorLocal {};

TEST_F(MensajesEnMotor, StatementsThatSqliteRefusesFailAsSqlServerSays) {
    ok(QStringLiteral("CREATE TABLE T (Codigo int NOT NULL, Nombre nvarchar(10) NULL); "
                      "CREATE TABLE U (Codigo int NOT NULL)"));
    const struct {
        const char* sql;
        long nativo;
    } casos[] = {
        {"SELECT Codigo FROM T, U", 209},
        {"SELECT Codigo FROM T UNION SELECT Codigo, 1 FROM U", 205},
        {"SELECT Nombre FROM T ORDER BY 3", 108},
        {"SELECT Codigo FROM T WHERE COUNT(*) > 1", 147},
        {"SELECT * FROM T WHERE Codigo IN (SELECT Codigo, 1 FROM U)", 116},
        {"SELECT *", 263},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(falla(QString::fromUtf8(c.sql)).NativeError, c.nativo) << c.sql;
    }
}

}  // namespace
}  // namespace prueba
