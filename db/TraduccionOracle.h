#pragma once

#include <QString>
#include <QStringList>

// SQL Server syntax rewritten for an Oracle connection: the dictionary of
// ORACLE_Dicc and the batch splitting of the Oracle batch runner, as text.
namespace db::oracle {

// A statement rewritten (top, LEN, brackets, date columns and literals,
// Charindex, CONVERT, empty-text comparisons, SUBSTRING, ISNULL); a single word
// is translated alone ("LEN" gives "LENGTH").
QString traducir(const QString& valor);

// A SQL Server batch cut into the statements that run one by one on Oracle:
// NOCOUNT and batch separators removed, line breaks made blanks, transaction
// statements turned into "SET TRANSACTION", "COMMIT" and "ROLLBACK".
QStringList partirLote(const QString& lote);

// True when a statement only makes sense on SQL Server ("SET NOCOUNT", "IF NOT EXIST").
bool soloSqlServer(const QString& sentencia);

// The date columns that the translation compares as dates.
const QStringList& columnasFecha();

}  // namespace db::oracle
