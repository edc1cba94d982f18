// Control of flow and of errors in a batch or a procedure: each statement's
// failure handled as SQL Server handles it (it ends the statement, the batch,
// or goes to the nearest CATCH block), WHILE with BREAK and CONTINUE,
// TRY...CATCH, THROW and RETURN.
#include "ado/embedded/ConexionEmbebida.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/ErroresConocidos.h"
#include "ado/embedded/Traductor.h"

namespace ado::embedded {

namespace {

bool esEscritura(Tipo t) {
    return t == Tipo::Insert || t == Tipo::Update || t == Tipo::Delete;
}

// Statements that hold others: each of those handles its own failure and
// sets @@ERROR, so the holder leaves it as the last one set it.
// "RAISERROR (...) WITH ..., SETERROR": the option is a word of the statement's
// own (a message's text is a string token).
bool conSetError(const Lote& lote, const Nodo& n) {
    for (int k = n.desde; k < n.hasta; ++k) {
        if (lote.tokens[k].es("SETERROR")) {
            return true;
        }
    }
    return false;
}

bool esCompuesta(Tipo t) {
    return t == Tipo::Bloque || t == Tipo::If || t == Tipo::While || t == Tipo::Try;
}

// "SET @v = ...", "SET @v += ...", "SET @c = CURSOR ...": an assignment, not an option.
bool esAsignacion(const Lote& lote, const Nodo& n) {
    return n.desde + 1 < n.hasta && lote.tokens[n.desde + 1].clase == Clase::Variable;
}

// "SET NOCOUNT ON | OFF": the one option that leaves @@ROWCOUNT alone, so a
// trigger that starts "SET NOCOUNT ON IF @@ROWCOUNT = 0 RETURN" reads its
// statement's count.
bool esNocount(const Lote& lote, const Nodo& n) {
    return n.desde + 1 < n.hasta && lote.tokens[n.desde + 1].es("NOCOUNT");
}

// "DECLARE @a int = 1, @b int": some variable gets a value as it is declared.
bool declaraConValor(const Lote& lote, const Nodo& n) {
    int nivel = 0;
    for (int k = n.desde; k < n.hasta; ++k) {
        const Token& t = lote.tokens[k];
        nivel += t.simbolo('(') ? 1 : (t.simbolo(')') ? -1 : 0);
        if (nivel == 0 && t.simbolo('=')) {
            return true;
        }
    }
    return false;
}

const QString kTextoCondenada =
    QStringLiteral("The current transaction cannot be committed and cannot support operations "
                   "that write to the log file. Roll back the transaction.");

}  // namespace

void ConexionEmbebida::correrSentencia(const Lote& lote, const Nodo& n) {
    try {
        try {
            if (sesion_.condenada && sesion_.trancount > 0 && esEscritura(n.tipo)) {
                loteEnCurso_ = &lote;
                tokenEnCurso_ = n.desde;
                lanzarNativo(errores::kTransaccionCondenada, kTextoCondenada);
            }
            if (const auto f = fallos::antesDeSentencia()) {
                loteEnCurso_ = &lote;
                tokenEnCurso_ = n.desde;
                inyectarFallo(*f);
            }
            correrNodo(lote, n);
            if (!esCompuesta(n.tipo) && n.tipo != Tipo::Etiqueta) {
                // @@ERROR: a statement that succeeds clears it; an informational
                // RAISERROR ... WITH SETERROR sets it to 50000 all the same.
                sesion_.error = n.tipo == Tipo::Raiserror && conSetError(lote, n) ? 50000 : 0;
                contarSentencia(lote, n);
            }
        } catch (const FalloSqlite& s) {
            // A failure inside a schema change or a transaction statement.
            lanzarDesdeSqlite(*this, s);
        }
    } catch (const FalloProveedor& f) {
        sesion_.rowcount = 0;  // a statement that fails counts nothing
        // RAISERROR is the one error that XACT_ABORT leaves alone.
        tratarFallo(f, false, n.tipo != Tipo::Raiserror);
    }
}

// @@ROWCOUNT after a statement that reads and writes no rows of its own, as
// SQL Server sets it: an assignment counts 1; options, transaction and cursor
// housekeeping, messages and schema changes 0. A query, a write or a FETCH
// has counted its rows already; EXECUTE keeps what the procedure's last
// statement left, and a DECLARE without values leaves it alone.
void ConexionEmbebida::contarSentencia(const Lote& lote, const Nodo& n) {
    switch (n.tipo) {
        case Tipo::Set:
            if (!esNocount(lote, n)) {
                sesion_.rowcount = esAsignacion(lote, n) ? 1 : 0;
            }
            return;
        case Tipo::Declare:
            if (declaraConValor(lote, n)) {
                sesion_.rowcount = 1;
            }
            return;
        case Tipo::Cursor:
        case Tipo::Fetch:
            sesion_.rowcount = 1;
            return;
        case Tipo::Use:
        case Tipo::Print:
        case Tipo::Raiserror:
        case Tipo::BeginTran:
        case Tipo::Commit:
        case Tipo::Rollback:
        case Tipo::Save:
        case Tipo::Close:
        case Tipo::Deallocate:
        case Tipo::Create:
        case Tipo::Alter:
        case Tipo::Drop:
        case Tipo::Truncate:
        case Tipo::Permisos:
        case Tipo::Mantenimiento:
        case Tipo::Disparadores:
            sesion_.rowcount = 0;
            return;
        default:
            return;
    }
}

bool ConexionEmbebida::capturable(const Error& e) const {
    // Severity 11-19 goes to CATCH; a cancel or time-out (no number) and
    // severity 20 and above end the batch as they would without TRY.
    if (intentos_.empty() || e.NativeError == 0 || e.Severidad < kSeveridadError ||
        e.Severidad > 19) {
        return false;
    }
    return !(esDeCompilacion(e.NativeError) && intentos_.back() == profundidad_);
}

void ConexionEmbebida::tratarFallo(const FalloProveedor& f, bool terminaLote, bool xactAbort) {
    if (funciones_ > 0) {
        throw f;  // a function's error fails the statement that called it
    }
    const Error primero = f.records.empty() ? Error{} : f.records.front();
    sesion_.error = primero.NativeError;
    const Alcance alcance = alcanceDe(primero.NativeError);
    bool fin = terminaLote || f.records.empty() || alcance != Alcance::Sentencia;
    for (const Error& e : f.records) {
        if (alcanceDe(e.NativeError) == Alcance::FinTransaccion) {
            // A trigger rolled the transaction back (or the server did): the
            // statement's work and everything before it in the transaction are undone.
            if (sesion_.trancount > 0) {
                revertirSqlite();
            }
            sesion_.trancount = 0;
            fin = true;
        }
    }
    // Under XACT_ABORT every run-time error dooms the transaction; without it,
    // only the errors that would roll it back when nothing catches them.
    const bool condena = (xactAbort && sesion_.xactAbort) || alcance == Alcance::Transaccion;
    if (capturable(primero)) {
        std::vector<Error> registros = f.records;
        const int linea = lineaEnCurso();
        for (Error& e : registros) {
            if (e.Linea == 0) {
                e.Linea = linea;
            }
            if (e.Procedimiento.isEmpty()) {
                e.Procedimiento = procEnCurso_;
            }
        }
        // The doomed transaction survives into CATCH only to be rolled back
        // (XACT_STATE() -1).
        if (condena && sesion_.trancount > 0) {
            sesion_.condenada = true;
        }
        sincronizarTransaccion();
        throw Capturado{std::move(registros)};
    }
    registrarFallo(f);
    if (!fin && !condena && avisaTerminacion(primero.NativeError)) {
        mensaje(Error{0, QStringLiteral("The statement has been terminated."),
                      errores::kSentenciaTerminada, QStringLiteral("01000"), kFuente, 0, 0});
    }
    if (condena) {
        if (sesion_.trancount > 0) {
            revertirSqlite();
        }
        sesion_.trancount = 0;
        fin = true;
    }
    sincronizarTransaccion();
    if (fin) {
        throw FinLote{};
    }
}

void ConexionEmbebida::comprobarLimite() {
    // A loop of short statements never runs long enough inside SQLite for its
    // progress handler or an interrupt to stop it: the loop itself looks.
    if (interrumpido_ || (conLimite_ && std::chrono::steady_clock::now() > limite_)) {
        lanzarDesdeSqlite(*this, FalloSqlite{SQLITE_INTERRUPT, QStringLiteral("interrupted")});
    }
}

void ConexionEmbebida::correrMientras(const Lote& lote, const Nodo& n) {
    for (;;) {
        comprobarLimite();
        loteEnCurso_ = &lote;
        tokenEnCurso_ = n.desde;
        const bool sigue = evaluarCondicion(lote, n.condDesde, n.condHasta);
        sesion_.error = 0;
        sesion_.rowcount = 0;
        if (!sigue) {
            return;
        }
        try {
            correrSentencia(lote, n.hijos[0]);
        } catch (const SaltoBucle& s) {
            if (s.romper) {
                return;
            }
        }
    }
}

void ConexionEmbebida::correrIntento(const Lote& lote, const Nodo& n) {
    intentos_.push_back(profundidad_);
    std::vector<Error> registros;
    try {
        correrSentencia(lote, n.hijos[0]);
        intentos_.pop_back();
        return;
    } catch (Capturado& c) {
        registros = std::move(c.registros);
    } catch (...) {
        intentos_.pop_back();
        throw;
    }
    intentos_.pop_back();
    sesion_.capturados.push_back(registros.front());
    sesion_.error = registros.front().NativeError;
    struct Salida {
        Sesion& s;
        ~Salida() { s.capturados.pop_back(); }
    } salida{sesion_};
    correrSentencia(lote, n.hijos[1]);
}

void ConexionEmbebida::correrThrow(const Lote& lote, const Nodo& n) {
    const auto& t = lote.tokens;
    if (n.hasta == n.desde + 1) {
        // THROW alone re-throws the error that the CATCH block handles, as it was.
        if (sesion_.capturados.empty()) {
            lanzarNativo(10704, QStringLiteral("To rethrow an error, a THROW statement must be "
                                               "used inside a CATCH block."));
        }
        tratarFallo(FalloProveedor{{sesion_.capturados.back()}}, true);
        return;
    }
    std::vector<std::pair<int, int>> args;
    int desde = n.desde + 1;
    for (int k = desde; k <= n.hasta; ++k) {
        k = buscarEnNivel(t, k, n.hasta, [&](int i) { return t[i].simbolo(','); });
        args.push_back({desde, k});
        desde = k + 1;
    }
    if (args.size() != 3) {
        lanzarSintaxis(t[n.hasta - 1].texto);
    }
    const qlonglong numero = evaluar(lote, args[0].first, args[0].second).toLongLong();
    const QString texto = evaluar(lote, args[1].first, args[1].second).toString();
    const int estado = evaluar(lote, args[2].first, args[2].second).toInt();
    if (numero < 50000) {
        lanzarNativo(35100, QStringLiteral("Error number %1 in the THROW statement is outside the "
                                           "valid range. Specify an error number in the valid "
                                           "range of 50000 to 2147483647.")
                                .arg(numero));
    }
    Error e = errorNativo(numero, texto);
    e.Severidad = 16;  // THROW's severity is always 16
    e.Estado = qBound(0, estado, 255);
    tratarFallo(FalloProveedor{{e}}, true);  // THROW ends the batch
}

void ConexionEmbebida::correrReturn(const Lote& lote, const Nodo& n) {
    QVariant valor;
    if (n.hasta > n.desde + 1) {
        if (procEnCurso_.isEmpty()) {
            lanzarNativo(178, QStringLiteral("A RETURN statement with a return value cannot be "
                                             "used in this context."));
        }
        valor = evaluar(lote, n.desde + 1, n.hasta);
    }
    sesion_.rowcount = 1;  // RETURN is a simple assignment to SQL Server
    throw Retorno{valor};
}

void ConexionEmbebida::cerrarLote() {
    sincronizarTransaccion();
    if (sesion_.condenada && sesion_.trancount > 0) {
        revertirSqlite();
        sesion_.trancount = 0;
        registrarFallo(FalloProveedor{
            {errorNativo(errores::kCondenadaAlFinDelLote, QStringLiteral("Uncommittable transaction is detected at the end "
                                              "of the batch. The transaction is rolled back."))}});
    }
    if (sesion_.trancount == 0) {
        sesion_.condenada = false;
    }
}

}  // namespace ado::embedded
