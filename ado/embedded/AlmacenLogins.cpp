// The rows of the logins' table in the master file, changed one column at a
// time. The table is reached only through these functions: no client
// statement can name it.
#include "ado/Constantes.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/Logins.h"
#include "ado/embedded/Servidor.h"
#include "ado/embedded/Sqlite.h"
#include "platform/RunError.h"

namespace ado::embedded {

namespace {

[[noreturn]] void falloMaster(const FalloSqlite& f) {
    throw platform::RunError(kProviderFailure, f.mensaje, kFuente);
}

}  // namespace

bool cambiarLogin(const QString& servidor, const QString& login, const QString& columna,
                  const QVariant& valor) {
    static const QStringList kColumnas{QStringLiteral("hash"), QStringLiteral("idioma"),
                                       QStringLiteral("administrador"),
                                       QStringLiteral("deshabilitado")};
    Q_ASSERT(kColumnas.contains(columna));
    if (!kColumnas.contains(columna)) {
        return false;
    }
    BasePtr db = abrirLogins(servidor);
    try {
        Sentencia s(db.get(), QStringLiteral("UPDATE qx_logins SET ") + citar(columna) +
                                  QStringLiteral(" = ?2 WHERE nombre = ?1"));
        s.bind(1, login.trimmed());
        s.bind(2, valor);
        s.step();
        return sqlite3_changes(db.get()) > 0;
    } catch (const FalloSqlite& f) {
        falloMaster(f);
    }
}

bool claveDeLogin(const QString& servidor, const QString& login, const QString& clave) {
    BasePtr db = abrirLogins(servidor);
    QVariant hash;
    try {
        hash = valorSql(db.get(), QStringLiteral("SELECT hash FROM qx_logins WHERE nombre = ?1"),
                        login.trimmed());
    } catch (const FalloSqlite& f) {
        falloMaster(f);
    }
    return hash.isValid() && claveCorrecta(hash.toString(), clave);
}

bool quitarLogin(const QString& servidor, const QString& login) {
    BasePtr db = abrirLogins(servidor);
    try {
        Sentencia s(db.get(), QStringLiteral("DELETE FROM qx_logins WHERE nombre = ?1"));
        s.bind(1, login.trimmed());
        s.step();
        return sqlite3_changes(db.get()) > 0;
    } catch (const FalloSqlite& f) {
        falloMaster(f);
    }
}

}  // namespace ado::embedded
