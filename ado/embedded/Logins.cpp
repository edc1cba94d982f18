// CREATE, ALTER and DROP LOGIN and ALTER SERVER ROLE: the server's logins, kept
// in its master file, with the default language each session starts in. Only
// sysadmin manages logins; any login may change its own password by giving
// the old one, and its own default language.
#include "ado/embedded/Embebido.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/Logins.h"
#include "ado/embedded/Motor.h"
#include "ado/embedded/Servidor.h"
#include "ado/embedded/Traductor.h"
#include "ado/embedded/valores/Idiomas.h"
#include "platform/RunError.h"

namespace ado::embedded {

namespace {

struct OpcionesLogin {
    std::optional<QString> clave;
    std::optional<QString> claveAnterior;
    std::optional<QString> idioma;
};

QString cadena(const Token& valor) {
    if (valor.clase != Clase::Cadena) {
        lanzarSintaxis(valor.texto);
    }
    return valor.texto;
}

// "WITH PASSWORD = '...' [OLD_PASSWORD = '...'], DEFAULT_LANGUAGE = x, CHECK_POLICY = OFF ..."
OpcionesLogin leerOpciones(const Lote& l, int i, int hasta) {
    const auto& t = l.tokens;
    OpcionesLogin o;
    if (!(i < hasta && t[i].es("WITH"))) {
        lanzarSintaxis(i < hasta ? t[i].texto : t[hasta - 1].texto);
    }
    ++i;
    while (i < hasta) {
        if (i + 2 >= hasta || !t[i + 1].simbolo('=')) {
            lanzarSintaxis(t[i].texto);
        }
        const Token& valor = t[i + 2];
        if (t[i].es("PASSWORD")) {
            o.clave = cadena(valor);
            // OLD_PASSWORD follows the new password without a comma.
            if (i + 3 < hasta && t[i + 3].es("OLD_PASSWORD")) {
                if (i + 5 >= hasta || !t[i + 4].simbolo('=')) {
                    lanzarSintaxis(t[i + 3].texto);
                }
                o.claveAnterior = cadena(t[i + 5]);
                i += 3;
            }
        } else if (t[i].es("DEFAULT_LANGUAGE")) {
            const valores::Idioma* idioma = valores::buscarIdioma(valor.texto);
            if (!idioma) {
                lanzarNativo(15018, QStringLiteral("'%1' is not a valid official language name "
                                                   "(the embedded engine knows us_english and "
                                                   "Español).")
                                        .arg(valor.texto));
            }
            o.idioma = idioma->nombre;
        } else if (!(t[i].es("DEFAULT_DATABASE") || t[i].es("CHECK_POLICY") ||
                     t[i].es("CHECK_EXPIRATION"))) {
            lanzarSintaxis(t[i].texto);
        }
        i += 3;
        if (i < hasta && t[i].simbolo(',')) {
            ++i;
        } else if (i < hasta) {
            lanzarSintaxis(t[i].texto);
        }
    }
    return o;
}

void exigirAdministrador(Motor& m) {
    if (!m.sesion().administrador) {
        lanzarNativo(15247,
                     QStringLiteral("User does not have permission to perform this action."));
    }
}

[[noreturn]] void sinLoginOPermiso(const QString& accion, const QString& nombre) {
    lanzarNativo(15151, QStringLiteral("Cannot %1 the login '%2', because it does not exist or "
                                       "you do not have permission.")
                            .arg(accion, nombre));
}

template <class F>
void enMaster(F&& f) {
    try {
        f();
    } catch (const platform::RunError& e) {
        lanzarNativo(50000, e.description());
    }
}

QString nombreLogin(const Lote& l, const Nodo& n, int& i) {
    const QString nombre = leerNombreObjeto(l.tokens, i, n.hasta);
    if (nombre.isEmpty()) {
        lanzarSintaxis(l.tokens[qMin(i, n.hasta - 1)].texto);
    }
    return nombre;
}

bool esPropio(Motor& m, const QString& login) {
    return login.compare(m.sesion().usuario, Qt::CaseInsensitive) == 0;
}

// ALTER LOGIN x ENABLE | DISABLE
bool alterarEstado(Motor& m, const Lote& l, const Nodo& n, int i, const QString& nombre) {
    const auto& t = l.tokens;
    if (!(i < n.hasta && (t[i].es("ENABLE") || t[i].es("DISABLE")))) {
        return false;
    }
    if (i + 1 < n.hasta && !t[i + 1].simbolo(';')) {
        lanzarSintaxis(t[i + 1].texto);
    }
    if (!m.sesion().administrador) {
        sinLoginOPermiso(QStringLiteral("alter"), nombre);
    }
    const bool deshabilitar = t[i].es("DISABLE");
    enMaster([&] {
        if (!cambiarLogin(m.sesion().servidor, nombre, QStringLiteral("deshabilitado"),
                          deshabilitar ? 1 : 0)) {
            sinLoginOPermiso(QStringLiteral("alter"), nombre);
        }
    });
    return true;
}

}  // namespace

void crearLoginSql(Motor& m, const Lote& l, const Nodo& n) {
    int i = n.desde + 2;
    const QString nombre = nombreLogin(l, n, i);
    const OpcionesLogin o = leerOpciones(l, i, n.hasta);
    exigirAdministrador(m);
    if (!o.clave || o.claveAnterior) {
        lanzarSintaxis(nombre);  // the engine keeps SQL logins only: a password is required
    }
    enMaster([&] {
        if (existeLogin(m.sesion().servidor, nombre)) {
            lanzarNativo(15025,
                         QStringLiteral("The server principal '%1' already exists.").arg(nombre));
        }
        crearLogin(m.sesion().servidor, nombre, *o.clave, false,
                   o.idioma.value_or(QStringLiteral("us_english")));
    });
}

void alterarLoginSql(Motor& m, const Lote& l, const Nodo& n) {
    int i = n.desde + 2;
    const QString nombre = nombreLogin(l, n, i);
    if (alterarEstado(m, l, n, i, nombre)) {
        return;
    }
    const OpcionesLogin o = leerOpciones(l, i, n.hasta);
    // A login that does not manage logins may change its own password, giving
    // the one it has, and its own default language.
    const bool administrador = m.sesion().administrador;
    if (!administrador && (!esPropio(m, nombre) || (o.clave && !o.claveAnterior))) {
        sinLoginOPermiso(QStringLiteral("alter"), nombre);
    }
    enMaster([&] {
        const QString servidor = m.sesion().servidor;
        if (!existeLogin(servidor, nombre)) {
            sinLoginOPermiso(QStringLiteral("alter"), nombre);
        }
        if (o.claveAnterior && !claveDeLogin(servidor, nombre, *o.claveAnterior)) {
            lanzarNativo(15151, QStringLiteral("Cannot alter the login '%1', because it does not "
                                               "exist or you do not have permission.")
                                    .arg(nombre));
        }
        if (o.clave) {
            cambiarLogin(servidor, nombre, QStringLiteral("hash"), hashDeClave(*o.clave));
        }
        if (o.idioma) {
            cambiarLogin(servidor, nombre, QStringLiteral("idioma"), *o.idioma);
        }
    });
}

void borrarLoginSql(Motor& m, const Lote& l, const Nodo& n) {
    int i = n.desde + 2;
    const QString nombre = nombreLogin(l, n, i);
    if (i < n.hasta && !l.tokens[i].simbolo(';')) {
        lanzarSintaxis(l.tokens[i].texto);
    }
    if (!m.sesion().administrador) {
        sinLoginOPermiso(QStringLiteral("drop"), nombre);
    }
    if (esPropio(m, nombre)) {
        lanzarNativo(15434, QStringLiteral("Could not drop login '%1' as the user is currently "
                                           "logged in.")
                                .arg(nombre));
    }
    enMaster([&] {
        if (!quitarLogin(m.sesion().servidor, nombre)) {
            sinLoginOPermiso(QStringLiteral("drop"), nombre);
        }
    });
}

void alterarRolServidorSql(Motor& m, const Lote& l, const Nodo& n) {
    const auto& t = l.tokens;
    int i = n.desde + 3;  // ALTER SERVER ROLE
    const QString rol = nombreLogin(l, n, i);
    if (!(i + 1 < n.hasta && (t[i].es("ADD") || t[i].es("DROP")) &&
          t[i + 1].es("MEMBER"))) {
        lanzarSintaxis(t[qMin(i, n.hasta - 1)].texto);
    }
    const bool agregar = t[i].es("ADD");
    i += 2;
    const QString miembro = nombreLogin(l, n, i);
    if (!m.sesion().administrador) {
        lanzarNativo(15151, QStringLiteral("Cannot alter the server role '%1', because it does "
                                           "not exist or you do not have permission.")
                                .arg(rol));
    }
    rolServidor(m, rol, miembro, agregar);
}

void rolServidor(Motor& m, const QString& rol, const QString& miembro, bool agregar) {
    if (rol.compare(QLatin1String("sysadmin"), Qt::CaseInsensitive) != 0) {
        lanzarNoSoportado(QStringLiteral("server role '%1'").arg(rol));
    }
    enMaster([&] {
        if (!cambiarLogin(m.sesion().servidor, miembro, QStringLiteral("administrador"),
                          agregar ? 1 : 0)) {
            lanzarNativo(15151, QStringLiteral("Cannot add the principal '%1', because it does "
                                               "not exist or you do not have permission.")
                                    .arg(miembro));
        }
    });
}

}  // namespace ado::embedded
