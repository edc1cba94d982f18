#pragma once

#include <QDateTime>
#include <QString>

namespace app {

// The statement that GrabaAuxErr opens to append its row.
QString SentenciaAuxErr();

// Records a failed SQL statement as a row of AUX_ERR on the main connection:
// process (the executable name when `Proceso` is empty; the argument is
// replaced), date "dd/mm/yy hh:mm", error number, description cut to 250
// characters, the statement, the workstation and the login. Never reports: a
// missing table loses the record silently, and a row that cannot be filled
// completely is not saved at all.
void GrabaAuxErr(const QString& Sql, QString& Proceso, long NumeroError,
                 const QString& Descripcion);

}  // namespace app
