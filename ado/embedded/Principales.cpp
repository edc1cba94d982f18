#include "ado/embedded/Principales.h"

#include "ado/embedded/Catalogo.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/Procedimientos.h"
#include "ado/embedded/Embebido.h"
#include "ado/embedded/Servidor.h"
#include "ado/embedded/Traductor.h"

namespace ado::embedded {

namespace {

const char* const kFijos[] = {"db_owner", "db_datareader", "db_datawriter", "db_ddladmin",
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

// Whether the session may manage the database's principals and permissions.
void exigirDueno(Motor& m, long nativo, const QString& texto) {
    if (politicaDe(m.db(), m.sesion())) {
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
    exigirDueno(m, 15151,
                QStringLiteral("Cannot alter the role '%1', because it does not exist or you do "
                               "not have permission.")
                    .arg(rol));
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
}

}  // namespace

bool principalExiste(sqlite3* db, const QString& nombre) {
    return existePrincipal(db, nombre, false) || existePrincipal(db, nombre, true);
}

bool Politica::permite(const QString& objeto, const char* permiso) const {
    const auto it = objetos.constFind(clave(objeto, QString::fromLatin1(permiso)));
    if (it != objetos.constEnd()) {
        return *it;
    }
    return qstrcmp(permiso, "SELECT") == 0 ? lector : escritor;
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

std::optional<Politica> politicaDe(sqlite3* db, const Sesion& sesion) {
    if (sesion.administrador || !hayPrincipales(db)) {
        return std::nullopt;
    }
    const QVariant usuario = usuarioDe(db, sesion.usuario);
    Politica p;
    p.base = sesion.base;
    p.principales = {QStringLiteral("public")};
    if (usuario.isValid()) {
        p.principales.insert(usuario.toString().toCaseFolded());
    } else if (guestEntra(db)) {
        p.principales.insert(QStringLiteral("guest"));
    }
    // Roles of roles: members are followed until nothing new is found.
    for (qsizetype antes = 0; antes != p.principales.size();) {
        antes = p.principales.size();
        Sentencia s(db, QStringLiteral("SELECT rol, miembro FROM qx_miembros"));
        while (s.step()) {
            if (p.principales.contains(s.texto(1).toCaseFolded())) {
                p.principales.insert(s.texto(0).toCaseFolded());
            }
        }
    }
    if (p.principales.contains(QStringLiteral("db_owner"))) {
        return std::nullopt;
    }
    p.lector = p.principales.contains(QStringLiteral("db_datareader"));
    p.escritor = p.principales.contains(QStringLiteral("db_datawriter"));
    p.ddl = p.principales.contains(QStringLiteral("db_ddladmin"));
    Sentencia s(db, QStringLiteral("SELECT objeto, permiso, principal, estado FROM qx_permisos"));
    while (s.step()) {
        if (!p.principales.contains(s.texto(2).toCaseFolded())) {
            continue;
        }
        const QString k = clave(s.texto(0), s.texto(1));
        const bool concedido = s.texto(3) == QLatin1String("G");
        p.objetos[k] = p.objetos.value(k, true) && concedido;  // DENY wins
    }
    return p;
}

void adoptarPrincipales(sqlite3* db, const QString& servidor, bool master, bool migrar) {
    if (hayPrincipales(db) &&
        valorSql(db, QStringLiteral("SELECT 1 FROM qx_principales WHERE nombre = 'dbo'")).isValid()) {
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
    exigirDueno(m, 15247, QStringLiteral("User does not have permission to perform this action."));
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
}

void borrarPrincipalSql(Motor& m, const Lote& l, const Nodo& n) {
    const bool rol = l.tokens[n.desde + 1].es("ROLE");
    int i = n.desde + 2;
    const QString nombre = nombreEn(l, n, i);
    const QString clase = rol ? QStringLiteral("role") : QStringLiteral("user");
    exigirDueno(m, 15151,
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
