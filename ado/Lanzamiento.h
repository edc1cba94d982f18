#pragma once

#include <QString>

namespace ado {

// The connection part of the family's launch text
// ("@Server=...;@DbName=...;@Usuario=...;@Password=...;"): names matched without
// regard to case, each value up to its ";", every "=" removed and trimmed.
struct Lanzamiento {
    QString servidor;
    QString base;
    QString usuario;
    QString clave;
};

Lanzamiento leerLanzamiento(const QString& texto);

// The launch text for these values.
QString textoLanzamiento(const Lanzamiento& l);

// The SQL Server connection string of the family for that server and database
// ("PROVIDER=SQLOLEDB;Server=...;Database =...;"); the login and password go to
// Connection::Open as arguments, so that nothing in them can add keys.
QString cadenaSqlServer(const Lanzamiento& l);

}  // namespace ado
