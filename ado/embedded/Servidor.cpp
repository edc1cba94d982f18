#include "ado/embedded/Servidor.h"

#include "ado/Constantes.h"
#include "ado/embedded/Catalogo.h"
#include "ado/embedded/ConexionEmbebida.h"
#include "ado/embedded/Embebido.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/Funciones.h"
#include "ado/embedded/Principales.h"
#include "ado/embedded/Sqlite.h"
#include "platform/RunError.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace ado::embedded {

namespace {

const QString kMaster = QStringLiteral("master");
const QString kExtension = QStringLiteral(".sqlite");

// Argon2id (salted, libsodium's encoded form) with small limits: every connect
// verifies one, so a program that opens two connections at start-up pays it
// twice, and the file is only readable by its owner anyway. The limits are
// stored in each hash, so hashes made with other limits still verify.
constexpr unsigned long long kOperaciones = 2;
constexpr size_t kMemoria = 1024u * 1024u;

std::mutex& mutexEnlaces() {
    static std::mutex m;
    return m;
}

std::map<QString, std::vector<std::weak_ptr<EnlaceServidor>>>& enlaces() {
    static std::map<QString, std::vector<std::weak_ptr<EnlaceServidor>>> m;
    return m;
}

[[noreturn]] void fallo(const QString& texto) {
    throw platform::RunError(kProviderFailure, texto, kFuente);
}

// SQLite's failure while keeping the server's files, in SQL Server's words.
[[noreturn]] void fallo(const FalloSqlite& f) {
    fallo(traducirFallo(f, ContextoError{}).Description);
}

QString buscarEntrada(const QString& carpeta, const QString& nombre, QDir::Filters filtro,
                      const QString& sufijo) {
    if (!nombreValido(nombre)) {
        return QString();
    }
    const QDir dir(carpeta);
    const QStringList entradas = dir.entryList(filtro | QDir::NoDotAndDotDot);
    for (const QString& e : entradas) {
        if (sufijo.isEmpty()
                ? e.compare(nombre, Qt::CaseInsensitive) == 0
                : (e.endsWith(sufijo) &&
                   e.left(e.size() - sufijo.size()).compare(nombre, Qt::CaseInsensitive) == 0)) {
            return e;
        }
    }
    return QString();
}

BasePtr abrirSqlite(const QString& ruta, bool crear) {
    if (crear && !QFile::exists(ruta)) {
        const QByteArray r = QFile::encodeName(ruta);
        const int fd = ::open(r.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0) {
            fallo(QStringLiteral("Cannot create the database file '%1'.").arg(ruta));
        }
        ::close(fd);
    }
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(ruta).constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    BasePtr p(db);
    if (rc != SQLITE_OK) {
        fallo(QStringLiteral("Cannot open the database file '%1'.").arg(ruta));
    }
    sqlite3_busy_timeout(db, 5000);
    return p;
}

// `nueva`: a database made now, whose only user is dbo (no login is migrated
// into it as the owner it was in a file made before users existed).
void prepararBase(const QString& ruta, const QString& base, bool nueva = false) {
    BasePtr db = abrirSqlite(ruta, true);
    Sesion s;
    s.base = base;
    registrarFunciones(db.get(), &s);
    try {
        ejecutarSql(db.get(), QStringLiteral("PRAGMA journal_mode=WAL"));
        prepararCatalogo(db.get());
        if (nueva) {
            adoptarPrincipales(db.get(), QString(), base == kMaster, false);
        }
    } catch (const FalloSqlite& f) {
        fallo(f);
    }
}

// Columns added to the logins after the first version, given to the logins of
// an older master file: each login's default language (SET LANGUAGE at
// connection; they keep us_english) and whether it is disabled (they are not).
void columnasPosteriores(sqlite3* db) {
    const auto falta = [db](const char* columna) {
        return !valorSql(db, QStringLiteral("SELECT 1 FROM pragma_table_info('qx_logins') WHERE "
                                            "name = ?1"),
                         QString::fromLatin1(columna))
                    .isValid();
    };
    if (falta("idioma")) {
        ejecutarSql(db, QStringLiteral("ALTER TABLE qx_logins ADD COLUMN idioma TEXT NOT NULL "
                                       "DEFAULT 'us_english'"));
    }
    if (falta("deshabilitado")) {
        ejecutarSql(db, QStringLiteral("ALTER TABLE qx_logins ADD COLUMN deshabilitado INTEGER "
                                       "NOT NULL DEFAULT 0"));
    }
}

void prepararMaster(const QString& carpeta) {
    const QString ruta = carpeta + QLatin1Char('/') + kMaster + kExtension;
    prepararBase(ruta, kMaster, true);
    BasePtr db = abrirSqlite(ruta, false);
    try {
        ejecutarSql(db.get(),
                    QStringLiteral("CREATE TABLE IF NOT EXISTS qx_logins(nombre TEXT NOT NULL "
                                   "COLLATE NOCASE PRIMARY KEY, hash TEXT NOT NULL, administrador "
                                   "INTEGER NOT NULL DEFAULT 0)"));
        columnasPosteriores(db.get());
    } catch (const FalloSqlite& f) {
        fallo(f);
    }
}

void iniciarSodio() {
    static const int r = sodium_init();
    if (r < 0) {
        fallo(QStringLiteral("The password library could not be initialised."));
    }
}

[[noreturn]] void masterIlegible(const QString& ruta, const FalloSqlite& f) {
    const int primario = f.codigo & 0xff;
    if (primario == SQLITE_CORRUPT) {
        throw FalloProveedor{{errorArchivoDanado(ruta)}};
    }
    if (primario == SQLITE_NOTADB || primario == SQLITE_ERROR) {
        // SQLITE_ERROR here is a SQLite file without the logins table.
        throw FalloProveedor{{errorCabeceraInvalida(ruta, QStringLiteral("PageAudit"))}};
    }
    fallo(QStringLiteral("Cannot read the logins of the server's master file '%1': %2")
              .arg(ruta, f.mensaje));
}

// The login's administrator flag and language when the password is right,
// nothing otherwise.
struct DatosLogin {
    bool administrador = false;
    bool deshabilitado = false;
    QString idioma;
};

std::optional<DatosLogin> verificarLogin(const QString& carpeta, const QString& usuario,
                                         const QString& clave) {
    iniciarSodio();
    const QString ruta = carpeta + QLatin1Char('/') + kMaster + kExtension;
    if (QFileInfo(ruta).size() == 0) {
        throw FalloProveedor{{errorCabeceraInvalida(ruta, QStringLiteral("FILE SIZE"))}};
    }
    BasePtr db = abrirSqlite(ruta, false);
    QString hash;
    DatosLogin datos;
    try {
        columnasPosteriores(db.get());
        Sentencia s(db.get(), QStringLiteral("SELECT hash, administrador, idioma, deshabilitado "
                                             "FROM qx_logins WHERE nombre = ?1"));
        s.bind(1, usuario);
        if (!s.step()) {
            return std::nullopt;
        }
        hash = s.texto(0);
        datos.administrador = s.entero(1) != 0;
        datos.idioma = s.texto(2);
        datos.deshabilitado = s.entero(3) != 0;
    } catch (const FalloSqlite& f) {
        // A master file that cannot be read is the server's fault, not the
        // operator's: saying "Login failed" would send them after a password.
        masterIlegible(ruta, f);
    }
    if (!claveCorrecta(hash, clave)) {
        return std::nullopt;
    }
    return datos;
}

}  // namespace

bool nombreValido(const QString& nombre) {
    if (nombre.trimmed().isEmpty() || nombre.startsWith(QLatin1Char('.')) || nombre.size() > 128) {
        return false;
    }
    for (const QChar c : nombre) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') ||
            c.category() == QChar::Other_Control || c == QLatin1Char(':')) {
            return false;
        }
    }
    return true;
}

std::shared_ptr<EnlaceServidor> registrarEnlace(const QString& carpeta) {
    auto e = std::make_shared<EnlaceServidor>();
    std::lock_guard<std::mutex> lock(mutexEnlaces());
    auto& lista = enlaces()[carpeta];
    std::erase_if(lista, [](const std::weak_ptr<EnlaceServidor>& w) { return w.expired(); });
    lista.push_back(e);
    return e;
}

QString carpetaServidor(const QString& servidor) {
    const QString raiz = raizDatos();
    const QString e = buscarEntrada(raiz, servidor.trimmed(), QDir::Dirs, QString());
    if (e.isEmpty() ||
        !QFile::exists(raiz + QLatin1Char('/') + e + QLatin1Char('/') + kMaster + kExtension)) {
        return QString();
    }
    return raiz + QLatin1Char('/') + e;
}

QString archivoBase(const QString& carpeta, const QString& base, QString* nombreReal) {
    const QString e = buscarEntrada(carpeta, base.trimmed(), QDir::Files, kExtension);
    if (e.isEmpty()) {
        return QString();
    }
    if (nombreReal) {
        *nombreReal = e.left(e.size() - kExtension.size());
    }
    return carpeta + QLatin1Char('/') + e;
}

QString rutaNueva(const QString& carpeta, const QString& base) {
    return carpeta + QLatin1Char('/') + base.trimmed() + kExtension;
}

QString raizDatos() {
    const QString env = qEnvironmentVariable("QUILLON_DATOS");
    if (!env.trimmed().isEmpty()) {
        return QDir::cleanPath(env);
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/quillon/servidores");
}

std::optional<Error> servidorSinMaster(const QString& servidor) {
    const QString raiz = raizDatos();
    const QString e = buscarEntrada(raiz, servidor.trimmed(), QDir::Dirs, QString());
    if (e.isEmpty() || !carpetaServidor(servidor).isEmpty()) {
        return std::nullopt;
    }
    const QString ruta = raiz + QLatin1Char('/') + e + QLatin1Char('/') + kMaster + kExtension;
    return errorNativo(5120, QStringLiteral("Unable to open the physical file \"%1\". Operating "
                                            "system error 2: \"2(The system cannot find the file "
                                            "specified.)\".")
                                 .arg(ruta));
}

QStringList servidoresLocales() {
    QStringList nombres;
    const QString raiz = raizDatos();
    for (const QString& e : QDir(raiz).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (QFile::exists(raiz + QLatin1Char('/') + e + QLatin1Char('/') + kMaster + kExtension)) {
            nombres << e;
        }
    }
    return nombres;
}

bool esServidorLocal(const QString& servidor) {
    return !carpetaServidor(servidor).isEmpty();
}

std::unique_ptr<ConexionProveedor> abrir(const QString& servidor, const QString& database,
                                         const QString& usuario, const QString& clave) {
    const QString carpeta = carpetaServidor(servidor);
    if (carpeta.isEmpty()) {
        throw FalloProveedor{
            {Error{kProviderFailure,
                   QStringLiteral("[DBNETLIB][ConnectionOpen (Connect()).]SQL Server "
                                  "does not exist or access denied."),
                   17, QStringLiteral("08001"), kFuente}}};
    }
    const std::optional<DatosLogin> login = verificarLogin(carpeta, usuario.trimmed(), clave);
    if (!login) {
        lanzarNativo(18456, QStringLiteral("Login failed for user '%1'.").arg(usuario));
    }
    if (login->deshabilitado) {
        lanzarNativo(18470, QStringLiteral("Login failed for user '%1'. Reason: The account is "
                                           "disabled.")
                                .arg(usuario));
    }
    const QString pedida = database.trimmed().isEmpty() ? kMaster : database.trimmed();
    QString nombre;
    const QString archivo = archivoBase(carpeta, pedida, &nombre);
    if (archivo.isEmpty()) {
        lanzarNativo(4060, QStringLiteral("Cannot open database \"%1\" requested by the login. The "
                                          "login failed.")
                               .arg(pedida));
    }
    auto conexion = std::make_unique<ConexionEmbebida>(
        carpeta, QDir(carpeta).dirName(), nombre, archivo, usuario.trimmed(), login->administrador);
    conexion->idiomaInicial(login->idioma);
    return conexion;
}

void crearServidor(const QString& servidor) {
    // The folder is named after the trimmed name, so that is the name checked:
    // " .." must not become the data root's parent.
    const QString nombre = servidor.trimmed();
    if (!nombreValido(nombre)) {
        fallo(QStringLiteral("'%1' is not a valid server name.").arg(servidor));
    }
    const QString raiz = raizDatos();
    QString carpeta = carpetaServidor(nombre);
    if (carpeta.isEmpty()) {
        const QString existente = buscarEntrada(raiz, nombre, QDir::Dirs, QString());
        carpeta = raiz + QLatin1Char('/') + (existente.isEmpty() ? nombre : existente);
        if (!QDir().mkpath(carpeta)) {
            fallo(QStringLiteral("Cannot create the server folder '%1'.").arg(carpeta));
        }
        QFile::setPermissions(carpeta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    prepararMaster(carpeta);
}

void crearBase(const QString& servidor, const QString& base) {
    const QString carpeta = carpetaServidor(servidor);
    if (carpeta.isEmpty()) {
        fallo(QStringLiteral("There is no local server named '%1'.").arg(servidor));
    }
    if (!nombreValido(base.trimmed())) {
        fallo(QStringLiteral("'%1' is not a valid database name.").arg(base));
    }
    QString nombre;
    const QString archivo = archivoBase(carpeta, base, &nombre);
    prepararBase(archivo.isEmpty() ? rutaNueva(carpeta, base) : archivo,
                 archivo.isEmpty() ? base.trimmed() : nombre, archivo.isEmpty());
}

void crearLogin(const QString& servidor, const QString& login, const QString& clave,
                bool administrador, const QString& idioma) {
    const QString carpeta = carpetaServidor(servidor);
    if (carpeta.isEmpty()) {
        fallo(QStringLiteral("There is no local server named '%1'.").arg(servidor));
    }
    if (login.trimmed().isEmpty()) {
        fallo(QStringLiteral("A login needs a name."));
    }
    const QString hash = hashDeClave(clave);
    BasePtr db = abrirSqlite(carpeta + QLatin1Char('/') + kMaster + kExtension, false);
    try {
        columnasPosteriores(db.get());
        Sentencia s(db.get(),
                    QStringLiteral("INSERT INTO qx_logins(nombre, hash, administrador, idioma) "
                                   "VALUES (?1, ?2, ?3, ?4) ON CONFLICT(nombre) DO UPDATE SET "
                                   "hash = excluded.hash, administrador = excluded.administrador, "
                                   "idioma = excluded.idioma"));
        s.bind(1, login.trimmed());
        s.bind(2, hash);
        s.bind(3, administrador ? 1 : 0);
        s.bind(4, idioma);
        s.step();
    } catch (const FalloSqlite& f) {
        fallo(f);
    }
}

bool idiomaLogin(const QString& servidor, const QString& login, const QString& idioma) {
    const QString carpeta = carpetaServidor(servidor);
    if (carpeta.isEmpty()) {
        fallo(QStringLiteral("There is no local server named '%1'.").arg(servidor));
    }
    BasePtr db = abrirSqlite(carpeta + QLatin1Char('/') + kMaster + kExtension, false);
    try {
        columnasPosteriores(db.get());
        Sentencia s(db.get(), QStringLiteral("UPDATE qx_logins SET idioma = ?2 WHERE nombre = ?1"));
        s.bind(1, login.trimmed());
        s.bind(2, idioma);
        s.step();
        return sqlite3_changes(db.get()) > 0;
    } catch (const FalloSqlite& f) {
        fallo(f);
    }
}

QString hashDeClave(const QString& clave) {
    iniciarSodio();
    char hash[crypto_pwhash_STRBYTES];
    const QByteArray c = clave.toUtf8();
    if (crypto_pwhash_str(hash, c.constData(), static_cast<unsigned long long>(c.size()),
                          kOperaciones, kMemoria) != 0) {
        fallo(QStringLiteral("Out of memory while hashing the password."));
    }
    return QString::fromLatin1(hash);
}

bool claveCorrecta(const QString& hash, const QString& clave) {
    iniciarSodio();
    const QByteArray h = hash.toLatin1();
    const QByteArray c = clave.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), c.constData(),
                                    static_cast<unsigned long long>(c.size())) == 0;
}

BasePtr abrirLogins(const QString& servidor) {
    const QString carpeta = carpetaServidor(servidor);
    if (carpeta.isEmpty()) {
        fallo(QStringLiteral("There is no local server named '%1'.").arg(servidor));
    }
    BasePtr db = abrirSqlite(carpeta + QLatin1Char('/') + kMaster + kExtension, false);
    try {
        columnasPosteriores(db.get());
    } catch (const FalloSqlite& f) {
        fallo(f.mensaje);
    }
    return db;
}

bool existeLogin(const QString& servidor, const QString& login) {
    const QString carpeta = carpetaServidor(servidor);
    if (carpeta.isEmpty()) {
        return false;
    }
    BasePtr db = abrirSqlite(carpeta + QLatin1Char('/') + kMaster + kExtension, false);
    return valorSql(db.get(), QStringLiteral("SELECT 1 FROM qx_logins WHERE nombre = ?1"),
                    login.trimmed())
        .isValid();
}

bool existeBase(const QString& servidor, const QString& base) {
    const QString carpeta = carpetaServidor(servidor);
    return !carpeta.isEmpty() && !archivoBase(carpeta, base).isEmpty();
}

void cortarConexiones(const QString& servidor) {
    const QString carpeta = carpetaServidor(servidor);
    std::lock_guard<std::mutex> lock(mutexEnlaces());
    auto it = enlaces().find(carpeta);
    if (it == enlaces().end()) {
        return;
    }
    for (const auto& w : it->second) {
        if (auto e = w.lock()) {
            e->cortado = true;
        }
    }
}

}  // namespace ado::embedded
