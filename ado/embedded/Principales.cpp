#include "ado/embedded/Principales.h"

#include <mutex>
#include <unordered_map>

#include "ado/embedded/Catalogo.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/Procedimientos.h"
#include "ado/embedded/Embebido.h"
#include "ado/embedded/Servidor.h"
#include "ado/embedded/Traductor.h"
#include "ado/embedded/VistasSistema.h"

namespace ado::embedded {

namespace {

const char* const kFijos[] = {"db_owner",          "db_datareader",    "db_datawriter",
                              "db_ddladmin",       "db_securityadmin", "db_accessadmin",
                              "db_backupoperator", "db_denydatareader", "db_denydatawriter",
                              "public"};

bool esRolFijo(const QString& nombre) {
    for (const char* f : kFijos) {
        if (nombre.compare(QLatin1String(f), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

bool hayPrincipales(sqlite3* db) {
    return valorSql(db, QStringLiteral("SELECT 1 FROM sqlite_schema WHERE name = "
                                       "'qx_principales'"))
        .isValid();
}

void prepararPrincipales(sqlite3* db) {
    ejecutarSql(db, QStringLiteral(
                        "CREATE TABLE IF NOT EXISTS qx_principales(nombre TEXT NOT NULL COLLATE "
                        "NOCASE PRIMARY KEY, login TEXT COLLATE NOCASE, rol INTEGER NOT NULL);"
                        "CREATE TABLE IF NOT EXISTS qx_miembros(rol TEXT NOT NULL COLLATE NOCASE, "
                        "miembro TEXT NOT NULL COLLATE NOCASE, PRIMARY KEY(rol, miembro));"
                        "CREATE TABLE IF NOT EXISTS qx_permisos(objeto TEXT NOT NULL COLLATE "
                        "NOCASE, permiso TEXT NOT NULL, principal TEXT NOT NULL COLLATE NOCASE, "
                        "estado TEXT NOT NULL, PRIMARY KEY(objeto, permiso, principal))"));
}

QString clave(const QString& objeto, const QString& permiso) {
    return objeto.toCaseFolded() + QLatin1Char('|') + permiso.toUpper();
}

// Whether the session may manage the database's users (db_owner), or its
// roles and permissions (db_owner or db_securityadmin).
void exigirDueno(Motor& m, long nativo, const QString& texto) {
    if (politicaDe(m.db(), m.sesion())) {
        lanzarNativo(nativo, texto);
    }
}

void exigirSeguridad(Motor& m, long nativo, const QString& texto) {
    const auto p = politicaDe(m.db(), m.sesion());
    if (p && !p->seguridad) {
        lanzarNativo(nativo, texto);
    }
}

// The database's users: db_owner or db_accessadmin.
void exigirAcceso(Motor& m, long nativo, const QString& texto) {
    const auto p = politicaDe(m.db(), m.sesion());
    if (p && !p->acceso) {
        lanzarNativo(nativo, texto);
    }
}

QString nombreEn(const Lote& l, const Nodo& n, int& i) {
    const QString nombre = leerNombreObjeto(l.tokens, i, n.hasta);
    if (nombre.isEmpty()) {
        lanzarSintaxis(l.tokens[qMin(i, n.hasta - 1)].texto);
    }
    return nombre;
}

bool existePrincipal(sqlite3* db, const QString& nombre, bool rol) {
    if (rol && esRolFijo(nombre)) {
        return true;
    }
    return hayPrincipales(db) &&
           valorSql(db, QStringLiteral("SELECT 1 FROM qx_principales WHERE nombre = ?1 AND rol = ?2"),
                    nombre, rol ? 1 : 0)
               .isValid();
}

void cambiarMiembro(Motor& m, const QString& rol, const QString& miembro, bool agregar) {
    // db_securityadmin changes the members of the database's own roles; a
    // fixed role's take db_owner.
    const QString sinPermiso = QStringLiteral("Cannot alter the role '%1', because it does not "
                                              "exist or you do not have permission.")
                                   .arg(rol);
    if (esRolFijo(rol)) {
        exigirDueno(m, 15151, sinPermiso);
    } else {
        exigirSeguridad(m, 15151, sinPermiso);
    }
    if (!existePrincipal(m.db(), rol, true) || rol.compare(QLatin1String("public"),
                                                           Qt::CaseInsensitive) == 0) {
        lanzarNativo(15151, QStringLiteral("Cannot alter the role '%1', because it does not "
                                           "exist or you do not have permission.")
                                .arg(rol));
    }
    if (!existePrincipal(m.db(), miembro, false) && !existePrincipal(m.db(), miembro, true)) {
        lanzarNativo(15151, QStringLiteral("Cannot add the principal '%1', because it does not "
                                           "exist or you do not have permission.")
                                .arg(miembro));
    }
    prepararPrincipales(m.db());
    Sentencia s(m.db(), agregar ? QStringLiteral("INSERT OR IGNORE INTO qx_miembros(rol, miembro) "
                                                 "VALUES (?1, ?2)")
                                : QStringLiteral("DELETE FROM qx_miembros WHERE rol = ?1 AND "
                                                 "miembro = ?2"));
    s.bind(1, rol);
    s.bind(2, miembro);
    s.step();
    permisosCambiados(m.db());
}

}  // namespace

bool principalExiste(sqlite3* db, const QString& nombre) {
    return existePrincipal(db, nombre, false) || existePrincipal(db, nombre, true);
}

bool Politica::permite(const QString& objeto, const char* permiso) const {
    // db_denydatareader / db_denydatawriter: a DENY on the whole database.
    const bool escribe = qstrcmp(permiso, "INSERT") == 0 || qstrcmp(permiso, "UPDATE") == 0 ||
                         qstrcmp(permiso, "DELETE") == 0;
    if ((sinLectura && qstrcmp(permiso, "SELECT") == 0) || (sinEscritura && escribe)) {
        return false;
    }
    const auto estado = [&](const char* p) {
        return objetos.constFind(clave(objeto, QString::fromLatin1(p)));
    };
    // CONTROL holds every permission on the object; denied, it takes them all.
    const auto control = estado("CONTROL");
    if (control != objetos.constEnd() && !*control) {
        return false;
    }
    const auto propio = estado(permiso);
    if (propio != objetos.constEnd()) {
        return *propio;
    }
    if (control != objetos.constEnd()) {
        return true;
    }
    if (qstrcmp(permiso, "SELECT") == 0) {
        return lector;
    }
    const bool escritura = qstrcmp(permiso, "INSERT") == 0 || qstrcmp(permiso, "UPDATE") == 0 ||
                           qstrcmp(permiso, "DELETE") == 0;
    return escritura && escritor;
}

// The fixed roles that deny reading or writing leave the object's own check
// (permite) to refuse, naming the object.
bool Politica::negadoPorRol(const char* permiso) const {
    return (sinLectura && qstrcmp(permiso, "SELECT") == 0) ||
           (sinEscritura && qstrcmp(permiso, "UPDATE") == 0);
}

std::optional<bool> Politica::columna(const QString& objeto, const QString& columna,
                                      const char* permiso) const {
    if (!hayColumnas || negadoPorRol(permiso)) {
        return std::nullopt;
    }
    const auto it = objetos.constFind(clave(objeto + kMarcaColumna + columna,
                                            QString::fromLatin1(permiso)));
    return it == objetos.constEnd() ? std::nullopt : std::optional<bool>(*it);
}

bool Politica::algunaColumna(const QString& objeto, const char* permiso) const {
    return !conColumnas.isEmpty() &&
           conColumnas.contains(clave(objeto, QString::fromLatin1(permiso))) &&
           !negadoPorRol(permiso);
}

namespace {

QVariant usuarioDe(sqlite3* db, const QString& login) {
    return valorSql(db,
                    QStringLiteral("SELECT nombre FROM qx_principales WHERE login = ?1 AND rol = 0"),
                    login);
}

bool guestEntra(sqlite3* db) {
    return valorSql(db, QStringLiteral("SELECT 1 FROM qx_permisos WHERE objeto = '' AND permiso = "
                                       "'CONNECT' AND principal = 'guest' AND estado = 'G'"))
        .isValid();
}

}  // namespace

bool puedeEntrar(sqlite3* db, const Sesion& sesion) {
    return sesion.administrador || !hayPrincipales(db) || usuarioDe(db, sesion.usuario).isValid() ||
           guestEntra(db);
}

QSet<QString> principalesDe(sqlite3* db, const Sesion& sesion) {
    if (sesion.administrador) {
        return {QStringLiteral("dbo"), QStringLiteral("db_owner"), QStringLiteral("public")};
    }
    QSet<QString> principales{QStringLiteral("public")};
    if (!hayPrincipales(db)) {
        return principales;
    }
    const QVariant usuario = usuarioDe(db, sesion.usuario);
    if (usuario.isValid()) {
        principales.insert(usuario.toString().toCaseFolded());
    } else if (guestEntra(db)) {
        principales.insert(QStringLiteral("guest"));
    }
    // Roles of roles: members are followed until nothing new is found.
    for (qsizetype antes = 0; antes != principales.size();) {
        antes = principales.size();
        Sentencia s(db, QStringLiteral("SELECT rol, miembro FROM qx_miembros"));
        while (s.step()) {
            if (principales.contains(s.texto(1).toCaseFolded())) {
                principales.insert(s.texto(0).toCaseFolded());
            }
        }
    }
    return principales;
}

std::optional<Politica> politicaDe(sqlite3* db, const Sesion& sesion) {
    if (sesion.administrador || !hayPrincipales(db)) {
        return std::nullopt;
    }
    Politica p;
    p.base = sesion.base;
    p.principales = principalesDe(db, sesion);
    if (p.principales.contains(QStringLiteral("db_owner"))) {
        return std::nullopt;
    }
    p.lector = p.principales.contains(QStringLiteral("db_datareader"));
    p.escritor = p.principales.contains(QStringLiteral("db_datawriter"));
    p.ddl = p.principales.contains(QStringLiteral("db_ddladmin"));
    p.seguridad = p.principales.contains(QStringLiteral("db_securityadmin"));
    p.acceso = p.principales.contains(QStringLiteral("db_accessadmin"));
    p.sinLectura = p.principales.contains(QStringLiteral("db_denydatareader"));
    p.sinEscritura = p.principales.contains(QStringLiteral("db_denydatawriter"));
    Sentencia f(db, QStringLiteral("SELECT name FROM qx_objetos WHERE xtype = 'FN'"));
    while (f.step()) {
        p.funciones.insert(f.texto(0).toCaseFolded());
    }
    Sentencia s(db, QStringLiteral("SELECT objeto, permiso, principal, estado FROM qx_permisos"));
    while (s.step()) {
        if (!p.principales.contains(s.texto(2).toCaseFolded())) {
            continue;
        }
        const QString k = clave(s.texto(0), s.texto(1));
        const bool concedido = s.texto(3) == QLatin1String("G");
        p.objetos[k] = p.objetos.value(k, true) && concedido;  // DENY wins
        const qsizetype marca = s.texto(0).indexOf(kMarcaColumna);
        p.hayColumnas = p.hayColumnas || marca > 0;
        if (marca > 0 && concedido) {
            p.conColumnas.insert(clave(s.texto(0).left(marca), s.texto(1)));
        }
    }
    return p;
}

namespace {

// Each handle's own changes of permissions. A handle closed and another opened
// at its address inherits its count: that costs it a few readings, no more.
struct CambiosPorConexion {
    std::mutex cerrojo;
    std::unordered_map<const sqlite3*, quint64> cuentas;
};

CambiosPorConexion& cambiosPorConexion() {
    static CambiosPorConexion c;
    return c;
}

}  // namespace

quint64 cambiosDePermisos(const sqlite3* db) {
    auto& c = cambiosPorConexion();
    const std::lock_guard<std::mutex> cerrado(c.cerrojo);
    const auto it = c.cuentas.find(db);
    return it == c.cuentas.end() ? 0 : it->second;
}

void permisosCambiados(sqlite3* db) {
    {
        auto& c = cambiosPorConexion();
        const std::lock_guard<std::mutex> cerrado(c.cerrojo);
        ++c.cuentas[db];
    }
    ejecutarSql(db, QStringLiteral("INSERT INTO qx_opciones(objeto, opcion, valor) VALUES (0, "
                                   "'VERSION_PERMISOS', 1) ON CONFLICT DO UPDATE SET valor = "
                                   "valor + 1"));
}

qint64 versionPermisos(sqlite3* db, Sentencia& consulta) {
    if (!consulta) {
        consulta = Sentencia(db,
                             QStringLiteral("SELECT valor FROM qx_opciones WHERE objeto = 0 AND "
                                            "opcion = 'VERSION_PERMISOS'"),
                             Sentencia::Vida::Larga);
    }
    const qint64 version = consulta.step() ? consulta.entero(0) : 0;
    consulta.reset();
    return version;
}

void adoptarPrincipales(sqlite3* db, const QString& servidor, bool master, bool migrar) {
    if (hayPrincipales(db) &&
        valorSql(db, QStringLiteral("SELECT 1 FROM qx_principales WHERE nombre = 'dbo'")).isValid()) {
        if (!hayVistasPrincipales(db)) {
            atomico(db, [db] { crearVistasPrincipales(db); });
        }
        return;
    }
    QStringList logins;
    if (migrar && !master) {
        BasePtr m = abrirLogins(servidor);
        Sentencia s(m.get(), QStringLiteral("SELECT nombre FROM qx_logins WHERE administrador = 0"));
        while (s.step()) {
            logins << s.texto(0);
        }
    }
    atomico(db, [&] {
        prepararPrincipales(db);
        ejecutarSql(db, QStringLiteral("INSERT OR IGNORE INTO qx_principales(nombre, login, rol) "
                                       "VALUES ('dbo', NULL, 0), ('guest', NULL, 0)"));
        crearVistasPrincipales(db);
        if (master) {
            ejecutarSql(db, QStringLiteral("INSERT OR IGNORE INTO qx_permisos(objeto, permiso, "
                                           "principal, estado) VALUES ('', 'CONNECT', 'guest', "
                                           "'G')"));
        }
        for (const QString& login : logins) {
            // A login already mapped keeps its user; a name taken by another
            // principal is left alone (the login then needs a user of its own).
            if (usuarioDe(db, login).isValid() || principalExiste(db, login)) {
                continue;
            }
            Sentencia u(db, QStringLiteral("INSERT INTO qx_principales(nombre, login, rol) VALUES "
                                           "(?1, ?1, 0)"));
            u.bind(1, login);
            u.step();
            Sentencia r(db, QStringLiteral("INSERT OR IGNORE INTO qx_miembros(rol, miembro) VALUES "
                                           "('db_owner', ?1)"));
            r.bind(1, login);
            r.step();
        }
    });
}

void crearPrincipalSql(Motor& m, const Lote& l, const Nodo& n) {
    const auto& t = l.tokens;
    const bool rol = t[n.desde + 1].es("ROLE");
    int i = n.desde + 2;
    const QString nombre = nombreEn(l, n, i);
    QString login = rol ? QString() : nombre;
    if (!rol && i + 1 < n.hasta && (t[i].es("FOR") || t[i].es("FROM")) && t[i + 1].es("LOGIN")) {
        i += 2;
        login = nombreEn(l, n, i);
    }
    if (!rol && i < n.hasta && t[i].es("WITH")) {
        i = n.hasta;  // DEFAULT_SCHEMA: every object is in dbo
    }
    if (i < n.hasta && !t[i].simbolo(';')) {
        lanzarSintaxis(t[i].texto);
    }
    const QString sinPermiso =
        QStringLiteral("User does not have permission to perform this action.");
    if (rol) {
        exigirSeguridad(m, 15247, sinPermiso);
    } else {
        exigirAcceso(m, 15247, sinPermiso);
    }
    if (esRolFijo(nombre) || existePrincipal(m.db(), nombre, false) ||
        existePrincipal(m.db(), nombre, true)) {
        lanzarNativo(15023, QStringLiteral("User, group, or role '%1' already exists in the "
                                           "current database.")
                                .arg(nombre));
    }
    if (!rol && !existeLogin(m.sesion().servidor, login)) {
        lanzarNativo(15007,
                     QStringLiteral("'%1' is not a valid login or you do not have permission.")
                         .arg(login));
    }
    prepararPrincipales(m.db());
    Sentencia s(m.db(), QStringLiteral("INSERT INTO qx_principales(nombre, login, rol) VALUES "
                                       "(?1, ?2, ?3)"));
    s.bind(1, nombre);
    s.bind(2, rol ? QVariant() : QVariant(login));
    s.bind(3, rol ? 1 : 0);
    s.step();
    permisosCambiados(m.db());
}

void borrarPrincipalSql(Motor& m, const Lote& l, const Nodo& n) {
    const bool rol = l.tokens[n.desde + 1].es("ROLE");
    int i = n.desde + 2;
    const QString nombre = nombreEn(l, n, i);
    const QString clase = rol ? QStringLiteral("role") : QStringLiteral("user");
    (rol ? exigirSeguridad : exigirAcceso)(m, 15151,
                QStringLiteral("Cannot drop the %1 '%2', because it does not exist or you do not "
                               "have permission.")
                    .arg(clase, nombre));
    if (!rol && (nombre.compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0 ||
                 nombre.compare(QLatin1String("guest"), Qt::CaseInsensitive) == 0)) {
        lanzarNativo(15150, QStringLiteral("Cannot drop the user '%1'.").arg(nombre));
    }
    if (esRolFijo(nombre) || !existePrincipal(m.db(), nombre, rol)) {
        lanzarNativo(15151, QStringLiteral("Cannot drop the %1 '%2', because it does not exist "
                                           "or you do not have permission.")
                                .arg(clase, nombre));
    }
    atomico(m.db(), [&] {
        for (const char* sql : {"DELETE FROM qx_principales WHERE nombre = ?1",
                                "DELETE FROM qx_miembros WHERE rol = ?1 OR miembro = ?1",
                                "DELETE FROM qx_permisos WHERE principal = ?1"}) {
            Sentencia s(m.db(), QString::fromLatin1(sql));
            s.bind(1, nombre);
            s.step();
        }
        permisosCambiados(m.db());
    });
}

void alterarRolSql(Motor& m, const Lote& l, const Nodo& n) {
    const auto& t = l.tokens;
    int i = n.desde + 2;  // ALTER ROLE
    const QString rol = nombreEn(l, n, i);
    if (!(i + 1 < n.hasta && (t[i].es("ADD") || t[i].es("DROP")) && t[i + 1].es("MEMBER"))) {
        lanzarSintaxis(t[qMin(i, n.hasta - 1)].texto);
    }
    const bool agregar = t[i].es("ADD");
    i += 2;
    cambiarMiembro(m, rol, nombreEn(l, n, i), agregar);
}

bool correrProcedimientoRol(Motor& m, const QString& proc,
                            const std::vector<ArgumentoExec>& args) {
    const bool agregar = proc.compare(QLatin1String("sp_addrolemember"), Qt::CaseInsensitive) == 0;
    if (!agregar && proc.compare(QLatin1String("sp_droprolemember"), Qt::CaseInsensitive) != 0) {
        return false;
    }
    const auto v = parametros(proc, args, {"rolename", "membername"});
    cambiarMiembro(m, v[0].toString().trimmed(), v[1].toString().trimmed(), agregar);
    return true;
}

}  // namespace ado::embedded
