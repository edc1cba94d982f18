// Variables, SET, control of flow, transactions, errors, EXEC and cursors.
#include "ado/embedded/tsql/TsqlSintaxis.h"

namespace ado::embedded::tsql {

namespace {

// Wraps a keyword as a one-part, unquoted Columna, so SET values and isolation levels are stored
// as ordinary expression nodes. The same position is copied onto the node, its name and its single
// part.
Ptr<Expresion> palabraComoValor(const QString& texto, Posicion pos) {
    auto c = nodo<Columna>(pos);
    c->nombre.pos = pos;
    c->nombre.partes.push_back(Identificador{texto, Identificador::Cita::Ninguna, pos});
    return c;
}

}  // namespace

// The form is chosen by the token after DECLARE. A non-variable starts a cursor declaration. "@v
// TABLE" or "@v AS TABLE" is a table variable, decided with up to two tokens of lookahead.
// Anything else is a comma list of scalar variables.
Ptr<Sentencia> Sintaxis::declare() {
    auto d = nodo<Declare>(actual().pos);
    espera("DECLARE");
    if (actual().tipo != TipoFicha::Variable) {
        d->cursor = identificador();
        // INSENSITIVE and SCROLL are taken before CURSOR. After CURSOR, every word up to FOR is
        // stored as a cursor option.
        while (es("INSENSITIVE") || es("SCROLL")) {
            d->opcionesCursor.push_back(palabraClave());
        }
        espera("CURSOR");
        while (!es("FOR")) {
            d->opcionesCursor.push_back(palabraClave());
        }
        espera("FOR");
        d->consultaCursor = consulta();
        // The cursor query's own parser leaves FOR READ ONLY and FOR UPDATE in place, so they are
        // read here. READ ONLY is stored as the option "READ_ONLY", and UPDATE sets paraActualizar
        // with an optional OF column list.
        if (acepta("FOR")) {
            if (acepta("READ")) {
                espera("ONLY");
                d->opcionesCursor.push_back(QStringLiteral("READ_ONLY"));
            } else {
                espera("UPDATE");
                d->paraActualizar = true;
                if (acepta("OF")) {
                    do {
                        d->columnasActualizables.push_back(identificador());
                    } while (aceptaSimbolo(","));
                }
            }
        }
        return d;
    }
    if (ver(1).es("TABLE") || (ver(1).es("AS") && ver(2).es("TABLE"))) {
        d->tablaVariable = variable();
        acepta("AS");
        espera("TABLE");
        elementosTabla(d->columnas, d->restricciones);
        return d;
    }
    do {
        Declare::Variable v;
        v.nombre = variable();
        acepta("AS");
        // AS is optional. A CURSOR variable gets neither a type nor an initial value; other
        // variables get a type and an optional "= expr".
        if (acepta("CURSOR")) {
            v.cursor = true;
        } else {
            v.tipo = tipoDato();
            if (aceptaSimbolo("=")) {
                v.valor = expresion();
            }
        }
        d->variables.push_back(std::move(v));
    } while (aceptaSimbolo(","));
    return d;
}

Ptr<Sentencia> Sintaxis::set() {
    const Posicion pos = actual().pos;
    espera("SET");
    // A variable after SET means an assignment; any other token means a session option.
    if (actual().tipo == TipoFicha::Variable) {
        auto s = nodo<SetVariable>(pos);
        s->variable = variable();
        const Ficha& op = actual();
        // Any symbol ending in '=' is accepted except the comparisons <=, >= and !=. So "=", "+=",
        // "^=" and the like pass; for example, "SET @n += 1" stores the operator "+=".
        if (op.tipo != TipoFicha::Simbolo || !op.texto.endsWith(QLatin1Char('=')) ||
            op.texto == QLatin1String("<=") || op.texto == QLatin1String(">=") ||
            op.texto == QLatin1String("!=")) {
            error();
        }
        s->operador = op.texto;
        avanzar();
        if (es("CURSOR")) {
            lanzarNoAdmitido(QStringLiteral("SET CURSOR"), actual().pos);
        }
        s->valor = expresion();
        return s;
    }
    auto s = nodo<SetOpcion>(pos);
    QString opcion = palabraClave();
    // The isolation level is one word, or two when it starts with READ or REPEATABLE (as in READ
    // COMMITTED or REPEATABLE READ). The two words are joined by a single space before being
    // wrapped as a value.
    if (opcion == QLatin1String("TRANSACTION")) {
        espera("ISOLATION");
        espera("LEVEL");
        s->opciones.push_back(QStringLiteral("TRANSACTION ISOLATION LEVEL"));
        const Posicion p = actual().pos;
        QString nivel = palabraClave();
        if (nivel == QLatin1String("READ") || nivel == QLatin1String("REPEATABLE")) {
            nivel += QLatin1Char(' ') + palabraClave();
        }
        s->valor = palabraComoValor(nivel, p);
        return s;
    }
    // STATISTICS takes the next word into the option name, for example "STATISTICS IO".
    if (opcion == QLatin1String("STATISTICS")) {
        opcion += QLatin1Char(' ') + palabraClave();
    }
    s->opciones.push_back(opcion);
    // IDENTITY_INSERT has a table name between the option and its ON/OFF value.
    if (opcion == QLatin1String("IDENTITY_INSERT")) {
        s->tabla = nombreObjeto();
    }
    // Further options share the one value, so "SET ANSI_NULLS, QUOTED_IDENTIFIER ON" gives two
    // options and a single value.
    while (aceptaSimbolo(",")) {
        s->opciones.push_back(palabraClave());
    }
    // ON and OFF are upper-cased, and a non-reserved bare word is kept as written. Anything else
    // is read by unaria(), which takes one operand with an optional sign: "SET LOCK_TIMEOUT -1"
    // reads -1, but no binary operator after it.
    const Ficha& v = actual();
    if (v.es("ON") || v.es("OFF")) {
        s->valor = palabraComoValor(v.texto.toUpper(), v.pos);
        avanzar();
    } else if (v.tipo == TipoFicha::Palabra && !esReservadaTsql(v.texto)) {
        s->valor = palabraComoValor(v.texto, v.pos);
        avanzar();
    } else {
        s->valor = unaria();
    }
    return s;
}

// An IF / ELSE IF chain is flattened into ramas, one (condition, statement) pair each, with the
// final ELSE statement in sino. For example, "IF a s1 ELSE IF b s2 ELSE s3" gives ramas (a, s1)
// and (b, s2), and sino s3.
Ptr<Sentencia> Sintaxis::si() {
    auto s = nodo<Si>(actual().pos);
    espera("IF");
    for (;;) {
        auto condicion = expresion();
        auto entonces = sentencia();
        s->ramas.emplace_back(std::move(condicion), std::move(entonces));
        // A ";" directly before ELSE is skipped, so "IF x s1; ELSE s2" still pairs the ELSE with
        // this IF.
        if (esSimbolo(";") && ver(1).es("ELSE")) {
            avanzar();
        }
        if (!acepta("ELSE")) {
            return s;
        }
        // ELSE IF continues the chain in this node rather than nesting.
        if (!acepta("IF")) {
            s->sino = sentencia();
            return s;
        }
    }
}

Ptr<Sentencia> Sintaxis::mientras() {
    auto s = nodo<Mientras>(actual().pos);
    espera("WHILE");
    s->condicion = expresion();
    s->cuerpo = sentencia();
    return s;
}

Ptr<Sentencia> Sintaxis::begin() {
    const Posicion pos = actual().pos;
    // The dispatch uses lookahead before BEGIN is consumed, because transaccion() reads the BEGIN
    // verb itself.
    if (ver(1).es("TRAN") || ver(1).es("TRANSACTION") || ver(1).es("DISTRIBUTED")) {
        return transaccion();
    }
    espera("BEGIN");
    // SQL Server refuses an empty BEGIN … END and an empty TRY block.
    if (acepta("TRY")) {
        if (es("END")) {
            error();
        }
        auto s = nodo<TryCatch>(pos);
        s->intento = sentenciasHasta("END", "TRY");
        // BEGIN CATCH must come directly after END TRY. Only the TRY body is checked for emptiness
        // here.
        espera("BEGIN");
        espera("CATCH");
        s->captura = sentenciasHasta("END", "CATCH");
        return s;
    }
    auto s = nodo<Bloque>(pos);
    if (es("END")) {
        error();
    }
    s->sentencias = sentenciasHasta("END", nullptr);
    return s;
}

Ptr<Sentencia> Sintaxis::transaccion() {
    auto s = nodo<Transaccion>(actual().pos);
    // Any verb other than BEGIN, COMMIT or SAVE is mapped to Rollback.
    const QString verbo = palabraClave();
    using T = Transaccion::Tipo;
    s->tipo = verbo == QLatin1String("BEGIN")    ? T::Begin
              : verbo == QLatin1String("COMMIT") ? T::Commit
              : verbo == QLatin1String("SAVE")   ? T::Save
                                                 : T::Rollback;
    if (s->tipo == T::Begin && es("DISTRIBUTED")) {
        lanzarNoAdmitido(QStringLiteral("BEGIN DISTRIBUTED TRANSACTION"), actual().pos);
    }
    // TRAN or TRANSACTION is required after BEGIN and SAVE and optional after COMMIT and ROLLBACK.
    // WORK is accepted for every verb except BEGIN.
    if (es("TRAN") || es("TRANSACTION") || (s->tipo != T::Begin && es("WORK"))) {
        s->palabra = palabraClave();
    } else if (s->tipo == T::Begin || s->tipo == T::Save) {
        error();
    }
    // The WORK form never takes a name.
    if (s->palabra == QLatin1String("WORK")) {
        return s;
    }
    // A name only after TRAN[SACTION]; THROW on the next line is a statement.
    if (actual().tipo == TipoFicha::Variable) {
        s->nombre = variable();
    } else if (!s->palabra.isEmpty() && esNombreLibre(actual()) && !es("THROW")) {
        s->nombre = nombreImpreso();
    }
    // A SAVE without a name calls the error path.
    if (s->tipo == T::Save && s->nombre.isEmpty()) {
        error();
    }
    return s;
}

// RETURN takes a value only when the next token looks like the start of one; otherwise it is left
// as the next statement. These tokens start a value: any token type other than end, symbol or
// word; the symbols ( - + ~; the words CASE, NULL, CAST, CONVERT, COALESCE and NULLIF; a free name
// followed by "(" or "."; or a free name that is not a plain word.
Ptr<Sentencia> Sintaxis::retorno() {
    auto s = nodo<Return>(actual().pos);
    espera("RETURN");
    const Ficha& f = actual();
    const bool valor = (f.tipo != TipoFicha::Fin && f.tipo != TipoFicha::Simbolo &&
                        f.tipo != TipoFicha::Palabra) ||
                       f.simbolo("(") || f.simbolo("-") || f.simbolo("+") || f.simbolo("~") ||
                       f.es("CASE") || f.es("NULL") || f.es("CAST") || f.es("CONVERT") ||
                       f.es("COALESCE") || f.es("NULLIF") ||
                       (esNombreLibre(f) && (ver(1).simbolo("(") || ver(1).simbolo("."))) ||
                       (f.tipo != TipoFicha::Palabra && esNombreLibre(f));
    if (valor) {
        s->valor = expresion();
    }
    return s;
}

Ptr<Sentencia> Sintaxis::raiserror() {
    auto s = nodo<Raiserror>(actual().pos);
    espera("RAISERROR");
    esperaSimbolo("(");
    s->argumentos = listaExpresiones();
    esperaSimbolo(")");
    // Fewer than three arguments inside the parentheses calls the error path. The WITH options are
    // a comma list of words.
    if (s->argumentos.size() < 3) {
        error();
    }
    if (acepta("WITH")) {
        do {
            s->opciones.push_back(palabraClave());
        } while (aceptaSimbolo(","));
    }
    return s;
}

Ptr<Sentencia> Sintaxis::throwSentencia() {
    auto s = nodo<Throw>(actual().pos);
    espera("THROW");
    // THROW with nothing after it, up to the statement end, END or ELSE, has no arguments.
    // Otherwise it needs exactly three.
    if (!finDeSentencia() && !es("END") && !es("ELSE")) {
        s->argumentos = listaExpresiones();
        if (s->argumentos.size() != 3) {
            error();
        }
    }
    return s;
}

// Only "EXEC (" is a dynamic string; everything else goes to exec(true), which allows a "@ret ="
// return variable. The two avanzar() calls skip the verb and "(". The parts are primaria operands
// joined only by "+". AS or AT after ")" is rejected.
Ptr<Sentencia> Sintaxis::execOCadena() {
    if (!ver(1).simbolo("(")) {
        return exec(true);
    }
    auto s = nodo<ExecCadena>(actual().pos);
    avanzar();
    avanzar();
    do {
        s->partes.push_back(primaria());
    } while (aceptaSimbolo("+"));
    esperaSimbolo(")");
    if (es("AS") || es("AT")) {
        lanzarNoAdmitido(QStringLiteral("EXECUTE ") + actual().texto.toUpper(), actual().pos);
    }
    return s;
}

Ptr<Exec> Sintaxis::exec(bool conRetorno) {
    auto s = nodo<Exec>(actual().pos);
    // The line of the EXEC keyword is kept for the rule about bare-word arguments.
    const int lineaExec = actual().pos.linea;
    avanzar();
    if (conRetorno && actual().tipo == TipoFicha::Variable && ver(1).simbolo("=")) {
        s->retorno = variable();
        avanzar();
    }
    if (actual().tipo == TipoFicha::Variable) {
        s->procedimientoVariable = variable();
    } else {
        s->procedimiento = nombreObjeto();
    }
    // Arguments: constants, variables, DEFAULT, or a bare word taken as text
    // (EXEC sp_help Clientes), which only counts on the line of the EXEC.
    auto hayArgumento = [&] {
        const Ficha& f = actual();
        switch (f.tipo) {
            case TipoFicha::Fin:
                return false;
            // Besides the line rule, a word followed by ":" is treated as a label and not as an
            // argument.
            case TipoFicha::Palabra:
                return f.es("DEFAULT") || f.es("NULL") ||
                       (!esReservadaTsql(f.texto) && f.pos.linea == lineaExec &&
                        !ver(1).simbolo(":"));
            // Among symbols, only a sign starts an argument, so a negative number like "-1" counts
            // and "(" or ";" does not.
            case TipoFicha::Simbolo:
                return f.simbolo("-") || f.simbolo("+");
            // Every other token type, such as a literal or a variable, starts an argument.
            default:
                return true;
        }
    };
    if (hayArgumento()) {
        do {
            ArgumentoExec a;
            // "@param =" names the parameter before its value.
            if (actual().tipo == TipoFicha::Variable && ver(1).simbolo("=")) {
                a.parametro = variable();
                avanzar();
            }
            // A free word is stored as a one-part Columna holding the word. DEFAULT is excluded
            // here and reaches primaria() through unaria(), which makes it a PorDefecto node.
            if (esNombreLibre(actual()) && !es("DEFAULT")) {
                const Posicion p = actual().pos;
                Identificador palabra = identificador();
                auto c = nodo<Columna>(p);
                c->nombre.pos = p;
                c->nombre.partes.push_back(std::move(palabra));
                a.valor = std::move(c);
            } else {
                a.valor = unaria();
            }
            if (acepta("OUTPUT") || acepta("OUT")) {
                a.salida = true;
            }
            s->argumentos.push_back(std::move(a));
        } while (aceptaSimbolo(","));
    }
    // WITH RECOMPILE is checked on both tokens before either is consumed.
    if (es("WITH") && ver(1).es("RECOMPILE")) {
        avanzar();
        avanzar();
        s->recompilar = true;
    }
    return s;
}

Ptr<Sentencia> Sintaxis::cursor() {
    auto s = nodo<Cursor>(actual().pos);
    const QString verbo = palabraClave();
    // Any verb other than OPEN or CLOSE is mapped to Deallocate. GLOBAL may come before the
    // cursor, which is named either by a variable or by an identifier.
    s->tipo = verbo == QLatin1String("OPEN")    ? Cursor::Tipo::Open
              : verbo == QLatin1String("CLOSE") ? Cursor::Tipo::Close
                                                : Cursor::Tipo::Deallocate;
    s->global = acepta("GLOBAL");
    if (actual().tipo == TipoFicha::Variable) {
        s->variable = variable();
    } else {
        s->cursor = identificador();
    }
    return s;
}

Ptr<Sentencia> Sintaxis::fetch() {
    auto s = nodo<Cursor>(actual().pos);
    s->tipo = Cursor::Tipo::Fetch;
    espera("FETCH");
    // NEXT, PRIOR, FIRST and LAST stand alone, while ABSOLUTE and RELATIVE take a signed operand
    // read by unaria().
    if (es("NEXT") || es("PRIOR") || es("FIRST") || es("LAST")) {
        s->direccion = palabraClave();
    } else if (es("ABSOLUTE") || es("RELATIVE")) {
        s->direccion = palabraClave();
        s->posicion = unaria();
    }
    s->conFrom = acepta("FROM");
    // FROM is required once a direction is given; a bare "FETCH c" without FROM is still accepted.
    if (!s->direccion.isEmpty() && !s->conFrom) {
        error();
    }
    s->global = acepta("GLOBAL");
    if (actual().tipo == TipoFicha::Variable) {
        s->variable = variable();
    } else {
        s->cursor = identificador();
    }
    if (acepta("INTO")) {
        do {
            s->destino.push_back(variable());
        } while (aceptaSimbolo(","));
    }
    return s;
}

}  // namespace ado::embedded::tsql
