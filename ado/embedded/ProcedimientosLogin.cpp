// SQL Server's older procedures for logins: sp_addlogin, sp_droplogin,
// sp_password and sp_addsrvrolemember / sp_dropsrvrolemember, with the same
// rights as the statements (sysadmin, or a login's own password given the
// old one).
#include "ado/embedded/Embebido.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/Logins.h"
#include "ado/embedded/Procedimientos.h"
#include "ado/embedded/Servidor.h"
#include "ado/embedded/valores/Idiomas.h"
#include "platform/RunError.h"

namespace ado::embedded {

namespace {

void exigirAdministrador(Motor& m) {
    if (!m.sesion().administrador) {
        lanzarNativo(15247,
                     QStringLiteral("User does not have permission to perform this action."));
    }
}

[[noreturn]] void loginInvalido(const QString& login) {
    lanzarNativo(15007, QStringLiteral("'%1' is not a valid login or you do not have permission.")
                            .arg(login));
}

QString requerido(const QString& proc, const QVariant& v, const char* parametro) {
    if (v.isNull() || v.toString().trimmed().isEmpty()) {
        lanzarNativo(201, QStringLiteral("Procedure or function '%1' expects parameter '@%2', "
                                         "which was not supplied.")
                              .arg(proc, QString::fromLatin1(parametro)));
    }
    return v.toString().trimmed();
}

template <class F>
void enMaster(F&& f) {
    try {
        f();
    } catch (const platform::RunError& e) {
        lanzarNativo(50000, e.description());
    }
}

void spAddlogin(Motor& m, const std::vector<ArgumentoExec>& args) {
    const auto v = parametros(QStringLiteral("sp_addlogin"), args,
                              {"loginame", "passwd", "defdb", "deflanguage", "sid", "encryptopt"});
    const QString login = requerido(QStringLiteral("sp_addlogin"), v[0], "loginame");
    exigirAdministrador(m);
    QString idioma = QStringLiteral("us_english");
    if (!v[3].isNull()) {
        const valores::Idioma* i = valores::buscarIdioma(v[3].toString());
        if (!i) {
            lanzarNativo(15033, QStringLiteral("'%1' is not a valid official language name.")
                                    .arg(v[3].toString()));
        }
        idioma = i->nombre;
    }
    enMaster([&] {
        if (existeLogin(m.sesion().servidor, login)) {
            lanzarNativo(15025,
                         QStringLiteral("The server principal '%1' already exists.").arg(login));
        }
        crearLogin(m.sesion().servidor, login, v[1].toString(), false, idioma);
    });
}

void spDroplogin(Motor& m, const std::vector<ArgumentoExec>& args) {
    const auto v = parametros(QStringLiteral("sp_droplogin"), args, {"loginame"});
    const QString login = requerido(QStringLiteral("sp_droplogin"), v[0], "loginame");
    exigirAdministrador(m);
    if (login.compare(m.sesion().usuario, Qt::CaseInsensitive) == 0) {
        lanzarNativo(15434, QStringLiteral("Could not drop login '%1' as the user is currently "
                                           "logged in.")
                                .arg(login));
    }
    enMaster([&] {
        if (!quitarLogin(m.sesion().servidor, login)) {
            loginInvalido(login);
        }
    });
}

// sp_password @old, @new [, @loginame]: sysadmin sets anyone's password without
// the old one; any other login only its own, giving the old one.
void spPassword(Motor& m, const std::vector<ArgumentoExec>& args) {
    const auto v = parametros(QStringLiteral("sp_password"), args, {"old", "new", "loginame"});
    const QString login = v[2].isNull() ? m.sesion().usuario : v[2].toString().trimmed();
    const bool propio = login.compare(m.sesion().usuario, Qt::CaseInsensitive) == 0;
    if (!m.sesion().administrador && (!propio || v[0].isNull())) {
        exigirAdministrador(m);
    }
    enMaster([&] {
        const QString servidor = m.sesion().servidor;
        if (!existeLogin(servidor, login)) {
            loginInvalido(login);
        }
        if (!m.sesion().administrador && !claveDeLogin(servidor, login, v[0].toString())) {
            lanzarNativo(15211, QStringLiteral("Old (current) password incorrect for user. The "
                                               "password was not changed."));
        }
        cambiarLogin(servidor, login, QStringLiteral("hash"), hashDeClave(v[1].toString()));
    });
}

void spRolServidor(Motor& m, const QString& proc, const std::vector<ArgumentoExec>& args,
                   bool agregar) {
    const auto v = parametros(proc, args, {"loginame", "rolename"});
    const QString login = requerido(proc, v[0], "loginame");
    const QString rol = requerido(proc, v[1], "rolename");
    exigirAdministrador(m);
    if (!existeLogin(m.sesion().servidor, login)) {
        loginInvalido(login);
    }
    rolServidor(m, rol, login, agregar);
}

bool es(const QString& proc, const char* nombre) {
    return proc.compare(QLatin1String(nombre), Qt::CaseInsensitive) == 0;
}

}  // namespace

bool correrProcedimientoLogin(Motor& m, const QString& proc,
                              const std::vector<ArgumentoExec>& args) {
    QString p = proc;
    if (p.startsWith(QLatin1String("sys."), Qt::CaseInsensitive)) {
        p = p.mid(4);
    }
    if (es(p, "sp_addlogin")) {
        spAddlogin(m, args);
    } else if (es(p, "sp_droplogin")) {
        spDroplogin(m, args);
    } else if (es(p, "sp_password")) {
        spPassword(m, args);
    } else if (es(p, "sp_addsrvrolemember")) {
        spRolServidor(m, QStringLiteral("sp_addsrvrolemember"), args, true);
    } else if (es(p, "sp_dropsrvrolemember")) {
        spRolServidor(m, QStringLiteral("sp_dropsrvrolemember"), args, false);
    } else {
        return false;
    }
    return true;
}

}  // namespace ado::embedded
