// CREATE/ALTER/DROP dispatch; views, procedures, functions, triggers, types, schemas.
#include "ado/embedded/tsql/TsqlSintaxis.h"

namespace ado::embedded::tsql {

namespace {

// These are the statement kinds whose source text is kept in inicioTexto and finTexto. They are
// also the only kinds allowed after CREATE OR ALTER.
bool esModulo(const Ficha& f) {
    return f.es("VIEW") || f.es("PROC") || f.es("PROCEDURE") || f.es("FUNCTION") ||
           f.es("TRIGGER");
}

// These words name principals and are handed to principal together with the verb.
bool esPrincipal(const Ficha& f) { return f.es("LOGIN") || f.es("USER") || f.es("ROLE"); }

}  // namespace

Ptr<Sentencia> Sintaxis::create() {
    // The index of the CREATE token is saved so that a module's text span starts at CREATE, not at
    // the kind word.
    const size_t inicio = i_;
    const Posicion pos = actual().pos;
    espera("CREATE");
    CreateModulo::Verbo verbo = CreateModulo::Verbo::Create;
    // OR ALTER is accepted only for modules, so `CREATE OR ALTER TABLE` is rejected.
    if (es("OR") && ver(1).es("ALTER")) {
        avanzar();
        avanzar();
        verbo = CreateModulo::Verbo::CreateOrAlter;
        if (!esModulo(actual())) {
            error();
        }
    }
    Ptr<Sentencia> s;
    if (es("TABLE")) {
        s = createTable();
    } else if (es("UNIQUE") || es("CLUSTERED") || es("NONCLUSTERED") || es("INDEX")) {
        s = createIndex(false);
    } else if (es("STATISTICS")) {
        s = createIndex(true);
    } else if (esModulo(actual())) {
        auto m = modulo(verbo);
        // modulo always builds a CreateModulo, which is what makes this cast valid.
        auto* cm = static_cast<CreateModulo*>(m.get());
        // The span runs from the start of CREATE to the end of the last consumed token. For
        // `CREATE VIEW v AS SELECT 1`, it covers everything from CREATE through the 1.
        cm->inicioTexto = f_[inicio].inicio;
        cm->finTexto = i_ > 0 ? f_[i_ - 1].fin : cm->inicioTexto;
        s = std::move(m);
    } else if (acepta("TYPE")) {
        // Only alias types such as `CREATE TYPE t FROM int NOT NULL` are accepted. The `AS TABLE`
        // form is rejected.
        auto t = nodo<CreateType>(pos);
        t->nombre = nombreObjeto();
        if (es("AS")) {
            lanzarNoAdmitido(QStringLiteral("CREATE TYPE AS TABLE"), actual().pos);
        }
        espera("FROM");
        t->base = tipoDato();
        // nulos stays empty when neither NULL nor NOT NULL follows.
        if (acepta("NULL")) {
            t->nulos = QStringLiteral("NULL");
        } else if (es("NOT") && ver(1).es("NULL")) {
            avanzar();
            avanzar();
            t->nulos = QStringLiteral("NOT NULL");
        }
        s = std::move(t);
    } else if (acepta("SCHEMA")) {
        auto c = nodo<CreateSchema>(pos);
        c->nombre = identificador();
        if (acepta("AUTHORIZATION")) {
            c->propietario = identificador();
        }
        s = std::move(c);
    } else if (esPrincipal(actual())) {
        // principal's node is returned directly, so the pos assignment below does not apply to it.
        return principal(QStringLiteral("CREATE"));
    } else {
        error();
    }
    // Every other branch gets the CREATE token's position, which replaces whatever position the
    // helper set.
    s->pos = pos;
    return s;
}

Ptr<Sentencia> Sintaxis::alter() {
    const size_t inicio = i_;
    const Posicion pos = actual().pos;
    espera("ALTER");
    if (es("TABLE")) {
        auto s = alterTable();
        s->pos = pos;
        return s;
    }
    if (esModulo(actual())) {
        auto m = modulo(CreateModulo::Verbo::Alter);
        auto* cm = static_cast<CreateModulo*>(m.get());
        cm->pos = pos;
        cm->inicioTexto = f_[inicio].inicio;
        // espera has already consumed ALTER, so i_ is at least one and i_ - 1 indexes the last
        // consumed token.
        cm->finTexto = f_[i_ - 1].fin;
        return m;
    }
    if (esPrincipal(actual())) {
        return principal(QStringLiteral("ALTER"));
    }
    // These ALTER forms are rejected with a named message. Any other word gets the generic error
    // below.
    if (es("DATABASE") || es("INDEX") || es("SCHEMA") || es("AUTHORIZATION")) {
        lanzarNoAdmitido(QStringLiteral("ALTER ") + actual().texto.toUpper(), actual().pos);
    }
    error();
}

Ptr<Sentencia> Sintaxis::drop() {
    const Posicion pos = actual().pos;
    espera("DROP");
    if (esPrincipal(actual())) {
        return principal(QStringLiteral("DROP"));
    }
    auto s = nodo<Drop>(pos);
    // The object kind must be one of these words. palabraClave consumes it and stores its text.
    static const char* const kTipos[] = {"TABLE", "VIEW", "PROC", "PROCEDURE", "FUNCTION",
                                         "TRIGGER", "INDEX", "TYPE", "SCHEMA", "SYNONYM",
                                         "DEFAULT", "RULE", "STATISTICS", "SEQUENCE"};
    for (const char* t : kTipos) {
        if (es(t)) {
            s->tipo = palabraClave();
            break;
        }
    }
    // When no word matches, tipo stays empty and the statement is rejected.
    if (s->tipo.isEmpty()) {
        error();
    }
    if (es("IF") && ver(1).es("EXISTS")) {
        avanzar();
        avanzar();
        s->siExiste = true;
    }
    // Every name gets a matching tablas entry, which is empty unless the form is `DROP INDEX i ON
    // t`. This keeps the two vectors index-aligned: `DROP INDEX a ON t1, b` gives names [a, b] and
    // tables [t1, empty].
    do {
        s->nombres.push_back(nombreObjeto());
        NombreObjeto tabla;
        if (s->tipo == QLatin1String("INDEX") && acepta("ON")) {
            tabla = nombreObjeto();
        }
        s->tablas.push_back(std::move(tabla));
    } while (aceptaSimbolo(","));
    return s;
}

Ptr<Sentencia> Sintaxis::modulo(CreateModulo::Verbo verbo) {
    auto m = nodo<CreateModulo>(actual().pos);
    m->verbo = verbo;
    m->palabra = palabraClave();
    using T = CreateModulo::Tipo;
    // Any word that is not VIEW, FUNCTION or TRIGGER falls to Procedimiento, which covers both
    // PROC and PROCEDURE. palabra keeps the spelling used.
    m->tipo = m->palabra == QLatin1String("VIEW")       ? T::Vista
              : m->palabra == QLatin1String("FUNCTION") ? T::Funcion
              : m->palabra == QLatin1String("TRIGGER")  ? T::Disparador
                                                        : T::Procedimiento;
    m->nombre = nombreObjeto();
    switch (m->tipo) {
        case T::Vista:
            vista(*m);
            break;
        case T::Procedimiento:
            // A `;` right after the name marks the `name;1` numbered form, which is rejected.
            if (esSimbolo(";")) {
                lanzarNoAdmitido(QStringLiteral("numbered procedures"), actual().pos);
            }
            parametros(*m);
            m->opciones = opcionesModulo();
            if (es("FOR") && ver(1).es("REPLICATION")) {
                lanzarNoAdmitido(QStringLiteral("FOR REPLICATION"), actual().pos);
            }
            // A procedure's body runs from AS to the end of the batch.
            espera("AS");
            cuerpoModulo(*m);
            break;
        case T::Funcion:
            funcion(*m);
            break;
        case T::Disparador:
            disparador(*m);
            break;
    }
    return m;
}

void Sintaxis::vista(CreateModulo& m) {
    if (esSimbolo("(")) {
        m.columnas = listaNombres();
    }
    m.opciones = opcionesModulo();
    espera("AS");
    m.consulta = consulta();
    // `WITH CHECK OPTION` is read only after the query. Any other WITH before AS is taken by
    // opcionesModulo.
    if (es("WITH") && ver(1).es("CHECK")) {
        avanzar();
        avanzar();
        espera("OPTION");
        m.conCheckOption = true;
    }
}

// A procedure's or a function's body: every statement to the end of the batch.
void Sintaxis::cuerpoModulo(CreateModulo& m) {
    // Stray semicolons are skipped. The body ends only at the Fin token, so a module must close
    // its batch, and an empty body is rejected.
    for (;;) {
        while (aceptaSimbolo(";")) {
        }
        if (actual().tipo == TipoFicha::Fin) {
            if (m.cuerpo.empty()) {
                error();
            }
            return;
        }
        m.cuerpo.push_back(sentencia());
    }
}

void Sintaxis::parametros(CreateModulo& m) {
    // Parentheses are optional for procedures; funcion checks this flag and requires them. `()`
    // returns at once with no parameters.
    m.parametrosEntreParentesis = aceptaSimbolo("(");
    if (m.parametrosEntreParentesis && aceptaSimbolo(")")) {
        return;
    }
    // Parameters are read only when a variable comes first. Otherwise the list stays empty, but an
    // opened parenthesis must still close.
    if (actual().tipo == TipoFicha::Variable) {
        do {
            Parametro p;
            p.nombre = variable();
            acepta("AS");
            p.tipo = tipoDato();
            p.variable = acepta("VARYING");
            if (aceptaSimbolo("=")) {
                // The default is parsed with unaria, so a signed value such as `= -1` fits.
                p.defecto = unaria();
            }
            if (es("OUTPUT") || es("OUT")) {
                // The spelling OUT or OUTPUT is stored as written.
                p.salida = palabraClave();
            }
            p.soloLectura = acepta("READONLY");
            m.parametros.push_back(std::move(p));
        } while (aceptaSimbolo(","));
    }
    if (m.parametrosEntreParentesis) {
        esperaSimbolo(")");
    }
}

std::vector<QString> Sintaxis::opcionesModulo() {
    std::vector<QString> opciones;
    if (!acepta("WITH")) {
        return opciones;
    }
    do {
        QString o = palabraClave();
        // EXEC and EXECUTE are both stored as `EXECUTE AS `, followed by a word or a string
        // literal.
        if (o == QLatin1String("EXECUTE") || o == QLatin1String("EXEC")) {
            espera("AS");
            o = QStringLiteral("EXECUTE AS ");
            if (actual().tipo == TipoFicha::Cadena) {
                // Quotes in the string's text are doubled again and the whole is wrapped in
                // quotes. For example, the text o'b is stored as `'o''b'`.
                o += QLatin1Char('\'') + QString(actual().texto).replace(QLatin1String("'"), QLatin1String("''")) + QLatin1Char('\'');
                avanzar();
            } else {
                o += palabraClave();
            }
        } else if (o == QLatin1String("RETURNS") || o == QLatin1String("CALLED")) {
            // For RETURNS NULL ON NULL INPUT or CALLED ON NULL INPUT, words are appended until
            // INPUT, and then INPUT itself is added.
            while (!es("INPUT")) {
                o += QLatin1Char(' ') + palabraClave();
            }
            o += QLatin1Char(' ') + palabraClave();
        }
        opciones.push_back(o);
    } while (aceptaSimbolo(","));
    return opciones;
}

void Sintaxis::funcion(CreateModulo& m) {
    parametros(m);
    // A function must have a parenthesised parameter list, even an empty `()`.
    if (!m.parametrosEntreParentesis) {
        error();
    }
    espera("RETURNS");
    // There are three return forms: `RETURNS @t TABLE (…)` for a multi-statement table, a bare
    // TABLE for an inline function, or a scalar type.
    if (actual().tipo == TipoFicha::Variable) {
        m.tablaRetorno = variable();
        espera("TABLE");
        elementosTabla(m.columnasRetorno, m.restriccionesRetorno);
    } else if (acepta("TABLE")) {
        m.retornaTabla = true;
    } else {
        m.retorno = tipoDato();
    }
    m.opciones = opcionesModulo();
    espera("AS");
    // Scalar and multi-statement bodies must be one statement starting with BEGIN. Only semicolons
    // may follow it before the end of the batch.
    if (!m.retornaTabla) {
        if (!es("BEGIN")) {
            error();
        }
        m.cuerpo.push_back(sentencia());
        while (aceptaSimbolo(";")) {
        }
        if (actual().tipo != TipoFicha::Fin) {
            error();
        }
        return;
    }
    // An inline function: RETURN [(] query [)].
    auto r = nodo<Return>(actual().pos);
    espera("RETURN");
    // Parentheses that open a query are consumed here. Any other RETURN form is passed straight to
    // consulta.
    if (esSimbolo("(") && (ver(1).es("SELECT") || ver(1).es("WITH"))) {
        avanzar();
        r->consulta = consulta();
        esperaSimbolo(")");
    } else {
        r->consulta = consulta();
    }
    m.cuerpo.push_back(std::move(r));
}

void Sintaxis::disparador(CreateModulo& m) {
    espera("ON");
    // Triggers on DATABASE or ALL SERVER are rejected, so only table triggers pass.
    if (es("DATABASE") || es("ALL")) {
        lanzarNoAdmitido(QStringLiteral("DDL triggers"), actual().pos);
    }
    m.tabla = nombreObjeto();
    m.opciones = opcionesModulo();
    // INSTEAD OF is stored as two words. FOR or AFTER is stored as written.
    if (es("INSTEAD")) {
        avanzar();
        espera("OF");
        m.momento = QStringLiteral("INSTEAD OF");
    } else if (es("FOR") || es("AFTER")) {
        m.momento = palabraClave();
    } else {
        error();
    }
    // There must be one or more events, each INSERT, UPDATE or DELETE, separated by commas.
    do {
        if (!(es("INSERT") || es("UPDATE") || es("DELETE"))) {
            error();
        }
        m.eventos.push_back(palabraClave());
    } while (aceptaSimbolo(","));
    // `WITH APPEND` is consumed and not stored.
    if (es("WITH") && ver(1).es("APPEND")) {
        avanzar();
        avanzar();
    }
    if (es("NOT") && ver(1).es("FOR")) {
        avanzar();
        avanzar();
        espera("REPLICATION");
        m.noReplicacion = true;
    }
    espera("AS");
    cuerpoModulo(m);
}

}  // namespace ado::embedded::tsql
