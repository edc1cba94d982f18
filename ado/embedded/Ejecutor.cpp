// Running a batch: statement by statement, with SQL Server's rules for which
// errors end only the statement and which end the whole batch.
#include "ado/embedded/Catalogo.h"
#include "ado/embedded/ConexionEmbebida.h"
#include "ado/embedded/CopiaLargos.h"
#include "ado/embedded/Cursores.h"
#include "ado/embedded/Ddl.h"
#include "ado/embedded/Definiciones.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/FilasCrudas.h"
#include "ado/embedded/EscrituraTablaComun.h"
#include "ado/embedded/EscrituraTipada.h"
#include "ado/embedded/FormasConsulta.h"
#include "ado/embedded/Mantenimiento.h"
#include "ado/embedded/Principales.h"
#include "ado/embedded/RangoLike.h"
#include "ado/embedded/Salida.h"
#include "ado/embedded/TemporalesGlobales.h"
#include "ado/embedded/TiposAlias.h"
#include "ado/embedded/TipoEscrito.h"
#include "ado/embedded/TiposResultado.h"
#include "ado/embedded/Traductor.h"
#include "ado/embedded/UnicosAlFinal.h"
#include "ado/embedded/VariablesDeclaradas.h"

#include <cstdlib>

namespace ado::embedded {

ResultadoLote ConexionEmbebida::ejecutar(const QString& sql, int timeoutSeconds) {
    return ejecutarConValores(sql, {}, timeoutSeconds);
}

ResultadoLote ConexionEmbebida::ejecutarConValores(const QString& sql, const ValoresLote& valores,
                                                   int timeoutSeconds) try {
    comprobarEnlace();
    conLimite_ = timeoutSeconds > 0;
    limite_ = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    Corrida c;
    corrida_ = &c;
    variables_.clear();
    interrumpido_ = false;
    tiposVariables_.clear();
    for (const auto& [nombre, valor] : valores) {
        variables_[nombre.toCaseFolded()] = valor;
    }
    ambitosTablas_.emplace_back();
    struct Fin {
        ConexionEmbebida* c;
        ~Fin() {
            c->cerrarAmbitoTablas();
            c->cursoresLocales_.clear();
            c->corrida_ = nullptr;
            c->conLimite_ = false;
            c->intentos_.clear();
            c->sesion_.capturados.clear();
        }
    } fin{this};
    QStringList recibidas;
    for (const auto& [nombre, valor] : valores) {
        recibidas << nombre;
    }
    const std::shared_ptr<Lote> lote = analizar(sql, recibidas);
    try {
        correrLote(*lote);
    } catch (const FinLote&) {
    } catch (const Retorno&) {
    }
    cerrarLote();
    if (!c.errores.empty()) {
        std::vector<Error> registros = c.errores;
        registros.insert(registros.end(), c.mensajes.begin(), c.mensajes.end());
        throw FalloProveedor{std::move(registros), std::move(c.partes)};
    }
    ResultadoLote r;
    r.filas = std::move(c.filas);
    r.recordsAffected = c.afectados;
    r.messages = std::move(c.mensajes);
    r.partes = std::move(c.partes);
    return r;
} catch (...) {
    relanzarComoFallo(db_.get(), sesion_.base);
}

void ConexionEmbebida::resultado(Filas f) {
    auto filas = std::make_shared<Filas>(std::move(f));
    sesion_.rowcount = static_cast<long>(filas->rows.size());
    const long n = sesion_.nocount ? -1 : static_cast<long>(filas->rows.size());
    if (!corrida_->filas) {
        corrida_->filas = filas;
    }
    corrida_->partes.push_back(ParteLote::deFilas(std::move(filas), n));
}

void ConexionEmbebida::cuenta(long filas) {
    sesion_.rowcount = filas;
    if (sesion_.nocount) {
        return;
    }
    corrida_->afectados = qMax(0L, corrida_->afectados) + filas;
    corrida_->partes.push_back(ParteLote::deCuenta(filas));
}

int ConexionEmbebida::lineaEnCurso() {
    if (!loteEnCurso_ || tokenEnCurso_ < 0 ||
        tokenEnCurso_ >= static_cast<int>(loteEnCurso_->tokens.size())) {
        return 0;
    }
    const int hasta = loteEnCurso_->tokens[static_cast<std::size_t>(tokenEnCurso_)].inicio;
    if (lineas_.lote != loteEnCurso_ || lineas_.desde > hasta) {
        lineas_ = {loteEnCurso_, 0, 1};
    }
    const QString& fuente = loteEnCurso_->fuente;
    for (int i = lineas_.desde; i < hasta && i < fuente.size(); ++i) {
        if (fuente[i] == QLatin1Char('\n')) {
            ++lineas_.linea;
        }
    }
    lineas_.desde = hasta;
    return lineas_.linea;
}

void ConexionEmbebida::registrarFallo(const FalloProveedor& f) {
    const int linea = lineaEnCurso();
    for (Error e : f.records) {
        if (e.Linea == 0) {
            e.Linea = linea;
        }
        if (e.Procedimiento.isEmpty()) {
            e.Procedimiento = procEnCurso_;
        }
        corrida_->errores.push_back(e);
        corrida_->partes.push_back(ParteLote::deMensaje(std::move(e)));
    }
}

void ConexionEmbebida::ejecutarAnidado(const QString& sql) {
    // EXEC('...') is a scope of its own (variables, lines, RETURN); the literal
    // values bound per batch are the caller's again after it.
    struct Literales {
        ConexionEmbebida& c;
        std::vector<QVariant> guardados;
        ~Literales() { c.parametros_ = std::move(guardados); }
    } literales{*this, parametros_};
    const Guardia::Cadena cadena(guardia_, false);  // the caller's own rights again
    const std::shared_ptr<Lote> lote = analizar(sql);
    correrAmbito(*lote, {}, QString(), {});
}

void ConexionEmbebida::correrLote(const Lote& lote) {
    predeclarar(lote);
    correrLista(lote, lote.nodos);
}

void ConexionEmbebida::predeclarar(const Lote& lote) {
    if (!lote.declaraciones) {
        lote.declaraciones = variablesDeclaradas(lote.tokens, 0);
    }
    const auto& t = lote.tokens;
    for (int j : *lote.declaraciones) {
        const QString clave = t[j].texto.toCaseFolded();
        if (variables_.find(clave) != variables_.end()) {
            continue;
        }
        int i = j + 1;
        if (i < static_cast<int>(t.size()) && t[i].es("AS")) {
            ++i;
        }
        if (i >= static_cast<int>(t.size()) || t[i].es("TABLE") || t[i].es("CURSOR")) {
            continue;
        }
        const QString tipo = leerTipoEscrito(t, i, static_cast<int>(t.size()));
        if (tipo.isEmpty()) {
            continue;  // the DECLARE itself reports it when it runs
        }
        try {
            tiposVariables_[QString(clave.constData(), clave.size())] = tipoDeclarado(tipo);
        } catch (const FalloProveedor&) {
            continue;  // an unknown type: the same
        }
        variables_[QString(clave.constData(), clave.size())] = QVariant();
    }
}

void ConexionEmbebida::correrNodo(const Lote& lote, const Nodo& n) {
    const AmbitoTipos tipos(db());  // alias types are the database's
    loteEnCurso_ = &lote;
    tokenEnCurso_ = n.desde;
    if (correrMantenimiento(*this, lote, n)) {
        return;
    }
    switch (n.tipo) {
        case Tipo::Select:
        case Tipo::Insert:
        case Tipo::Update:
        case Tipo::Delete:
            return correrDml(lote, n);
        case Tipo::Bloque:
            return correrLista(lote, n.hijos);
        case Tipo::Etiqueta:
            return;
        case Tipo::Goto:
            throw SaltoEtiqueta{lote.tokens[n.desde + 1].texto.toCaseFolded()};
        case Tipo::Waitfor:
            return correrEspera(lote, n);
        case Tipo::If: {
            const bool si = evaluarCondicion(lote, n.condDesde, n.condHasta);
            // IF is a statement: "IF @@ERROR <> 0 PRINT @@ERROR" prints 0, and
            // "IF @@ROWCOUNT = 0 ... ELSE IF @@ROWCOUNT > 1" tests 0 the second time.
            sesion_.error = 0;
            sesion_.rowcount = 0;
            if (si) {
                correrSentencia(lote, n.hijos[0]);
            } else if (n.hijos.size() > 1) {
                correrSentencia(lote, n.hijos[1]);
            }
            return;
        }
        case Tipo::While:
            return correrMientras(lote, n);
        case Tipo::Try:
            return correrIntento(lote, n);
        case Tipo::Throw:
            return correrThrow(lote, n);
        case Tipo::Cursor:
        case Tipo::Open:
        case Tipo::Fetch:
        case Tipo::Close:
        case Tipo::Deallocate:
            return correrCursor(lote, n);
        case Tipo::Break:
        case Tipo::Continue:
            throw SaltoBucle{n.tipo == Tipo::Break};
        case Tipo::BeginTran:
            return iniciarTransaccion(nombreTransaccion(lote, n));
        case Tipo::Commit:
            return confirmarTransaccion();
        case Tipo::Rollback:
            return revertirTransaccion(nombreTransaccion(lote, n));
        case Tipo::Save:
            return guardarPunto(nombreTransaccion(lote, n));
        case Tipo::Merge:
            return correrMerge(lote, n);
        case Tipo::Disparadores:
            exigirDdl(*this, lote, n);
            return habilitarDisparadores(*this, lote, n);
        case Tipo::Exec:
            return correrExec(lote, n);
        case Tipo::Create:
            exigirDdl(*this, lote, n);
            if (correrDdlModulo(lote, n)) {
                return;
            }
            return ejecutarCreate(*this, lote, n);
        case Tipo::Alter:
            exigirDdl(*this, lote, n);
            if (correrDdlModulo(lote, n)) {
                return;
            }
            return ejecutarAlter(*this, lote, n);
        case Tipo::Drop:
            exigirDdl(*this, lote, n);
            if (correrDdlModulo(lote, n)) {
                return;
            }
            return ejecutarDrop(*this, lote, n);
        case Tipo::Truncate:
            exigirDdl(*this, lote, n);
            return ejecutarTruncate(*this, lote, n);
        case Tipo::Set:
            return correrSet(lote, n);
        case Tipo::Declare:
            return correrDeclare(lote, n);
        case Tipo::Print:
            // SQL Server's PRINT: message 0, severity 0, state 1.
            mensaje(Error{0, evaluar(lote, n.desde + 1, n.hasta).toString(), 0,
                          QStringLiteral("01000"), kFuente, 0, 1});
            return;
        case Tipo::Raiserror:
            return correrRaiserror(lote, n);
        case Tipo::Use:
            return correrUse(lote, n);
        case Tipo::Return:
            return correrReturn(lote, n);
        case Tipo::Permisos:
            return permisosSql(*this, lote, n);
        case Tipo::Mantenimiento:
            return;  // run above
    }
}

namespace {

// The declared types of the variables in scope, for the typed pass: the
// batch's own DECLAREs (its plans are made before any runs), else those of the
// scope (a module's parameters).
TipoDeVariable tiposDe(const Lote& lote, const std::unordered_map<QString, TipoSql>& tipos) {
    return [&lote, &tipos](const QString& v) {
        if (const QString escrito = tipoDeclaradoDeVariable(lote.tokens, v); !escrito.isEmpty()) {
            try {
                return tipoDeclarado(escrito);
            } catch (const FalloProveedor&) {
                return TipoSql{};
            }
        }
        const auto it = tipos.find(v.toCaseFolded());
        return it == tipos.end() ? TipoSql{} : it->second;
    };
}

}  // namespace

Plan& ConexionEmbebida::plan(const Lote& lote, const Nodo& n) {
    auto it = lote.planes.find(n.desde);
    if (it != lote.planes.end()) {
        return it->second;
    }
    if (const Lote* d = escrituraConTope(lote, n)) {
        return plan(*d, d->nodos.front());
    }
    OpcionesTraduccion op;
    op.firmas = &lote.firmas;
    // A prefix LIKE on an indexed text column seeks instead of reading every row.
    op.columnaTextoCi = [this](const QString& tabla, const QString& columna) {
        return columnaDeTextoCi(db_.get(), tabla, columna);
    };
    columnas_.comprobar(db_.get(), generacion_);
    op.tipoColumna = [this](const QStringList& tablas, const QString& columna) {
        return columnas_.tipoDeclarado(db_.get(), tablas, columna);
    };
    Plan p;
    // "WITH ... INSERT": the write is its verb's, the common tables go before it.
    const int verbo = verboTrasTablasComunes(lote.tokens, n.desde, n.hasta);
    Nodo escritura = n;
    escritura.desde = verbo;
    p.verbo = lote.tokens[verbo].texto.toUpper();
    op.nombresVacios = p.verbo == QLatin1String("SELECT");
    // An INSERT or UPDATE with typed values is written by escrituraTipada
    // alone; translating the whole statement too would be thrown away.
    std::optional<QString> tipada;
    try {
        // "WITH d AS (...) DELETE FROM d": written onto d's table, WITH and all.
        const bool porTablaComun =
            verbo > n.desde && (n.tipo == Tipo::Delete || n.tipo == Tipo::Update);
        if (porTablaComun) {
            tipada = escrituraPorTablaComun(
                lote.tokens, n.desde, verbo, n.hasta,
                [&](int x, int y) { return traducir(lote.tokens, x, y, op); },
                [this](const QString& tabla, const QString& columna, const QString& valor) {
                    QString marca = marcaTipada(columnas_.de(db_.get(), tabla), columna);
                    const auto k = marca.lastIndexOf(QLatin1Char('?'));
                    return k < 0 ? valor : marca.replace(k, 1, valor);
                });
        }
        const bool completa = tipada.has_value();
        if (!tipada) {
            tipada = escrituraTipada(columnas_, db_.get(), lote, escritura);
        }
        if (tipada && !completa && verbo > n.desde) {
            const QString comunes = traducirTablasComunes(
                lote.tokens, n.desde, verbo, n.hasta,
                [&](int x, int y) { return traducir(lote.tokens, x, y, op).sql; });
            tipada = tipada->startsWith(QLatin1String("WITH "))
                         ? comunes + QStringLiteral(", ") + tipada->mid(5)
                         : comunes + QLatin1Char(' ') + *tipada;
        }
    } catch (const FalloSqlite& f) {
        lanzarDesdeSqlite(*this, f, p.verbo, p.destino);
    }
    QString sql;
    QString sinLocalizador;  // the SELECT without the row locator added to it
    if (tipada) {
        int i = verbo + 1;
        if (i < n.hasta && (lote.tokens[i].es("INTO") || lote.tokens[i].es("FROM"))) {
            ++i;
        }
        p.destino = leerNombreObjeto(lote.tokens, i, n.hasta);
        p.insertaSelect = p.verbo == QLatin1String("INSERT") &&
                          tipada->contains(QLatin1String("SELECT"), Qt::CaseInsensitive);
        sql = *tipada;
    } else {
        const Traduccion tr = traducir(lote.tokens, n.desde, n.hasta, op);
        exigirEsquemaEnFunciones(tr.funcionesSinEsquema);
        p.destino = tr.destino;
        p.asignaciones = tr.asignaciones;
        p.tiposExpresion = tr.tiposExpresion;
        p.insertaSelect = p.verbo == QLatin1String("INSERT") &&
                          tr.sql.contains(QLatin1String("SELECT"), Qt::CaseInsensitive);
        sql = tr.sql;
        sinLocalizador = sql;
        if (!tr.tablaUnica.isEmpty() && tr.posFrom >= 0 && esTabla(tr.tablaUnica)) {
            sql.insert(tr.posFrom, QStringLiteral(", ") + citar(tr.aliasUnico) +
                                       QStringLiteral(".rowid AS \"qx$rowid\" "));
            p.tablaBase = tr.tablaUnica;
        }
    }
    try {
        try {
            p.stmt = preparar(sql);
        } catch (const FalloProveedor&) {
            // A user allowed only some columns may not read the row's locator:
            // its rows come without one (not updatable through the recordset).
            if (p.tablaBase.isEmpty()) {
                throw;
            }
            p.tablaBase.clear();
            p.stmt = preparar(sinLocalizador);
        }
    } catch (const FalloSqlite& f) {
        lanzarDesdeSqlite(*this, f, p.verbo, p.destino);
    }
    p.claves = p.verbo != QLatin1String("SELECT") &&
               foraneas_.tieneClaves(
                   db_.get(), p.destino,
                   {guardia_.cambiosDeDisparadores(), generacionDisparadores_, versionDatos()});
    if (p.verbo == QLatin1String("SELECT") && p.asignaciones.isEmpty() && !tipada) {
        const int visibles = p.stmt.columnas() - (p.tablaBase.isEmpty() ? 0 : 1);
        bool declaradas = true;
        for (int i = 0; i < visibles && declaradas; ++i) {
            const char* decl = sqlite3_column_decltype(p.stmt.get(), i);
            declaradas = decl && *decl;
        }
        p.tiposExpresion.merge(
            tiposDelResultado(db_.get(), lote, n, tiposDe(lote, tiposVariables_), declaradas));
    }
    return lote.planes.emplace(n.desde, std::move(p)).first->second;
}

// "DELETE TOP (n) ...", "UPDATE TOP (n) ...", "INSERT TOP (n) ...": written
// once per statement as a write through a common table expression that picks
// the rows (a query over the SELECT for INSERT); its plan is kept with that copy.
const Lote* ConexionEmbebida::escrituraConTope(const Lote& lote, const Nodo& n) {
    if (n.tipo != Tipo::Delete && n.tipo != Tipo::Update && n.tipo != Tipo::Insert) {
        return nullptr;
    }
    const int verbo = verboTrasTablasComunes(lote.tokens, n.desde, n.hasta);
    if (verbo + 1 >= n.hasta || !lote.tokens[verbo + 1].es("TOP")) {
        return nullptr;
    }
    std::shared_ptr<Lote>& d = lote.derivados[n.desde];
    if (!d) {
        d = std::make_shared<Lote>();
        d->fuente = lote.fuente;
        d->firmas = lote.firmas;
        d->tokens = topeComoTablaComun(lote.tokens, n.desde, verbo, n.hasta);
        Nodo nodo;
        nodo.tipo = n.tipo;
        nodo.hasta = static_cast<int>(d->tokens.size());
        d->nodos = {nodo};
    }
    return d.get();
}

bool ConexionEmbebida::copiaSinChecks(Plan& p) {
    if (!p.insertaSelect) {
        return false;
    }
    // Worked out again only when the schema changed: plans are prepared before
    // their batch runs, and the batch itself (or another connection) may add a
    // check or a trigger to the target in between.
    const std::pair<quint64, qint64> esquema{
        generacion_, valorSql(db_.get(), QStringLiteral("PRAGMA schema_version")).toLongLong()};
    if (!p.copiaSinChecks || p.esquemaCopia != esquema) {
        p.copiaSinChecks = copiaDentroDeLargos(db_.get(), p.stmt.get());
        p.esquemaCopia = esquema;
    }
    return *p.copiaSinChecks;
}

void ConexionEmbebida::enlazarVariables(Sentencia& s) {
    const int n = sqlite3_bind_parameter_count(s.get());
    for (int i = 1; i <= n; ++i) {
        const char* crudo = sqlite3_bind_parameter_name(s.get(), i);
        if (!crudo) {
            continue;  // an index below a literal's "?N" in a later statement of the batch
        }
        if (crudo[0] == '?') {
            // A literal of the batch, bound in place.
            const int k = std::atoi(crudo + 1) - 1;
            s.bind(i, k >= 0 && k < static_cast<int>(parametros_.size())
                          ? parametros_[static_cast<std::size_t>(k)]
                          : QVariant());
            continue;
        }
        const QString nombre = QString::fromUtf8(crudo);
        auto it = variables_.find(nombre.toCaseFolded());
        if (it == variables_.end()) {
            s.reset();
            lanzarNativo(137,
                         QStringLiteral("Must declare the scalar variable \"%1\".").arg(nombre));
        }
        s.bind(i, it->second);
    }
}

// "SELECT ... INTO T FROM ...": the position of INTO in the outer select list.
int posicionInto(const Lote& lote, const Nodo& n) {
    if (n.tipo != Tipo::Select) {
        return -1;
    }
    int nivel = 0;
    for (int i = n.desde; i < n.hasta; ++i) {
        const Token& t = lote.tokens[i];
        if (t.simbolo('('))
            ++nivel;
        if (t.simbolo(')'))
            --nivel;
        if (nivel != 0)
            continue;
        if (t.es("FROM"))
            return -1;
        if (t.es("INTO"))
            return i;
    }
    return -1;
}

// SELECT ... INTO creates the table from the columns of the query, with their
// declared types, and fills it.
void ConexionEmbebida::correrSelectInto(const Lote& lote, const Nodo& n, int into) {
    int fin = into + 1;
    const QString tabla = leerNombreObjeto(lote.tokens, fin, n.hasta);
    if (tabla.isEmpty()) {
        lanzarSintaxis(lote.tokens[into].texto);
    }
    std::vector<Token> consulta(lote.tokens.begin() + n.desde, lote.tokens.begin() + into);
    consulta.insert(consulta.end(), lote.tokens.begin() + fin, lote.tokens.begin() + n.hasta);
    const Traduccion tr = traducir(consulta, 0, static_cast<int>(consulta.size()));
    const bool temporal = tabla.startsWith(QLatin1Char('#'));
    try {
        Sentencia s = guardia_.preparar(db_.get(), tr.sql);
        QStringList defs;
        std::vector<DefColumna> columnas;
        // An expression's column gets the type SQL Server gives the expression.
        const auto inferidos =
            tiposDelResultado(db_.get(), lote, n, tiposDe(lote, tiposVariables_), false);
        for (int i = 0; i < s.columnas(); ++i) {
            DefColumna c;
            c.nombre = QString::fromUtf8(sqlite3_column_name(s.get(), i));
            const char* decl = sqlite3_column_decltype(s.get(), i);
            c.tipo = leerTipo(decl ? QString::fromUtf8(decl) : QString());
            if (const auto it = inferidos.find(i); !c.tipo.conocido() && it != inferidos.end()) {
                c.tipo = leerTipo(it->second);
            }
            if (!c.tipo.conocido()) {
                c.tipo = TipoSql{};  // no declared type: any value keeps its own
            }
            defs << definicionSqlite(c);
            columnas.push_back(c);
        }
        const bool existe =
            temporal
                ? valorSql(db_.get(),
                           QStringLiteral("SELECT 1 FROM ") + esquemaTemporal(tabla) +
                               QStringLiteral(".sqlite_schema WHERE name = ?1 COLLATE NOCASE AND "
                                              "type = 'table'"),
                           tabla)
                      .isValid()
                : buscarCualquiera(db_.get(), tabla).has_value();
        if (existe) {
            ddl::yaExiste(tabla);
        }
        atomico(db_.get(), [&] {
            ejecutarSql(db_.get(), (temporal ? QStringLiteral("CREATE TABLE ") +
                                                   esquemaTemporal(tabla) + QLatin1Char('.')
                                             : QStringLiteral("CREATE TABLE ")) +
                                       citar(tabla) + QStringLiteral(" (") +
                                       defs.join(QStringLiteral(", ")) + QLatin1Char(')'));
            if (!temporal) {
                registrarObjeto(db_.get(), tabla, QStringLiteral("U"), 0, QString());
                std::vector<ColumnaDeclarada> declaradas;
                for (const DefColumna& c : columnas) {
                    if (c.tipo.conocido()) {
                        declaradas.push_back({c.nombre, c.tipo.texto(), false});
                    }
                }
                registrarColumnas(db_.get(), tabla, declaradas);
            }
            Sentencia llenar(db_.get(), QStringLiteral("INSERT INTO ") + citar(tabla) +
                                            QLatin1Char(' ') + tr.sql);
            enlazarVariables(llenar);
            while (llenar.step()) {
            }
            cuenta(sqlite3_changes(db_.get()));
        });
    } catch (const FalloSqlite& f) {
        lanzarDesdeSqlite(*this, f, QStringLiteral("INSERT"), tabla);
    }
    if (esTemporalGlobal(tabla)) {
        temporalGlobal(tabla, true);
    }
    esquemaCambiado();
}

void ConexionEmbebida::correrDml(const Lote& lote, const Nodo& n) {
    if (correrConFuncionesTabla(lote, n)) {
        return;
    }
    if (const int into = posicionInto(lote, n); into >= 0) {
        return correrSelectInto(lote, n, into);
    }
    if (const int salida = posicionSalida(lote, n); salida >= 0) {
        return correrConSalida(lote, n, salida);
    }
    if (const int exec = posicionInsertExec(lote, n); exec >= 0) {
        return correrInsertExec(lote, n, exec);
    }
    if (correrCurrentOf(lote, n)) {
        return;
    }
    if (n.tipo != Tipo::Select && correrConDisparadores(lote, n)) {
        return;
    }
    const long filas = correrPlan(plan(lote, n));
    if (filas >= 0) {
        cuenta(filas);
    }
}

long ConexionEmbebida::correrEscritura(Plan& p) {
    const auto pasos = [&] {
        while (p.stmt.step()) {
        }
    };
    try {
        pasos();
    } catch (const FalloSqlite& f) {
        if (p.verbo != QLatin1String("UPDATE") || !esFalloDeUnico(f)) {
            throw;
        }
        p.stmt.reset();
        enlazarVariables(p.stmt);
        reintentarSinUnicos(db_.get(), p.destino, f, pasos);
    }
    return sqlite3_changes(db_.get());
}

// A write on a table with foreign keys has them checked when it ends.
void ConexionEmbebida::conClaves(const Plan& p, const std::function<void()>& escritura) {
    if (p.claves) {
        foraneas_.correr(db_.get(), escritura);
    } else {
        escritura();
    }
}

long ConexionEmbebida::correrPlan(Plan& p) {
    if (copiaSinChecks(p)) {
        // A copy whose values already fit their columns (a table rebuild's)
        // skips the per-row length checks.
        try {
            long filas = 0;
            conClaves(p, [&] {
                filas = correrSinChecks(db_.get(), QString::fromUtf8(sqlite3_sql(p.stmt.get())),
                                        [this](Sentencia& s) { enlazarVariables(s); });
            });
            return filas;
        } catch (const FalloSqlite& f) {
            lanzarDesdeSqlite(*this, f, p.verbo, p.destino);
        }
    }
    enlazarVariables(p.stmt);
    long filas = -1;
    try {
        if (!p.asignaciones.isEmpty()) {
            for (const QString& v : p.asignaciones) {
                if (variables_.find(v) == variables_.end()) {
                    p.stmt.reset();
                    lanzarNativo(137,
                                 QStringLiteral("Must declare the scalar variable \"%1\".").arg(v));
                }
            }
            // SQL Server leaves the variables with the last row's values;
            // @@ROWCOUNT is the rows read (1 without FROM).
            long leidas = 0;
            while (p.stmt.step()) {
                ++leidas;
                for (int k = 0; k < p.asignaciones.size() && k < p.stmt.columnas(); ++k) {
                    asignarVariable(p.asignaciones[k], p.stmt.valor(k));
                }
            }
            sesion_.rowcount = leidas;
        } else if (p.stmt.columnas() > 0) {
            FilasCrudas r = leerFilasCrudas(p.stmt, p.tablaBase);
            for (const auto& [k, tipo] : p.tiposExpresion) {
                const auto i = static_cast<std::size_t>(k);
                // Over a declared type too: a UNION's column is declared as its
                // first operand's, and takes the common type of all of them.
                if (i < r.tipos.size()) {
                    const TipoSql t = leerTipo(tipo);
                    if (valoresCaben(t, r.filas, i)) {
                        r.tipos[i] = t;
                    }
                }
            }
            recortarTextosLargos(r, sesion_.textSize);
            resultado(armarFilas(std::move(r)));
        } else {
            conClaves(p, [&] { filas = correrEscritura(p); });
        }
        p.stmt.reset();
    } catch (const FalloSqlite& f) {
        p.stmt.reset();
        lanzarDesdeSqlite(*this, f, p.verbo, p.destino);
    }
    return filas;
}

}  // namespace ado::embedded
