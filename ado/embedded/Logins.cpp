// CREATE LOGIN and ALTER LOGIN: the server's logins, kept in its master file,
// with the default language each session starts in.
#include "ado/embedded/Embebido.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/Motor.h"
#include "ado/embedded/Traductor.h"
#include "ado/embedded/valores/Idiomas.h"
#include "platform/RunError.h"

namespace ado::embedded {

namespace {

struct OpcionesLogin {
    std::optional<QString> clave;
    std::optional<QString> idioma;
};

// "WITH PASSWORD = '...', DEFAULT_LANGUAGE = x, CHECK_POLICY = OFF ..."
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
            if (valor.clase != Clase::Cadena) {
                lanzarSintaxis(valor.texto);
            }
            o.clave = valor.texto;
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

template <class F>
void enMaster(F&& f) {
    try {
        f();
    } catch (const platform::RunError& e) {
        lanzarNativo(50000, e.description());
    }
}

}  // namespace

void crearLoginSql(Motor& m, const Lote& l, const Nodo& n) {
    int i = n.desde + 2;
    const QString nombre = leerNombreObjeto(l.tokens, i, n.hasta);
    if (nombre.isEmpty()) {
        lanzarSintaxis(l.tokens[n.desde + 1].texto);
    }
    const OpcionesLogin o = leerOpciones(l, i, n.hasta);
    exigirAdministrador(m);
    if (!o.clave) {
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
    const QString nombre = leerNombreObjeto(l.tokens, i, n.hasta);
    if (nombre.isEmpty()) {
        lanzarSintaxis(l.tokens[n.desde + 1].texto);
    }
    const OpcionesLogin o = leerOpciones(l, i, n.hasta);
    exigirAdministrador(m);
    if (o.clave) {
        lanzarSintaxis(QStringLiteral("PASSWORD"));  // changed with `quillon` itself
    }
    enMaster([&] {
        if (o.idioma && !idiomaLogin(m.sesion().servidor, nombre, *o.idioma)) {
            lanzarNativo(15151, QStringLiteral("Cannot alter the login '%1', because it does not "
                                               "exist or you do not have permission.")
                                    .arg(nombre));
        }
    });
}

}  // namespace ado::embedded
