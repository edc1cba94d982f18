// Running a batch: statement by statement, with SQL Server's rules for which
// errors end only the statement and which end the whole batch.
#include "ado/embedded/Catalogo.h"
#include "ado/embedded/ConexionEmbebida.h"
#include "ado/embedded/Definiciones.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/Traductor.h"

#include <cstdlib>

namespace ado::embedded {

namespace {

constexpr std::size_t kMaxLotes = 512;

bool primeraPalabra(const Lote& l, const Nodo& n, int desplazamiento, const char* w) {
    const int i = n.desde + desplazamiento;
    return i < n.hasta && l.tokens[i].es(w);
}

// CREATE VIEW / TRIGGER / PROCEDURE must open their batch.
void exigirPrimero(const Lote& l) {
    for (std::size_t k = 1; k < l.nodos.size(); ++k) {
        const Nodo& n = l.nodos[k];
        if (n.tipo != Tipo::Create && n.tipo != Tipo::Alter) {
            continue;
        }
        for (const char* w : {"VIEW", "TRIGGER", "PROCEDURE", "PROC", "FUNCTION"}) {
            for (int d = 1; d <= 3; ++d) {
                if (primeraPalabra(l, n, d, w)) {
                    lanzarNativo(
                        111, QStringLiteral("'%1 %2' must be the first statement in a query batch.")
                                 .arg(l.tokens[n.desde].texto.toUpper(), QString::fromLatin1(w)));
                }
            }
        }
    }
}

}  // namespace

namespace {

std::vector<Token> tokenizarLote(const QString& sql) {
    try {
        return tokenizar(sql);
    } catch (const ErrorLexico& e) {
        if (e.cerca.startsWith(QLatin1Char('\'')) || e.cerca.startsWith(QLatin1String("N'"))) {
            const QString resto = e.cerca.mid(e.cerca.indexOf(QLatin1Char('\'')) + 1);
            throw FalloProveedor{
                {errorNativo(105, QStringLiteral("Unclosed quotation mark after the "
                                                 "character string '%1'.")
                                      .arg(resto)),
                 errorNativo(102, QStringLiteral("Incorrect syntax near '%1'.").arg(resto))}};
        }
        if (e.cerca.startsWith(QLatin1String("/*"))) {
            lanzarNativo(113, QStringLiteral("Missing end comment mark '*/'."));
        }
        lanzarSintaxis(e.cerca);
    }
}

bool comparacion(const Token& t) {
    if (t.clase != Clase::Simbolo) {
        return t.es("LIKE");
    }
    for (const char* x : {"=", "<>", "<", ">", "<=", ">=", "!=", "!<", "!>"}) {
        if (t.texto == QLatin1String(x)) {
            return true;
        }
    }
    return false;
}

bool continuaExpresion(const Token& t) {
    if (t.clase == Clase::Simbolo) {
        for (const char* x : {"+", "-", "*", "/", "%", "||", ".", "(", "&", "|", "^"}) {
            if (t.texto == QLatin1String(x)) {
                return true;
            }
        }
        return false;
    }
    return t.es("COLLATE");
}

// Literals that are whole values (compared, assigned or listed in VALUES) in a
// batch of DML only. Statements that differ only in them share one prepared
// plan, the values being bound: SQL Server's simple parameterization.
std::vector<std::pair<int, QVariant>> valoresLiterales(const std::vector<Token>& t,
                                                       const std::vector<Nodo>& nodos) {
    std::vector<std::pair<int, QVariant>> out;
    for (const Nodo& n : nodos) {
        if (!(n.tipo == Tipo::Select || n.tipo == Tipo::Insert || n.tipo == Tipo::Update ||
              n.tipo == Tipo::Delete)) {
            return {};
        }
    }
    const int total = static_cast<int>(t.size());
    int nivel = 0;
    int nivelValores = -1;
    bool listaValores = false;
    for (int i = 0; i < total; ++i) {
        const Token& k = t[i];
        if (k.simbolo('(')) {
            const bool abreValores =
                i > 0 &&
                (t[i - 1].es("VALUES") || (listaValores && nivel == 0 && t[i - 1].simbolo(',')));
            ++nivel;
            if (abreValores) {
                nivelValores = nivel;
            }
            continue;
        }
        if (k.simbolo(')')) {
            if (nivel == nivelValores) {
                nivelValores = -1;
            }
            --nivel;
            continue;
        }
        if (k.es("VALUES")) {
            listaValores = true;
        } else if (nivel == 0 &&
                   (k.es("SELECT") || k.es("INSERT") || k.es("UPDATE") || k.es("DELETE"))) {
            listaValores = false;
        }
        if ((k.clase != Clase::Cadena && k.clase != Clase::Numero) || i == 0) {
            continue;
        }
        const Token& previo = t[i - 1];
        const bool enLista = nivel == nivelValores && (previo.simbolo('(') || previo.simbolo(','));
        if (!(comparacion(previo) || enLista) || (i + 1 < total && continuaExpresion(t[i + 1]))) {
            continue;
        }
        QVariant v;
        if (k.clase == Clase::Cadena) {
            v = QVariant(QString(k.texto.constData(), k.texto.size()));
        } else {
            bool ok = false;
            const qlonglong entero = k.texto.toLongLong(&ok);
            if (ok) {
                v = QVariant(entero);
            } else {
                const double d = k.texto.toDouble(&ok);
                if (!ok) {
                    continue;
                }
                v = QVariant(d);
            }
        }
        out.emplace_back(i, v);
    }
    return out;
}

}  // namespace

std::shared_ptr<Lote> ConexionEmbebida::analizar(const QString& sql) {
    parametros_.clear();
    auto it = lotes_.find(sql);
    if (it != lotes_.end()) {
        return it->second;
    }
    // Tokens point into the text, and the cache keeps both: own a copy of it
    // whatever storage the caller's string has.
    const QString fuente(sql.constData(), sql.size());
    std::vector<Token> tokens = tokenizarLote(fuente);
    std::vector<Nodo> nodos = analizarLote(tokens);
    const auto valores = valoresLiterales(tokens, nodos);
    QString clave = fuente;
    if (!valores.empty()) {
        // The batch's text with "?" for each value: the key of its shared plan.
        clave = QStringLiteral("\x01");
        int desde = 0;
        for (const auto& [indice, valor] : valores) {
            clave += QStringView(fuente).mid(desde, tokens[indice].inicio - desde);
            clave += QLatin1Char('?');
            desde = tokens[indice].fin;
            parametros_.push_back(valor);
        }
        clave += QStringView(fuente).mid(desde);
        auto cacheado = lotes_.find(clave);
        if (cacheado != lotes_.end()) {
            return cacheado->second;
        }
        for (std::size_t k = 0; k < valores.size(); ++k) {
            Token& p = tokens[valores[k].first];
            p.clase = Clase::Variable;
            p.texto = QLatin1Char('?') + QString::number(k + 1);
        }
    }
    auto lote = std::make_shared<Lote>();
    lote->fuente = fuente;
    lote->tokens = std::move(tokens);
    lote->nodos = std::move(nodos);
    exigirPrimero(*lote);
    verificar(*lote, lote->nodos);
    if (lotes_.size() >= kMaxLotes) {
        lotes_.clear();
    }
    lotes_.emplace(clave, lote);
    return lote;
}

int posicionInto(const Lote& lote, const Nodo& n);

// SQL Server compiles the whole batch before running it: a syntax error in any
// statement runs nothing. Names are resolved later, statement by statement.
void ConexionEmbebida::verificar(const Lote& lote, const std::vector<Nodo>& nodos) {
    for (const Nodo& n : nodos) {
        if ((n.tipo == Tipo::Select && posicionInto(lote, n) < 0) || n.tipo == Tipo::Insert ||
            n.tipo == Tipo::Update || n.tipo == Tipo::Delete) {
            try {
                plan(lote, n);
            } catch (const FalloProveedor& f) {
                if (!f.records.empty() && f.records.front().NativeError == 102) {
                    throw;
                }
            }
        }
        verificar(lote, n.hijos);
    }
}

ResultadoLote ConexionEmbebida::ejecutar(const QString& sql, int timeoutSeconds) {
    comprobarEnlace();
    conLimite_ = timeoutSeconds > 0;
    limite_ = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    Corrida c;
    corrida_ = &c;
    variables_.clear();
    struct Fin {
        ConexionEmbebida* c;
        ~Fin() {
            c->corrida_ = nullptr;
            c->conLimite_ = false;
        }
    } fin{this};
    const std::shared_ptr<Lote> lote = analizar(sql);
    try {
        correrLote(*lote);
    } catch (const FinLote&) {
    }
    sincronizarTransaccion();
    if (!c.errores.empty()) {
        std::vector<Error> registros = c.errores;
        registros.insert(registros.end(), c.mensajes.begin(), c.mensajes.end());
        throw FalloProveedor{std::move(registros)};
    }
    ResultadoLote r;
    r.filas = std::move(c.filas);
    r.recordsAffected = c.afectados;
    r.messages = std::move(c.mensajes);
    return r;
}

void ConexionEmbebida::ejecutarAnidado(const QString& sql) {
    if (++profundidad_ > 32) {
        --profundidad_;
        lanzarNativo(217,
                     QStringLiteral("Maximum stored procedure, function, trigger, or view nesting "
                                    "level exceeded (limit 32)."));
    }
    struct Salida {
        int& p;
        ~Salida() { --p; }
    } salida{profundidad_};
    const std::shared_ptr<Lote> lote = analizar(sql);
    correrLote(*lote);
}

void ConexionEmbebida::correrLote(const Lote& lote) {
    for (const Nodo& n : lote.nodos) {
        try {
            try {
                correrNodo(lote, n);
            } catch (const FalloSqlite& s) {
                // A failure inside a schema change or a transaction statement.
                lanzarDesdeSqlite(*this, s);
            }
        } catch (const FalloProveedor& f) {
            corrida_->errores.insert(corrida_->errores.end(), f.records.begin(), f.records.end());
            bool fin = f.records.empty() || abortaLote(f.records.front().NativeError);
            if (sesion_.xactAbort && sesion_.trancount > 0) {
                if (!sqlite3_get_autocommit(db_.get())) {
                    sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
                }
                sesion_.trancount = 0;
                fin = true;
            }
            for (const Error& e : f.records) {
                if (e.NativeError == 3609) {
                    if (sesion_.trancount > 0 && !sqlite3_get_autocommit(db_.get())) {
                        sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
                    }
                    sesion_.trancount = 0;
                    fin = true;
                }
            }
            sincronizarTransaccion();
            if (fin) {
                throw FinLote{};
            }
        }
    }
}

void ConexionEmbebida::correrNodo(const Lote& lote, const Nodo& n) {
    switch (n.tipo) {
        case Tipo::Select:
        case Tipo::Insert:
        case Tipo::Update:
        case Tipo::Delete:
            return correrDml(lote, n);
        case Tipo::Bloque:
            for (const Nodo& h : n.hijos) {
                correrNodo(lote, h);
            }
            return;
        case Tipo::If:
            if (evaluarCondicion(lote, n.condDesde, n.condHasta)) {
                correrNodo(lote, n.hijos[0]);
            } else if (n.hijos.size() > 1) {
                correrNodo(lote, n.hijos[1]);
            }
            return;
        case Tipo::BeginTran:
            return iniciarTransaccion();
        case Tipo::Commit:
            return confirmarTransaccion();
        case Tipo::Rollback:
            return revertirTransaccion();
        case Tipo::Exec:
            return correrExec(lote, n);
        case Tipo::Create:
            return ejecutarCreate(*this, lote, n);
        case Tipo::Alter:
            return ejecutarAlter(*this, lote, n);
        case Tipo::Drop:
            return ejecutarDrop(*this, lote, n);
        case Tipo::Truncate:
            return ejecutarTruncate(*this, lote, n);
        case Tipo::Set:
            return correrSet(lote, n);
        case Tipo::Declare:
            return correrDeclare(lote, n);
        case Tipo::Print:
            mensaje(Error{0, evaluar(lote, n.desde + 1, n.hasta).toString(), 0,
                          QStringLiteral("01000"), kFuente});
            return;
        case Tipo::Raiserror:
            return correrRaiserror(lote, n);
        case Tipo::Use:
            return correrUse(lote, n);
        case Tipo::Return:
            throw FinLote{};
        case Tipo::Permisos:
            return;  // the embedded server keeps no permissions
    }
}

Plan& ConexionEmbebida::plan(const Lote& lote, const Nodo& n) {
    auto it = lote.planes.find(n.desde);
    if (it != lote.planes.end()) {
        return it->second;
    }
    const Traduccion tr = traducir(lote.tokens, n.desde, n.hasta);
    Plan p;
    p.verbo = lote.tokens[n.desde].texto.toUpper();
    p.destino = tr.destino;
    p.asignaciones = tr.asignaciones;
    QString sql = tr.sql;
    if (!tr.tablaUnica.isEmpty() && tr.posFrom >= 0 && esTabla(tr.tablaUnica)) {
        sql.insert(tr.posFrom, QStringLiteral(", ") + citar(tr.aliasUnico) +
                                   QStringLiteral(".rowid AS \"qx$rowid\" "));
        p.tablaBase = tr.tablaUnica;
    }
    try {
        p.stmt = Sentencia(db_.get(), sql);
    } catch (const FalloSqlite& f) {
        lanzarDesdeSqlite(*this, f, p.verbo, p.destino);
    }
    return lote.planes.emplace(n.desde, std::move(p)).first->second;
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
        Sentencia s(db_.get(), tr.sql);
        QStringList defs;
        std::vector<DefColumna> columnas;
        for (int i = 0; i < s.columnas(); ++i) {
            DefColumna c;
            c.nombre = QString::fromUtf8(sqlite3_column_name(s.get(), i));
            const char* decl = sqlite3_column_decltype(s.get(), i);
            c.tipo = leerTipo(decl ? QString::fromUtf8(decl) : QString());
            if (!c.tipo.conocido()) {
                c.tipo = TipoSql{};  // no declared type: any value keeps its own
            }
            defs << definicionSqlite(c);
            columnas.push_back(c);
        }
        const bool existe =
            temporal ? valorSql(db_.get(),
                                QStringLiteral("SELECT 1 FROM temp.sqlite_schema WHERE name = ?1"),
                                tabla)
                           .isValid()
                     : buscarCualquiera(db_.get(), tabla).has_value();
        if (existe) {
            lanzarNativo(2714,
                         QStringLiteral("There is already an object named '%1' in the database.")
                             .arg(tabla));
        }
        atomico(db_.get(), [&] {
            ejecutarSql(db_.get(), (temporal ? QStringLiteral("CREATE TEMP TABLE ")
                                             : QStringLiteral("CREATE TABLE ")) +
                                       citar(tabla) + QStringLiteral(" (") +
                                       defs.join(QStringLiteral(", ")) + QLatin1Char(')'));
            if (!temporal) {
                registrarObjeto(db_.get(), tabla, QStringLiteral("U"), 0, QString());
                for (const DefColumna& c : columnas) {
                    if (c.tipo.conocido()) {
                        registrarColumna(db_.get(), tabla, c.nombre, c.tipo.texto(), false);
                    }
                }
            }
            Sentencia llenar(db_.get(), QStringLiteral("INSERT INTO ") + citar(tabla) +
                                            QLatin1Char(' ') + tr.sql);
            enlazarVariables(llenar);
            while (llenar.step()) {
            }
            if (!sesion_.nocount) {
                corrida_->afectados = qMax(0L, corrida_->afectados) + sqlite3_changes(db_.get());
            }
        });
    } catch (const FalloSqlite& f) {
        lanzarDesdeSqlite(*this, f, QStringLiteral("INSERT"), tabla);
    }
    esquemaCambiado();
}

void ConexionEmbebida::correrDml(const Lote& lote, const Nodo& n) {
    if (const int into = posicionInto(lote, n); into >= 0) {
        return correrSelectInto(lote, n, into);
    }
    Plan& p = plan(lote, n);
    enlazarVariables(p.stmt);
    try {
        if (!p.asignaciones.isEmpty()) {
            for (const QString& v : p.asignaciones) {
                if (variables_.find(v) == variables_.end()) {
                    p.stmt.reset();
                    lanzarNativo(137,
                                 QStringLiteral("Must declare the scalar variable \"%1\".").arg(v));
                }
            }
            // SQL Server leaves the variables with the last row's values.
            while (p.stmt.step()) {
                for (int k = 0; k < p.asignaciones.size() && k < p.stmt.columnas(); ++k) {
                    variables_[p.asignaciones[k]] = p.stmt.valor(k);
                }
            }
        } else if (p.stmt.columnas() > 0) {
            Filas f = leerFilas(p.stmt, p.tablaBase);
            if (!corrida_->filas) {
                corrida_->filas = std::move(f);
            }
        } else {
            while (p.stmt.step()) {
            }
            if (!sesion_.nocount) {
                corrida_->afectados = qMax(0L, corrida_->afectados) + sqlite3_changes(db_.get());
            }
        }
        p.stmt.reset();
    } catch (const FalloSqlite& f) {
        p.stmt.reset();
        lanzarDesdeSqlite(*this, f, p.verbo, p.destino);
    }
}

QVariant ConexionEmbebida::evaluar(const Lote& lote, int a, int b) {
    if (a >= b) {
        lanzarSintaxis(lote.tokens[qMax(0, a - 1)].texto);
    }
    const int clave = -1 - a;
    auto it = lote.planes.find(clave);
    if (it == lote.planes.end()) {
        const Traduccion tr = traducir(lote.tokens, a, b);
        Plan p;
        try {
            p.stmt = Sentencia(db_.get(), QStringLiteral("SELECT ") + tr.sql);
        } catch (const FalloSqlite& f) {
            lanzarDesdeSqlite(*this, f);
        }
        it = lote.planes.emplace(clave, std::move(p)).first;
    }
    Sentencia& s = it->second.stmt;
    enlazarVariables(s);
    try {
        const QVariant v = s.step() ? s.valor(0) : QVariant();
        s.reset();
        return v;
    } catch (const FalloSqlite& f) {
        s.reset();
        lanzarDesdeSqlite(*this, f);
    }
}

bool ConexionEmbebida::evaluarCondicion(const Lote& lote, int a, int b) {
    // SQL Server's IF is true only when the condition is TRUE (not unknown).
    const int clave = -100000 - a;
    auto it = lote.planes.find(clave);
    if (it == lote.planes.end()) {
        const Traduccion tr = traducir(lote.tokens, a, b);
        Plan p;
        try {
            p.stmt = Sentencia(db_.get(), QStringLiteral("SELECT CASE WHEN (") + tr.sql +
                                              QStringLiteral(") THEN 1 ELSE 0 END"));
        } catch (const FalloSqlite& f) {
            lanzarDesdeSqlite(*this, f);
        }
        it = lote.planes.emplace(clave, std::move(p)).first;
    }
    Sentencia& s = it->second.stmt;
    enlazarVariables(s);
    try {
        const bool r = s.step() && s.entero(0) == 1;
        s.reset();
        return r;
    } catch (const FalloSqlite& f) {
        s.reset();
        lanzarDesdeSqlite(*this, f);
    }
}

void ConexionEmbebida::correrExec(const Lote& lote, const Nodo& n) {
    const auto& t = lote.tokens;
    int i = n.desde;
    if (t[i].es("EXEC") || t[i].es("EXECUTE")) {
        ++i;
    }
    if (i < n.hasta && t[i].simbolo('(')) {
        int nivel = 0;
        int c = i;
        for (; c < n.hasta; ++c) {
            if (t[c].simbolo('('))
                ++nivel;
            if (t[c].simbolo(')') && --nivel == 0)
                break;
        }
        if (c >= n.hasta) {
            lanzarSintaxis(t[n.hasta - 1].texto);
        }
        const QString sql = evaluar(lote, i + 1, c).toString();
        ejecutarAnidado(sql);
        return;
    }
    if (i + 1 < n.hasta && t[i].clase == Clase::Variable && t[i + 1].simbolo('=')) {
        i += 2;  // "EXEC @resultado = procedure"
    }
    const int inicioNombre = i;
    const QString proc = leerNombreObjeto(t, i, n.hasta);
    if (proc.isEmpty()) {
        lanzarSintaxis(i < n.hasta ? t[i].texto : t[n.desde].texto);
    }
    QStringList args;
    int desde = i;
    int nivel = 0;
    for (int k = i; k <= n.hasta; ++k) {
        if (k < n.hasta && t[k].simbolo('('))
            ++nivel;
        if (k < n.hasta && t[k].simbolo(')'))
            --nivel;
        if (k == n.hasta || (nivel == 0 && t[k].simbolo(','))) {
            int a = desde;
            if (a + 1 < k && t[a].clase == Clase::Variable && t[a + 1].simbolo('=')) {
                a += 2;  // "@objname = 'x'"
            }
            if (a < k) {
                args << evaluar(lote, a, k).toString();
            }
            desde = k + 1;
        }
    }
    if (proc.compare(QLatin1String("sp_rename"), Qt::CaseInsensitive) == 0) {
        if (args.size() < 2) {
            lanzarNativo(201, QStringLiteral("Procedure or function 'sp_rename' expects parameter "
                                             "'@newname', which was not supplied."));
        }
        spRename(*this, args[0], args[1], args.value(2));
        return;
    }
    Q_UNUSED(inicioNombre);
    lanzarNativo(2812, QStringLiteral("Could not find stored procedure '%1'.").arg(proc));
}

void ConexionEmbebida::correrSet(const Lote& lote, const Nodo& n) {
    const auto& t = lote.tokens;
    const int i = n.desde + 1;
    if (i >= n.hasta) {
        lanzarSintaxis(t[n.desde].texto);
    }
    if (t[i].clase == Clase::Variable) {
        if (i + 1 >= n.hasta || !t[i + 1].simbolo('=')) {
            lanzarSintaxis(t[qMin(i + 1, n.hasta - 1)].texto);
        }
        const QString clave = t[i].texto.toCaseFolded();
        if (variables_.find(clave) == variables_.end()) {
            lanzarNativo(
                137, QStringLiteral("Must declare the scalar variable \"%1\".").arg(t[i].texto));
        }
        variables_[clave] = evaluar(lote, i + 2, n.hasta);
        return;
    }
    static const char* aceptadas[] = {"NOCOUNT",
                                      "ANSI_NULLS",
                                      "QUOTED_IDENTIFIER",
                                      "ANSI_PADDING",
                                      "ANSI_WARNINGS",
                                      "ARITHABORT",
                                      "CONCAT_NULL_YIELDS_NULL",
                                      "NUMERIC_ROUNDABORT",
                                      "ANSI_NULL_DFLT_ON",
                                      "DATEFORMAT",
                                      "DATEFIRST",
                                      "LANGUAGE",
                                      "XACT_ABORT",
                                      "TRANSACTION",
                                      "IDENTITY_INSERT",
                                      "LOCK_TIMEOUT",
                                      "DEADLOCK_PRIORITY",
                                      "TEXTSIZE",
                                      "IMPLICIT_TRANSACTIONS",
                                      "CURSOR_CLOSE_ON_COMMIT",
                                      "ROWCOUNT",
                                      "STATISTICS"};
    if (t[i].es("NOCOUNT") && i + 1 < n.hasta) {
        sesion_.nocount = t[i + 1].es("ON");
        return;
    }
    if (t[i].es("XACT_ABORT") && i + 1 < n.hasta) {
        sesion_.xactAbort = t[i + 1].es("ON");
        return;
    }
    for (const char* w : aceptadas) {
        if (t[i].es(w)) {
            if (t[i].es("ROWCOUNT") && !(i + 1 < n.hasta && t[i + 1].texto == QLatin1String("0"))) {
                lanzarSintaxis(t[i].texto);  // a row cap on every statement is not supported
            }
            if (t[i].es("IMPLICIT_TRANSACTIONS") && i + 1 < n.hasta && t[i + 1].es("ON")) {
                lanzarSintaxis(t[i].texto);
            }
            return;
        }
    }
    lanzarSintaxis(t[i].texto);
}

void ConexionEmbebida::correrDeclare(const Lote& lote, const Nodo& n) {
    const auto& t = lote.tokens;
    int i = n.desde + 1;
    while (i < n.hasta) {
        if (t[i].clase != Clase::Variable) {
            lanzarSintaxis(t[i].texto);
        }
        const QString clave = t[i].texto.toCaseFolded();
        ++i;
        if (i < n.hasta && t[i].es("AS"))
            ++i;
        if (i < n.hasta && (t[i].es("TABLE") || t[i].es("CURSOR"))) {
            lanzarSintaxis(t[i].texto);
        }
        ++i;  // the type
        if (i < n.hasta && t[i].simbolo('(')) {
            while (i < n.hasta && !t[i].simbolo(')'))
                ++i;
            ++i;
        }
        QVariant valor;
        if (i < n.hasta && t[i].simbolo('=')) {
            int fin = i + 1;
            int nivel = 0;
            for (; fin < n.hasta; ++fin) {
                if (t[fin].simbolo('('))
                    ++nivel;
                if (t[fin].simbolo(')'))
                    --nivel;
                if (nivel == 0 && t[fin].simbolo(','))
                    break;
            }
            valor = evaluar(lote, i + 1, fin);
            i = fin;
        }
        variables_[clave] = valor;
        if (i < n.hasta && t[i].simbolo(',')) {
            ++i;
        } else if (i < n.hasta) {
            lanzarSintaxis(t[i].texto);
        }
    }
}

void ConexionEmbebida::correrRaiserror(const Lote& lote, const Nodo& n) {
    const auto& t = lote.tokens;
    int i = n.desde + 1;
    if (i >= n.hasta || !t[i].simbolo('(')) {
        lanzarSintaxis(i < n.hasta ? t[i].texto : t[n.desde].texto);
    }
    std::vector<std::pair<int, int>> args;
    int desde = i + 1;
    int nivel = 0;
    int k = i;
    for (; k < n.hasta; ++k) {
        if (t[k].simbolo('('))
            ++nivel;
        if (t[k].simbolo(')') && --nivel == 0) {
            args.push_back({desde, k});
            break;
        }
        if (nivel == 1 && t[k].simbolo(',')) {
            args.push_back({desde, k});
            desde = k + 1;
        }
    }
    if (args.size() < 3) {
        lanzarSintaxis(t[qMin(k, n.hasta - 1)].texto);
    }
    const QString texto = evaluar(lote, args[0].first, args[0].second).toString();
    const int severidad = evaluar(lote, args[1].first, args[1].second).toInt();
    if (severidad > 10) {
        lanzarNativo(50000, texto);
    }
    mensaje(Error{0, texto, 50000, QStringLiteral("01000"), kFuente});
}

void ConexionEmbebida::correrUse(const Lote& lote, const Nodo& n) {
    int i = n.desde + 1;
    const QString base = leerNombreObjeto(lote.tokens, i, n.hasta);
    if (base.isEmpty()) {
        lanzarSintaxis(lote.tokens[n.desde].texto);
    }
    lote.planes.clear();
    setDefaultDatabase(base);
    mensaje(Error{0, QStringLiteral("Changed database context to '%1'.").arg(sesion_.base), 5701,
                  QStringLiteral("01000"), kFuente});
}

}  // namespace ado::embedded
