// Global temporary tables: the process's shared in-memory database per server
// folder, and which session made each table, so that it goes when that session
// ends.
#include "ado/embedded/TemporalesGlobales.h"

#include <QCryptographicHash>
#include <QDir>
#include <map>
#include <mutex>

namespace ado::embedded {

namespace {

const QString kEsquema = QStringLiteral("qx_global");

// Table (case-folded) -> the session that made it; null once that session has
// ended and the table could not be dropped yet.
using Duenos = std::map<QString, const void*>;

// Never destroyed: a connection held by a static object ends after them.
std::mutex& mutexDuenos() {
    static auto* m = new std::mutex;
    return *m;
}

std::map<QString, Duenos>& duenosPorCarpeta() {
    static auto* d = new std::map<QString, Duenos>;
    return *d;
}

QString claveCarpeta(const QString& carpeta) {
    return QDir::cleanPath(QDir(carpeta).absolutePath());
}

}  // namespace

bool esTemporalGlobal(const QString& tabla) {
    return tabla.startsWith(QLatin1String("##"));
}

QString esquemaTemporal(const QString& tabla) {
    return esTemporalGlobal(tabla) ? kEsquema : QStringLiteral("temp");
}

void adjuntarTemporalesGlobales(sqlite3* db, const QString& carpetaServidor) {
    // memdb shares a database among the connections of one process that name it
    // with a leading '/'; the folder's hash keeps two servers' tables apart.
    const QByteArray huella =
        QCryptographicHash::hash(claveCarpeta(carpetaServidor).toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(24);
    ejecutarSql(db, QStringLiteral("ATTACH DATABASE 'file:/qx_global_%1?vfs=memdb' AS %2")
                        .arg(QString::fromLatin1(huella), kEsquema));
}

void registrarTemporalGlobal(const QString& carpetaServidor, const QString& tabla,
                             const void* sesion) {
    std::lock_guard<std::mutex> lock(mutexDuenos());
    duenosPorCarpeta()[claveCarpeta(carpetaServidor)][tabla.toCaseFolded()] = sesion;
}

void olvidarTemporalGlobal(const QString& carpetaServidor, const QString& tabla) {
    std::lock_guard<std::mutex> lock(mutexDuenos());
    duenosPorCarpeta()[claveCarpeta(carpetaServidor)].erase(tabla.toCaseFolded());
}

void soltarTemporalesGlobales(sqlite3* db, const QString& carpetaServidor, const void* sesion) {
    std::lock_guard<std::mutex> lock(mutexDuenos());
    Duenos& duenos = duenosPorCarpeta()[claveCarpeta(carpetaServidor)];
    for (auto it = duenos.begin(); it != duenos.end();) {
        if (it->second != sesion && it->second != nullptr) {
            ++it;
            continue;
        }
        // Another session's statement using the table holds it until it ends
        // (the busy timeout); a table still held stays for the next session's end.
        const QString sql = QStringLiteral("DROP TABLE IF EXISTS ") + kEsquema + QLatin1Char('.') +
                            citar(it->first);
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK) {
            it = duenos.erase(it);
        } else {
            it->second = nullptr;
            ++it;
        }
    }
}

}  // namespace ado::embedded
