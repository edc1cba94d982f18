// CREATE / ALTER / CREATE OR ALTER / DROP TRIGGER, DISABLE / ENABLE TRIGGER
// and sp_settriggerorder, with SQL Server's errors.
#include "ado/embedded/Catalogo.h"
#include "ado/embedded/Ddl.h"
#include "ado/embedded/Disparadores.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/Traductor.h"

namespace ado::embedded {

namespace {

void quitarOpciones(sqlite3* db, qint64 objeto) {
    Sentencia s(db, QStringLiteral("DELETE FROM qx_opciones WHERE objeto = ?1"));
    s.bind(1, objeto);
    s.step();
}

bool esRegla(sqlite3* db, qint64 id) {
    return !valorSql(db,
                     QStringLiteral("SELECT 1 FROM qx_opciones WHERE objeto = ?1 AND opcion = "
                                    "'EVENTOS'"),
                     id)
                .isValid();
}

void quitarReglaSqlite(sqlite3* db, const QString& nombre) {
    ejecutarSql(db, QStringLiteral("DROP TRIGGER IF EXISTS ") + citar(nombre));
    ejecutarSql(db, QStringLiteral("DROP TRIGGER IF EXISTS ") + citar(nombre + ddl::kSufijoUpdate));
}

[[noreturn]] void objetoInvalido(const QString& nombre) {
    lanzarNativo(8197,
                 QStringLiteral("The object '%1' does not exist or is invalid for this operation.")
                     .arg(nombre));
}

// The table or view a trigger is made on, and SQL Server's checks of it: an
// AFTER trigger needs a table; one INSTEAD OF trigger per event and object.
Objeto objetoDelDisparador(sqlite3* db, const CabeceraDisparador& c, qint64 propio) {
    const auto o = buscarObjeto(db, c.objeto);
    if (!o || (o->xtype != QLatin1String("U") && o->xtype != QLatin1String("V")) ||
        (o->xtype == QLatin1String("V") && !c.enLugarDe)) {
        objetoInvalido(c.objeto);
    }
    if (c.enLugarDe) {
        for (const QChar letra : c.eventos) {
            for (const DisparadorActivo& d : disparadoresDe(db, o->id, letra.toLatin1())) {
                if (d.enLugarDe && d.id != propio) {
                    const QString evento = letra == QLatin1Char('I')   ? QStringLiteral("INSERT")
                                           : letra == QLatin1Char('U') ? QStringLiteral("UPDATE")
                                                                       : QStringLiteral("DELETE");
                    lanzarNativo(2111, QStringLiteral("Cannot CREATE trigger '%1' on %2 '%3' "
                                                      "because an INSTEAD OF %4 trigger already "
                                                      "exists on this object.")
                                           .arg(c.nombre,
                                                o->xtype == QLatin1String("V")
                                                    ? QStringLiteral("view")
                                                    : QStringLiteral("table"),
                                                o->nombre, evento));
                }
            }
        }
    }
    return *o;
}

// What the engine keeps to run a statement-level trigger.
void guardarEventos(sqlite3* db, qint64 id, const CabeceraDisparador& c) {
    guardarOpcion(db, id, QStringLiteral("EVENTOS"), c.eventos);
    if (c.enLugarDe) {
        guardarOpcion(db, id, QStringLiteral("INSTEAD_OF"), 1);
    }
}

// Turns one trigger on or off. A validation rule's SQLite triggers go while it
// is off and are made again from its text when it is turned on.
void habilitarUno(Motor& m, const Objeto& d, bool habilitar) {
    const bool apagado =
        valorSql(m.db(),
                 QStringLiteral("SELECT 1 FROM qx_opciones WHERE objeto = ?1 AND opcion = "
                                "'DESHABILITADO'"),
                 d.id)
            .isValid();
    if (apagado != habilitar) {
        return;
    }
    if (esRegla(m.db(), d.id)) {
        if (habilitar) {
            Lote l;
            l.fuente = valorSql(m.db(), QStringLiteral("SELECT texto FROM qx_objetos WHERE id = ?1"),
                                d.id)
                           .toString();
            l.tokens = tokenizar(l.fuente);
            Nodo n;
            n.tipo = Tipo::Create;
            n.hasta = static_cast<int>(l.tokens.size());
            crearReglaValidacion(m, l, n, false);
        } else {
            quitarReglaSqlite(m.db(), d.nombre);
        }
    }
    if (habilitar) {
        quitarOpcion(m.db(), d.id, QStringLiteral("DESHABILITADO"));
    } else {
        guardarOpcion(m.db(), d.id, QStringLiteral("DESHABILITADO"), 1);
    }
}

[[noreturn]] void noEncontrado(const QString& nombre) {
    lanzarNativo(1088, QStringLiteral("Cannot find the object \"%1\" because it does not exist or "
                                      "you do not have permissions.")
                           .arg(nombre));
}

}  // namespace

void crearDisparador(Motor& m, const Lote& l, const Nodo& n) {
    if (crearReglaValidacion(m, l, n, true)) {
        return;
    }
    const CabeceraDisparador c = leerCabecera(l.tokens, n.desde, n.hasta);
    const Objeto o = objetoDelDisparador(m.db(), c, 0);
    if (buscarCualquiera(m.db(), c.nombre) || ddl::nombreEnSqlite(m.db(), c.nombre)) {
        ddl::yaExiste(c.nombre);
    }
    cuerpoDisparador(l.fuente, o.id);  // its statements compile now, as SQL Server's do
    atomico(m.db(), [&] {
        const qint64 id = registrarObjeto(m.db(), c.nombre, QStringLiteral("TR"), o.id, l.fuente);
        guardarEventos(m.db(), id, c);
    });
    m.esquemaCambiado();
}

void alterarDisparador(Motor& m, const Lote& l, const Nodo& n) {
    const CabeceraDisparador c = leerCabecera(l.tokens, n.desde, n.hasta);
    const auto viejo = buscarCualquiera(m.db(), c.nombre);
    if (viejo && viejo->xtype != QLatin1String("TR")) {
        ddl::yaExiste(c.nombre);
    }
    if (!viejo) {
        if (l.tokens[n.desde].es("ALTER")) {
            lanzarNativo(208, QStringLiteral("Invalid object name '%1'.").arg(c.nombre));
        }
        return crearDisparador(m, l, n);
    }
    // ALTER keeps the trigger's id; it is on again, without a first or last place.
    atomico(m.db(), [&] {
        quitarReglaSqlite(m.db(), viejo->nombre);
        quitarOpciones(m.db(), viejo->id);
        const auto o = buscarObjeto(m.db(), c.objeto);
        Sentencia s(m.db(), QStringLiteral("UPDATE qx_objetos SET texto = ?2, parent_obj = "
                                           "coalesce(?3, parent_obj) WHERE id = ?1"));
        s.bind(1, viejo->id);
        s.bind(2, l.fuente);
        s.bind(3, o ? QVariant(o->id) : QVariant());
        s.step();
        if (crearReglaValidacion(m, l, n, false)) {
            return;
        }
        const Objeto objeto = objetoDelDisparador(m.db(), c, viejo->id);
        cuerpoDisparador(l.fuente, objeto.id);
        guardarEventos(m.db(), viejo->id, c);
    });
    m.esquemaCambiado();
}

void borrarDisparador(Motor& m, const QString& nombre) {
    const auto o = buscarCualquiera(m.db(), nombre);
    if (!o || o->xtype != QLatin1String("TR")) {
        lanzarNativo(
            3701,
            QStringLiteral("Cannot drop the trigger '%1', because it does not exist or you do not "
                           "have permission.")
                .arg(nombre));
    }
    atomico(m.db(), [&] {
        quitarReglaSqlite(m.db(), o->nombre);
        quitarOpciones(m.db(), o->id);
        borrarObjeto(m.db(), o->id);
    });
    m.esquemaCambiado();
}

// DISABLE | ENABLE TRIGGER {name [, ...] | ALL} ON object, and ALTER TABLE T
// {DISABLE | ENABLE} TRIGGER {ALL | name [, ...]}.
void habilitarDisparadores(Motor& m, const Lote& l, const Nodo& n) {
    const auto& t = l.tokens;
    int i = n.desde;
    QString tabla;
    if (t[i].es("ALTER")) {
        i += 2;
        tabla = leerNombreObjeto(t, i, n.hasta);
    }
    if (i + 1 >= n.hasta || !(t[i].es("ENABLE") || t[i].es("DISABLE")) || !t[i + 1].es("TRIGGER")) {
        lanzarSintaxis(t[qMin(i, n.hasta - 1)].texto);
    }
    const bool habilitar = t[i].es("ENABLE");
    i += 2;
    QStringList nombres;
    bool todos = false;
    while (i < n.hasta && !t[i].es("ON")) {
        if (t[i].es("ALL")) {
            todos = true;
            ++i;
        } else {
            const QString nombre = leerNombreObjeto(t, i, n.hasta);
            if (nombre.isEmpty()) {
                lanzarSintaxis(t[i].texto);
            }
            nombres << nombre;
        }
        if (i < n.hasta && t[i].simbolo(',')) {
            ++i;
        }
    }
    if (i < n.hasta) {
        ++i;
        if (i < n.hasta && (t[i].es("DATABASE") || t[i].es("ALL"))) {
            lanzarNoSoportado(QStringLiteral("DISABLE TRIGGER ... ON ") + t[i].texto.toUpper());
        }
        tabla = leerNombreObjeto(t, i, n.hasta);
    }
    if (tabla.isEmpty() || (nombres.isEmpty() && !todos)) {
        lanzarSintaxis(t[n.hasta - 1].texto);
    }
    const auto o = buscarObjeto(m.db(), tabla);
    if (!o) {
        noEncontrado(tabla);
    }
    std::vector<Objeto> disparadores;
    {
        Sentencia s(m.db(), QStringLiteral("SELECT id, name FROM qx_objetos WHERE parent_obj = ?1 "
                                           "AND xtype = 'TR' ORDER BY id"));
        s.bind(1, o->id);
        while (s.step()) {
            const QString nombre = s.texto(1);
            if (todos || nombres.contains(nombre, Qt::CaseInsensitive)) {
                disparadores.push_back(Objeto{s.entero(0), nombre, QStringLiteral("TR"), o->id});
            }
        }
    }
    for (const QString& nombre : nombres) {
        if (std::none_of(disparadores.begin(), disparadores.end(), [&](const Objeto& d) {
                return d.nombre.compare(nombre, Qt::CaseInsensitive) == 0;
            })) {
            noEncontrado(nombre);
        }
    }
    atomico(m.db(), [&] {
        for (const Objeto& d : disparadores) {
            habilitarUno(m, d, habilitar);
        }
    });
    m.esquemaCambiado();
}

bool correrProcedimientoDisparador(Motor& m, const QString& proc,
                                   const std::vector<ArgumentoExec>& args) {
    if (proc.compare(QLatin1String("sp_settriggerorder"), Qt::CaseInsensitive) != 0) {
        return false;
    }
    const auto v = parametros(proc, args, {"triggername", "order", "stmttype", "namespace"});
    const QString nombre = v[0].toString().trimmed();
    const QString orden = v[1].toString().trimmed();
    const QString evento = v[2].toString().trimmed().toUpper();
    const auto d = buscarCualquiera(m.db(), nombre);
    if (!d || d->xtype != QLatin1String("TR")) {
        lanzarNativo(15009, QStringLiteral("The object '%1' does not exist in database '%2' or is "
                                           "invalid for this operation.")
                                .arg(nombre, m.sesion().base));
    }
    const bool valido = QStringList{QStringLiteral("First"), QStringLiteral("Last"),
                                    QStringLiteral("None")}
                            .contains(orden, Qt::CaseInsensitive) &&
                        (evento == QLatin1String("INSERT") || evento == QLatin1String("UPDATE") ||
                         evento == QLatin1String("DELETE"));
    if (!valido) {
        lanzarNativo(15600, QStringLiteral("An invalid parameter or option was specified for "
                                           "procedure 'sp_settriggerorder'."));
    }
    const QString opcion = QStringLiteral("ORDEN_") + evento.left(1);
    atomico(m.db(), [&] {
        if (orden.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0) {
            quitarOpcion(m.db(), d->id, opcion);
            return;
        }
        const QString valor = orden.left(1).toUpper() + orden.mid(1).toLower();
        // One First and one Last per table and statement: the place moves.
        Sentencia s(m.db(), QStringLiteral("DELETE FROM qx_opciones WHERE opcion = ?1 AND valor = "
                                           "?2 AND objeto IN (SELECT id FROM qx_objetos WHERE "
                                           "parent_obj = ?3 AND xtype = 'TR')"));
        s.bind(1, opcion);
        s.bind(2, valor);
        s.bind(3, d->padre);
        s.step();
        guardarOpcion(m.db(), d->id, opcion, valor);
    });
    m.esquemaCambiado();
    return true;
}

}  // namespace ado::embedded
