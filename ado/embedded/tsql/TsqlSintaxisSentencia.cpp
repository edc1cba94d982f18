// Which statement starts here, and the blocks that hold statements.
#include "ado/embedded/tsql/TsqlSintaxis.h"

namespace ado::embedded::tsql {

// The first token chooses the statement, and the order of the checks matters: a label is tested
// first, and UPDATE is checked twice.
Ptr<Sentencia> Sintaxis::sentencia() {
    Nivel nivel(*this);
    const Ficha& f = actual();
    const Posicion pos = f.pos;
    // A non-reserved word followed by `:` is a label. Both tokens are consumed, and the statement
    // after the label is parsed on the next call.
    if (f.tipo == TipoFicha::Palabra && ver(1).simbolo(":") && !esReservadaTsql(f.texto)) {
        auto e = nodo<Etiqueta>(pos);
        e->nombre = f.texto;
        avanzar();
        avanzar();
        return e;
    }
    // A leading `(` is taken as a parenthesised query.
    if (f.es("SELECT") || f.simbolo("(")) {
        auto s = nodo<SentenciaSelect>(pos);
        s->consulta = consulta();
        return s;
    }
    // WITH starts a common table expression. The statement that follows it is chosen by
    // sentenciaDespuesDeWith.
    if (f.es("WITH")) {
        auto w = with();
        return sentenciaDespuesDeWith(std::move(w));
    }
    if (f.es("INSERT") || f.es("DELETE") || f.es("MERGE") ||
        (f.es("UPDATE") && !ver(1).es("STATISTICS"))) {
        return sentenciaDespuesDeWith(nullptr);
    }
    if (f.es("DECLARE")) {
        return declare();
    }
    if (f.es("SET")) {
        return set();
    }
    if (f.es("IF")) {
        return si();
    }
    if (f.es("WHILE")) {
        return mientras();
    }
    if (f.es("BEGIN")) {
        return begin();
    }
    if (f.es("BREAK") || f.es("CONTINUE")) {
        auto s = nodo<Salto>(pos);
        s->continuar = f.es("CONTINUE");
        avanzar();
        return s;
    }
    if (f.es("COMMIT") || f.es("ROLLBACK") || f.es("SAVE")) {
        return transaccion();
    }
    if (f.es("GOTO")) {
        auto s = nodo<IrA>(pos);
        avanzar();
        s->etiqueta = nombreImpreso();
        return s;
    }
    if (f.es("RETURN")) {
        return retorno();
    }
    if (f.es("WAITFOR")) {
        auto s = nodo<Waitfor>(pos);
        avanzar();
        // The statement is either `WAITFOR DELAY x` or `WAITFOR TIME x`; hora is true only for
        // TIME.
        if (!acepta("DELAY")) {
            espera("TIME");
            s->hora = true;
        }
        s->valor = primaria();
        return s;
    }
    if (f.es("PRINT")) {
        auto s = nodo<Print>(pos);
        avanzar();
        s->valor = expresion();
        return s;
    }
    if (f.es("RAISERROR")) {
        return raiserror();
    }
    if (f.es("THROW")) {
        return throwSentencia();
    }
    if (f.es("EXEC") || f.es("EXECUTE")) {
        return execOCadena();
    }
    if (f.es("USE")) {
        auto s = nodo<Use>(pos);
        avanzar();
        s->base = identificador();
        return s;
    }
    if (f.es("OPEN") || f.es("CLOSE") || f.es("DEALLOCATE")) {
        return cursor();
    }
    if (f.es("FETCH")) {
        return fetch();
    }
    if (f.es("CREATE")) {
        return create();
    }
    if (f.es("ALTER")) {
        return alter();
    }
    if (f.es("DROP")) {
        return drop();
    }
    if (f.es("TRUNCATE")) {
        auto s = nodo<Truncate>(pos);
        avanzar();
        espera("TABLE");
        s->tabla = nombreObjeto();
        return s;
    }
    if (f.es("GRANT") || f.es("DENY") || f.es("REVOKE")) {
        return permisos();
    }
    if (f.es("CHECKPOINT") || f.es("DBCC") || f.es("UPDATE")) {
        return mantenimiento();
    }
    error();
}

// w is null when there was no WITH. For a query, the clause is attached to it after
// consultaSinWith returns.
Ptr<Sentencia> Sintaxis::sentenciaDespuesDeWith(std::unique_ptr<ClausulaWith> w) {
    if (es("SELECT") || esSimbolo("(")) {
        auto s = nodo<SentenciaSelect>(actual().pos);
        s->consulta = consultaSinWith();
        s->consulta->with = std::move(w);
        return s;
    }
    if (es("INSERT")) {
        return insert(std::move(w));
    }
    if (es("UPDATE")) {
        return update(std::move(w));
    }
    if (es("DELETE")) {
        return deleteSentencia(std::move(w));
    }
    if (es("MERGE")) {
        return merge(std::move(w));
    }
    error();
}

// The statements up to `fin` [`segunda`] (END, END TRY, END CATCH), which are consumed.
Lista<Sentencia> Sintaxis::sentenciasHasta(const char* fin, const char* segunda) {
    Lista<Sentencia> l;
    for (;;) {
        while (aceptaSimbolo(";")) {
        }
        // When segunda is given, both words must match. For END TRY, a plain END not followed by
        // TRY goes to sentencia instead of ending the list.
        if (es(fin) && (segunda == nullptr || ver(1).es(segunda))) {
            avanzar();
            if (segunda != nullptr) {
                avanzar();
            }
            return l;
        }
        // Reaching the end of the batch before the terminator is an error.
        if (actual().tipo == TipoFicha::Fin) {
            error();
        }
        l.push_back(sentencia());
    }
}

}  // namespace ado::embedded::tsql
