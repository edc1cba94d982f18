// GRANT/DENY/REVOKE; CREATE/ALTER/DROP LOGIN, USER, ROLE; CHECKPOINT,
// UPDATE STATISTICS, DBCC.
#include "ado/embedded/tsql/TsqlImpresora.h"
#include "ado/embedded/tsql/TsqlSintaxis.h"

namespace ado::embedded::tsql {

Ptr<Sentencia> Sintaxis::permisos() {
    auto s = nodo<Permisos>(actual().pos);
    s->verbo = palabraClave();
    const bool revocar = s->verbo == QLatin1String("REVOKE");
    if (revocar && es("GRANT") && ver(1).es("OPTION")) {
        avanzar();
        avanzar();
        espera("FOR");
        s->opcionDeConceder = true;
    }
    // Permission names are words, many of them reserved (SELECT, VIEW DEFINITION).
    do {
        QString permiso = palabraClave();
        while (actual().tipo == TipoFicha::Palabra && !es("ON") && !es("TO") && !es("FROM")) {
            permiso += QLatin1Char(' ') + palabraClave();
        }
        s->permisos.push_back(permiso);
    } while (aceptaSimbolo(","));
    if (esSimbolo("(")) {
        s->columnas = listaNombres();
    }
    if (acepta("ON")) {
        if (ver(1).simbolo("::")) {
            s->claseObjeto = palabraClave();
            avanzar();
        }
        s->objeto = nombreObjeto();
    }
    espera(revocar ? "FROM" : "TO");
    do {
        if (es("PUBLIC")) {
            s->principales.push_back(
                Identificador{actual().texto, Identificador::Cita::Ninguna, actual().pos});
            avanzar();
        } else {
            s->principales.push_back(identificador());
        }
    } while (aceptaSimbolo(","));
    if (!revocar && es("WITH") && ver(1).es("GRANT")) {
        avanzar();
        avanzar();
        espera("OPTION");
        s->conOpcionDeConceder = true;
    }
    s->cascada = acepta("CASCADE");
    if (acepta("AS")) {
        s->como = identificador();
    }
    return s;
}

Ptr<Sentencia> Sintaxis::principal(const QString& verbo) {
    auto s = nodo<Principal>(ver(-1).pos);
    s->verbo = verbo;
    s->tipo = palabraClave();
    s->nombre = identificador();
    if (verbo == QLatin1String("DROP")) {
        return s;
    }
    auto conNombre = [&](QString palabras) {
        Impresora o;
        o << identificador();
        return palabras + QLatin1Char(' ') + o.texto();
    };
    if (es("FOR") || es("FROM")) {
        QString c = palabraClave();
        if (acepta("WINDOWS")) {
            s->clausula = c + QStringLiteral(" WINDOWS");
        } else {
            espera("LOGIN");
            s->clausula = conNombre(c + QStringLiteral(" LOGIN"));
        }
    } else if (es("WITHOUT")) {
        avanzar();
        espera("LOGIN");
        s->clausula = QStringLiteral("WITHOUT LOGIN");
    } else if ((es("ADD") || es("DROP")) && ver(1).es("MEMBER")) {
        QString c = palabraClave();
        avanzar();
        s->clausula = conNombre(c + QStringLiteral(" MEMBER"));
    } else if (es("ENABLE") || es("DISABLE")) {
        s->clausula = palabraClave();
    } else if (acepta("AUTHORIZATION")) {
        s->clausula = conNombre(QStringLiteral("AUTHORIZATION"));
    }
    if (acepta("WITH")) {
        do {
            QString opcion = palabraClave();
            esperaSimbolo("=");
            const Ficha& v = actual();
            Ptr<Expresion> valor;
            if (v.es("ON") || v.es("OFF") || esNombreLibre(v)) {
                auto c = nodo<Columna>(v.pos);
                c->nombre.pos = v.pos;
                c->nombre.partes.push_back(
                    v.es("ON") || v.es("OFF")
                        ? Identificador{v.texto.toUpper(), Identificador::Cita::Ninguna, v.pos}
                        : identificador());
                if (v.es("ON") || v.es("OFF")) {
                    avanzar();
                }
                valor = std::move(c);
            } else {
                valor = unaria();
            }
            if (es("HASHED") || es("MUST_CHANGE")) {
                lanzarNoAdmitido(actual().texto.toUpper(), actual().pos);
            }
            s->opciones.emplace_back(std::move(opcion), std::move(valor));
        } while (aceptaSimbolo(","));
    }
    return s;
}

Ptr<Sentencia> Sintaxis::mantenimiento() {
    auto s = nodo<Mantenimiento>(actual().pos);
    using T = Mantenimiento::Tipo;
    if (acepta("CHECKPOINT")) {
        s->tipo = T::Checkpoint;
        if (actual().tipo == TipoFicha::Entero) {
            s->argumentos.push_back(primaria());
        }
        return s;
    }
    if (acepta("UPDATE")) {
        espera("STATISTICS");
        s->tipo = T::Estadisticas;
        s->tabla = nombreObjeto();
        if (esSimbolo("(")) {
            s->parentesis = true;
            s->estadisticas = listaNombres();
        } else if (esNombreLibre(actual())) {
            s->estadisticas.push_back(identificador());
        }
    } else {
        espera("DBCC");
        s->tipo = T::Dbcc;
        s->comando = identificador();
        if (aceptaSimbolo("(")) {
            s->parentesis = true;
            if (!esSimbolo(")")) {
                s->argumentos = listaExpresiones();
            }
            esperaSimbolo(")");
        }
    }
    if (acepta("WITH")) {
        do {
            s->opciones.push_back(textoOpcion());
        } while (aceptaSimbolo(","));
    }
    return s;
}

}  // namespace ado::embedded::tsql
