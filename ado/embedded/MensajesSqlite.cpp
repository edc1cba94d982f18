// SQLite's messages for what the translated statement got wrong, in SQL
// Server's words: no message of the storage reaches a user as it is.
#include "ado/embedded/ErroresNativos.h"

#include <QRegularExpression>

namespace ado::embedded {

namespace {

const QString kDemasiadoAnidado = QStringLiteral(
    "Some part of your SQL statement is nested too deeply. Rewrite the query or break it up "
    "into smaller queries.");

struct Traduccion {
    const char* patron;  // the whole SQLite message, with captures
    long nativo;
    const char* mensaje;  // %1... are the captures
};

// In the order they are tried; the first whole match wins.
const Traduccion kTraducciones[] = {
    {R"x(table \S+ has \d+ columns but \d+ values were supplied)x", 213,
     "Column name or number of supplied values does not match table definition."},
    {R"x(unrecognized token: "(.*)")x", 102, "Incorrect syntax near '%1'."},
    {R"x(ambiguous column name: (?:.*\.)?(.*))x", 209, "Ambiguous column name '%1'."},
    {R"x(SELECTs to the left and right of .* do not have the same number of result columns)x", 205,
     "All queries combined using a UNION, INTERSECT or EXCEPT operator must have an equal "
     "number of expressions in their target lists."},
    {R"x(sub-select returns \d+ columns - expected 1)x", 116,
     "Only one expression can be specified in the select list when the subquery is not "
     "introduced with EXISTS."},
    {R"x((\d+)(?:st|nd|rd|th) ORDER BY term out of range - should be between 1 and \d+)x", 108,
     "The ORDER BY position number %1 is out of range of the number of items in the select "
     "list."},
    {R"x(\d+(?:st|nd|rd|th) ORDER BY term does not match any column in the result set)x", 104,
     "ORDER BY items must appear in the select list if the statement contains a UNION, "
     "INTERSECT or EXCEPT operator."},
    {R"x(\d+(?:st|nd|rd|th) GROUP BY term out of range - should be between 1 and \d+)x", 164,
     "Each GROUP BY expression must contain at least one column that is not an outer "
     "reference."},
    {R"x(misuse of (?:aliased )?aggregate(?: function)?:? .*)x", 147,
     "An aggregate may not appear in the WHERE clause unless it is in a subquery contained in a "
     "HAVING clause or a select list, and the column being aggregated is an outer reference."},
    {R"x(aggregate functions are not allowed in the GROUP BY clause)x", 144,
     "Cannot use an aggregate or a subquery in an expression used for the group by list of a "
     "GROUP BY clause."},
    {R"x(misuse of window function .*|.* may not be used as a window function)x", 4108,
     "Windowed functions can only appear in the SELECT or ORDER BY clauses."},
    {R"x(no tables specified)x", 263, "Must specify table to select from."},
    {R"x(cannot (?:INSERT into|UPDATE) generated column "(.*)")x", 271,
     "The column \"%1\" cannot be modified because it is either a computed column or is the "
     "result of a UNION operator."},
    {R"x(DISTINCT aggregates must have exactly one argument)x", 102, "Incorrect syntax near ','."},
    {R"x(a JOIN clause is required before (\w+))x", 102, "Incorrect syntax near the keyword '%1'."},
    {R"x(no such collation sequence: (.*))x", 448, "Invalid collation '%1'."},
    {R"x(cannot commit - no transaction is active)x", 3902,
     "The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION."},
    {R"x(cannot rollback - no transaction is active)x", 3903,
     "The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION."},
    {R"x(cannot modify (.*) because it is a view)x", 50000,
     "Changing rows through the view '%1' is not supported by the embedded engine: change the "
     "rows of its table."},
    {R"x(no such (?:index|view|trigger): (?:main\.)?(.*))x", 3701,
     "Cannot drop the object '%1', because it does not exist or you do not have permission."},
    {R"x(view (.*) is circularly defined|circular reference: (.*))x", 4429,
     "View or function '%1' contains a self-reference. Views or functions cannot reference "
     "themselves directly or indirectly."},
    {R"x(too many levels of trigger recursion)x", 217,
     "Maximum stored procedure, function, trigger, or view nesting level exceeded (limit 32)."},
    {R"x(too many arguments on function (.*))x", 174,
     "The %1 function requires a different number of arguments."},
    {R"x(too many SQL variables)x", 8003,
     "The incoming request has too many parameters. The server supports a maximum of 2100 "
     "parameters. Reduce the number of parameters and resend the request."},
    {R"x(too many columns (?:on|in) (.*))x", 1702,
     "CREATE TABLE failed because the table '%1' exceeds the maximum of 1024 columns."},
    {R"x(integer overflow)x", 8115,
     "Arithmetic overflow error converting expression to data type "
     "bigint."},
    {R"x(datatype mismatch)x", 245,
     "Conversion failed when converting the value to data type int."},
    {R"x(string or blob too big)x", 8152, "String or binary data would be truncated."},
    {R"x(attempt to write a readonly database)x", 3906,
     "Failed to update database \"%0\" because the database is read-only."},
    {R"x((?:table|object) (.*) may not be (?:modified|dropped|altered)|object name reserved for )x"
     R"x(internal use: (.*))x",
     259, "Ad hoc updates to system catalogs are not allowed."},
    {R"x(out of memory)x", 701,
     "There is insufficient system memory in resource pool 'default' to run this query."},
};

}  // namespace

std::optional<Error> errorDeMensajeSqlite(const QString& mensaje, const ContextoError& ctx) {
    if (mensaje == QLatin1String("parser stack overflow") ||
        mensaje.startsWith(QLatin1String("Expression tree is too large")) ||
        mensaje.startsWith(QLatin1String("too many terms in compound SELECT")) ||
        mensaje.startsWith(QLatin1String("too many FROM clause terms"))) {
        return errorNativo(191, kDemasiadoAnidado);
    }
    // "N values for M columns": an INSERT ... SELECT whose lists differ.
    static const QRegularExpression cuenta(QStringLiteral(R"x(^(\d+) values for (\d+) columns$)x"));
    if (const auto c = cuenta.match(mensaje); c.hasMatch()) {
        const bool mas = c.captured(1).toInt() > c.captured(2).toInt();
        return errorNativo(mas ? 121 : 120,
                           QStringLiteral("The select list for the INSERT statement contains %1 "
                                          "items than the insert list. The number of SELECT "
                                          "values must match the number of INSERT columns.")
                               .arg(mas ? QStringLiteral("more") : QStringLiteral("fewer")));
    }
    for (const Traduccion& t : kTraducciones) {
        const QRegularExpression re(QLatin1String("^(?:") + QLatin1String(t.patron) +
                                    QLatin1String(")$"));
        const auto m = re.match(mensaje);
        if (!m.hasMatch()) {
            continue;
        }
        QString texto = QString::fromUtf8(t.mensaje);
        texto.replace(QLatin1String("%0"), ctx.base);
        for (int k = 1; texto.contains(QLatin1String("%1")) && k <= m.lastCapturedIndex(); ++k) {
            if (!m.captured(k).isNull()) {
                texto = texto.arg(m.captured(k));
                break;
            }
        }
        return errorNativo(t.nativo, texto);
    }
    return std::nullopt;
}

}  // namespace ado::embedded
