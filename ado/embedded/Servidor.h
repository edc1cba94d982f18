#pragma once

// The local servers on disk: a folder per server under the data root, one
// SQLite file per database ("<name>.sqlite") and the logins in "master.sqlite".
#include "ado/embedded/Sqlite.h"

#include <QString>
#include <atomic>
#include <memory>

namespace ado::embedded {

// A live connection's link to its server, cut by cortarConexiones.
struct EnlaceServidor {
    std::atomic<bool> cortado{false};
};

// Registers a new live connection of the server in `carpeta`.
std::shared_ptr<EnlaceServidor> registrarEnlace(const QString& carpeta);

// The folder of server `servidor` (found without regard to case), or empty.
QString carpetaServidor(const QString& servidor);

// The file of database `base` in a server folder (without regard to case), or
// empty; `nombreReal` receives the name as the server keeps it.
QString archivoBase(const QString& carpeta, const QString& base, QString* nombreReal = nullptr);

// Whether a server or database name can name a file safely (no separators, no
// leading dot, no control characters).
bool nombreValido(const QString& nombre);

// Opens (creating when asked) a database file readable by its owner only.
QString rutaNueva(const QString& carpeta, const QString& base);

// The server's logins (its master file, columns of later versions added);
// throws RunError when there is no such server.
BasePtr abrirLogins(const QString& servidor);
// A password's salted hash as the logins keep it, and whether one matches.
QString hashDeClave(const QString& clave);
bool claveCorrecta(const QString& hash, const QString& clave);

}  // namespace ado::embedded
