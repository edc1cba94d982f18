// Syntax errors with SQL Server's number, wording and line.
#include "SoporteParser.h"

namespace prueba_tsql {
namespace {

struct CasoError {
    const char* sql;
    int numero;
    const char* mensaje;
    int linea;
};

TEST(Errores, NumeroMensajeYLinea) {
    const CasoError casos[] = {
        {"SELECT * FORM t", 102, "Incorrect syntax near 'FORM'.", 1},
        {"SELECT * FROM", 156, "Incorrect syntax near the keyword 'FROM'.", 1},
        {"SELECT 1 +", 102, "Incorrect syntax near '+'.", 1},
        {"SELECT a FROM t WHERE", 156, "Incorrect syntax near the keyword 'WHERE'.", 1},
        {"SELECT 1\nSELECT 2 FROM\n  WHERE x = 1", 156,
         "Incorrect syntax near the keyword 'WHERE'.", 3},
        {"INSERT INTO t VALUES (1,", 102, "Incorrect syntax near ','.", 1},
        {"UPDATE t SET WHERE a = 1", 156, "Incorrect syntax near the keyword 'WHERE'.", 1},
        {"CREATE TABLE t (a int,\n b varchar(10)\n c int)", 102, "Incorrect syntax near 'c'.",
         3},
        {"IF 1 = 1\nBEGIN\nSELECT 1", 102, "Incorrect syntax near '1'.", 3},
        {"BEGIN TRY SELECT 1 END TRY", 102, "Incorrect syntax near 'TRY'.", 1},
        {"select 'abc", 105, "Unclosed quotation mark after the character string 'abc'.", 1},
        {"SELECT [abc", 105, "Unclosed quotation mark after the character string 'abc'.", 1},
        {"SELECT 1 /* open /* nested */", 113, "Missing end comment mark '*/'.", 1},
        {"SELECT a ? b", 102, "Incorrect syntax near '?'.", 1},
        {"SELECT @ FROM t", 102, "Incorrect syntax near '@'.", 1},
        {"RAISERROR('x', 16)", 102, "Incorrect syntax near ')'.", 1},
        {"THROW 1, 'x'", 102, "Incorrect syntax near 'x'.", 1},
        {"SELECT * FROM t FOR XML AUTO", 40517,
         "Keyword or statement option 'FOR XML' is not supported in this version of SQL Server.",
         1},
        {"SELECT * FROM t PIVOT (SUM(a) FOR b IN ([1])) AS p", 40517,
         "Keyword or statement option 'PIVOT' is not supported in this version of SQL Server.",
         1},
        {"CREATE PROCEDURE p AS", 156, "Incorrect syntax near the keyword 'AS'.", 1},
        {"GO", 102, "Incorrect syntax near 'GO'.", 1},
        {"BEGIN END", 156, "Incorrect syntax near the keyword 'END'.", 1},
        {"BEGIN TRY END TRY BEGIN CATCH END CATCH", 156,
         "Incorrect syntax near the keyword 'END'.", 1},
        {"SELECT 1\nCREATE VIEW v AS SELECT 1", 111,
         "'CREATE VIEW' must be the first statement in a query batch.", 2},
        {"CREATE VIEW v AS SELECT 1\nSELECT 2", 111,
         "'CREATE VIEW' must be the first statement in a query batch.", 1},
        {"ALTER FUNCTION f() RETURNS int AS BEGIN RETURN 1 END\nSELECT 1", 156,
         "Incorrect syntax near the keyword 'SELECT'.", 2},
        {"CREATE INDEX IX ON t (a) WITH FILLFACTOR = (90", 102, "Incorrect syntax near '90'.", 1},
    };
    for (const CasoError& c : casos) {
        try {
            analizarLote(q(c.sql));
            ADD_FAILURE() << "parsed: " << c.sql;
        } catch (const ErrorTsql& e) {
            EXPECT_EQ(e.numero, c.numero) << c.sql;
            EXPECT_EQ(e.mensaje.toStdString(), std::string(c.mensaje)) << c.sql;
            EXPECT_EQ(e.pos.linea, c.linea) << c.sql;
        }
    }
}

TEST(Errores, NombreDemasiadoLargo) {
    const QString largo(129, QLatin1Char('x'));
    try {
        analizarLote(QStringLiteral("SELECT ") + largo);
        ADD_FAILURE();
    } catch (const ErrorTsql& e) {
        EXPECT_EQ(e.numero, 103);
        EXPECT_TRUE(e.mensaje.endsWith(QLatin1String("is too long. Maximum length is 128.")));
    }
    EXPECT_EQ(normalizado(QStringLiteral("SELECT ") + QString(128, QLatin1Char('x'))),
              QStringLiteral("SELECT ") + QString(128, QLatin1Char('x')));
}

}  // namespace
}  // namespace prueba_tsql
