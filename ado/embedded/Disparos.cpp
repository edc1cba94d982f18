// Running a write statement with the triggers of its table or view: the
// statement runs (or, under INSTEAD OF, only has its rows described) with
// its rows captured, then each trigger's body runs once, in the statement's
// transaction, with `inserted` and `deleted` holding those rows. SQL Server's
// rules: a trigger runs with XACT_ABORT on, never sets itself off again
// directly, counts in @@NESTLEVEL (217 past 32), and a trigger that ends the
// transaction ends the batch (3609) once it returns.
#include "ado/embedded/ConexionEmbebida.h"
#include "ado/embedded/Disparadores.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/Traductor.h"

namespace ado::embedded {

namespace {

char verboDe(Tipo t) {
    return t == Tipo::Insert ? 'I' : t == Tipo::Update ? 'U' : 'D';
}

// The column an UPDATE's SET item writes: "c = x", "T.c = x", "c += x",
// "@v = c = x"; empty for "@v = x".
QString columnaDeItem(const std::vector<Token>& t, int a, int b) {
    static const QStringList asignaciones{"=",  "+=", "-=", "*=", "/=",
                                          "%=", "&=", "|=", "^="};
    for (int k = a; k < b; ++k) {
        if (t[k].clase != Clase::Simbolo || !asignaciones.contains(t[k].texto)) {
            continue;
        }
        int c = k - 1;
        if (c > a && t[k].texto == QLatin1String("=") && t[c].clase == Clase::Simbolo) {
            --c;  // a compound assignment written as two symbols
        }
        if (c >= a && t[c].clase != Clase::Variable && t[c].clase != Clase::Simbolo) {
            return t[c].texto;
        }
    }
    return QString();
}

// UPDATE(column) of each column: every one for an INSERT, none for a
// DELETE, those in the SET list for an UPDATE.
std::vector<bool> actualizadas(const Lote& lote, const Nodo& n, char verbo,
                               const QStringList& columnas) {
    std::vector<bool> out(static_cast<std::size_t>(columnas.size()), verbo == 'I');
    if (verbo != 'U') {
        return out;
    }
    const auto& t = lote.tokens;
    int i = buscarEnNivel(t, n.desde, n.hasta, [&](int k) { return t[k].es("SET"); });
    const int fin = buscarEnNivel(t, i, n.hasta, [&](int k) {
        return t[k].es("FROM") || t[k].es("WHERE") || t[k].es("OUTPUT") || t[k].es("OPTION");
    });
    for (++i; i < fin;) {
        const int coma = buscarEnNivel(t, i, fin, [&](int k) { return t[k].simbolo(','); });
        const QString columna = columnaDeItem(t, i, coma);
        for (int c = 0; c < columnas.size(); ++c) {
            if (columnas[c].compare(columna, Qt::CaseInsensitive) == 0) {
                out[static_cast<std::size_t>(c)] = true;
            }
        }
        i = coma + 1;
    }
    return out;
}

// The rows of a set's temp table, kept while a trigger set off by the same
// table's statement runs and put back after it.
struct Reserva {
    QString tabla;
    std::vector<std::vector<QVariant>> filas;
};

Reserva reservar(sqlite3* db, const QString& tabla) {
    Reserva r{tabla, {}};
    Sentencia s(db, QStringLiteral("SELECT * FROM ") + tabla);
    while (s.step()) {
        std::vector<QVariant> fila;
        for (int i = 0; i < s.columnas(); ++i) {
            fila.push_back(s.valor(i));
        }
        r.filas.push_back(std::move(fila));
    }
    return r;
}

void devolver(sqlite3* db, const Reserva& r) {
    ejecutarSql(db, QStringLiteral("DELETE FROM ") + r.tabla);
    if (r.filas.empty()) {
        return;
    }
    QStringList marcas;
    for (std::size_t i = 0; i < r.filas.front().size(); ++i) {
        marcas << QStringLiteral("?");
    }
    Sentencia s(db, QStringLiteral("INSERT INTO ") + r.tabla + QStringLiteral(" VALUES (") +
                        marcas.join(QLatin1Char(',')) + QLatin1Char(')'));
    for (const auto& fila : r.filas) {
        for (std::size_t i = 0; i < fila.size(); ++i) {
            s.bind(static_cast<int>(i) + 1, fila[i]);
        }
        s.step();
        s.reset();
    }
}

}  // namespace

QString ConexionEmbebida::destinoEscritura(const Lote& lote, const Nodo& n) {
    const auto& t = lote.tokens;
    int i = n.desde + 1;
    if (i < n.hasta && t[i].es("TOP") && i + 1 < n.hasta && t[i + 1].simbolo('(')) {
        i = cierreParentesis(t, i + 1, n.hasta) + 1;
    }
    if (i < n.hasta && (t[i].es("INTO") || t[i].es("FROM"))) {
        ++i;
    }
    const QString nombre = leerNombreObjeto(t, i, n.hasta);
    if (nombre.isEmpty() || nombre.startsWith(QLatin1Char('#')) ||
        nombre.startsWith(QLatin1Char('@')) || buscarConDisparadores(nombre)) {
        return nombre;
    }
    // "UPDATE a SET ... FROM T a", "DELETE a FROM T AS a": the alias's table.
    // Read from the tokens alone: nearly every statement names no alias, and
    // each one must not cost a catalogue query.
    for (int k = i + 1; k < n.hasta; ++k) {
        if (t[k].texto.size() != nombre.size() ||
            t[k].texto.compare(nombre, Qt::CaseInsensitive) != 0 || !t[k].esNombre()) {
            continue;
        }
        const int antes = t[k - 1].es("AS") ? k - 2 : k - 1;
        if (antes > i && t[antes].esNombre() && !t[antes - 1].simbolo('.') &&
            !t[antes].es("AS")) {
            return t[antes].texto;
        }
        if (antes > i + 1 && t[antes].esNombre() && t[antes - 1].simbolo('.')) {
            return t[antes].texto;  // "FROM dbo.T a"
        }
    }
    return nombre;
}

unsigned int ConexionEmbebida::versionDatos() {
    if (!versionDatos_) {
        versionDatos_ =
            Sentencia(db_.get(), QStringLiteral("PRAGMA data_version"), Sentencia::Vida::Larga);
    }
    versionDatos_.step();
    const auto version = static_cast<unsigned int>(versionDatos_.entero(0));
    versionDatos_.reset();
    return version;
}

void ConexionEmbebida::vigenciaDisparadores() {
    // Another connection's commit may have made or changed a trigger; this
    // connection's own changes of them bump generacionDisparadores_, while a
    // new table, view or index leaves what is known as it was.
    const unsigned int version = versionDatos();
    if (conDisparadores_.generacion != generacionDisparadores_ ||
        conDisparadores_.version != version) {
        conDisparadores_.alguno.reset();
        conDisparadores_.objetos.clear();
        conDisparadores_.cascadas.clear();
        conDisparadores_.generacion = generacionDisparadores_;
        conDisparadores_.version = version;
    }
}

std::optional<Objeto> ConexionEmbebida::objetoConDisparadores(const QString& nombre) {
    vigenciaDisparadores();
    return buscarConDisparadores(nombre);
}

bool ConexionEmbebida::hayDisparadores() {
    // Asked once until triggers change: a script that creates many tables and
    // fills each one would otherwise look every new table up, each time with
    // a statement compiled anew for the changed schema.
    if (!conDisparadores_.alguno) {
        conDisparadores_.alguno =
            valorSql(db_.get(), QStringLiteral("SELECT 1 FROM qx_objetos d JOIN qx_opciones e ON "
                                               "e.objeto = d.id AND e.opcion = 'EVENTOS' WHERE "
                                               "d.xtype = 'TR' LIMIT 1"))
                .isValid();
    }
    return *conDisparadores_.alguno;
}

std::optional<Objeto> ConexionEmbebida::buscarConDisparadores(const QString& nombre) {
    if (!hayDisparadores()) {
        return std::nullopt;
    }
    const QString clave = nombre.toCaseFolded();
    auto it = conDisparadores_.objetos.find(clave);
    if (it != conDisparadores_.objetos.end()) {
        return it->second;
    }
    std::optional<Objeto> hallado;
    Sentencia s(db_.get(), QStringLiteral(
                               "SELECT o.id, o.name, o.xtype FROM qx_objetos o WHERE o.name = ?1 "
                               "AND o.xtype IN ('U', 'V') AND EXISTS (SELECT 1 FROM qx_objetos d "
                               "JOIN qx_opciones e ON e.objeto = d.id AND e.opcion = 'EVENTOS' "
                               "WHERE d.parent_obj = o.id AND d.xtype = 'TR')"));
    s.bind(1, nombre);
    if (s.step()) {
        hallado = Objeto{s.entero(0), s.texto(1), s.texto(2).trimmed(), 0};
    }
    conDisparadores_.objetos.emplace(clave, hallado);
    return hallado;
}

bool ConexionEmbebida::correrConDisparadores(const Lote& lote, const Nodo& n) {
    vigenciaDisparadores();  // once for both lookups below
    const QString nombre = destinoEscritura(lote, n);
    if (nombre.isEmpty()) {
        return false;
    }
    const char verbo = verboDe(n.tipo);
    const std::optional<Objeto> o = buscarConDisparadores(nombre);
    std::vector<Cascada> cascadas =
        verbo == 'I' || nombre.startsWith(QLatin1Char('#')) || nombre.startsWith(QLatin1Char('@'))
            ? std::vector<Cascada>{}
            : cascadasConDisparadores(nombre, verbo);
    std::vector<DisparadorActivo> lista;
    for (DisparadorActivo& d : o ? disparadoresDe(db_.get(), o->id, verbo)
                                 : std::vector<DisparadorActivo>{}) {
        // A trigger's own statements never set it off again (RECURSIVE_TRIGGERS OFF).
        if (disparos_.empty() || disparos_.back().disparador != d.id) {
            lista.push_back(std::move(d));
        }
    }
    const auto enLugarDe = std::find_if(lista.begin(), lista.end(),
                                        [](const DisparadorActivo& d) { return d.enLugarDe; });
    if (enLugarDe != lista.end()) {
        lista = {*enLugarDe};
        cascadas.clear();  // the statement changes nothing, so nothing cascades
    }
    if (lista.empty() && cascadas.empty()) {
        return false;
    }
    const bool directa = !lista.empty();
    const bool describir = directa && lista.front().enLugarDe;
    const QStringList columnas = directa ? captura_.preparar(db_.get(), *o) : QStringList();
    std::vector<CapturaFilas::Cambio> capturadas;
    std::vector<qint64> conjuntos;
    if (directa) {
        conjuntos.push_back(o->id);
    }
    for (Cascada& c : cascadas) {
        c.columnas = captura_.preparar(db_.get(), c.objeto);
        capturadas.push_back({c.objeto.id, c.verbo});
        conjuntos.push_back(c.objeto.id);
    }
    // A statement and its triggers are one transaction, @@TRANCOUNT 1 inside.
    const bool implicita = sesion_.trancount == 0;
    if (implicita) {
        iniciarTransaccion();
    }
    auto deshacerImplicita = [&] {
        if (implicita && sesion_.trancount > 0) {
            revertirSqlite();
            sesion_.trancount = 0;
            sesion_.condenada = false;
            puntos_.clear();
        }
    };
    std::vector<Reserva> reservas;
    long filas = 0;
    try {
        Plan& p = plan(lote, n);
        {
            CapturaFilas::Activa activa(captura_, directa ? o->id : 0, verbo, describir,
                                        std::move(capturadas));
            filas = correrPlan(p);
        }
        if (directa && verbo == 'I' && disparos_.empty()) {
            filaEscrita_ = valorSql(db_.get(), QStringLiteral("SELECT max(\"qx$fila\") FROM "
                                                              "temp.\"qx$cap$%1\" WHERE "
                                                              "\"qx$lado\" = 'i'")
                                                   .arg(o->id));
        }
        // Sets that triggers running or still to run read are kept for them.
        for (qint64 id : conjuntos) {
            if (std::find(conjuntosEnUso_.begin(), conjuntosEnUso_.end(), id) !=
                conjuntosEnUso_.end()) {
                reservas.push_back(reservar(db_.get(), CapturaFilas::insertados(id)));
                reservas.push_back(reservar(db_.get(), CapturaFilas::borrados(id)));
            }
        }
        for (Cascada& c : cascadas) {
            c.filas = captura_.volcar(db_.get(), c.objeto, c.verbo, false);
        }
        if (directa) {
            filas = captura_.volcar(db_.get(), *o, verbo, describir);
        }
    } catch (const FalloSqlite& f) {
        deshacerImplicita();
        lanzarDesdeSqlite(*this, f, lote.tokens[n.desde].texto.toUpper(), nombre);
    } catch (...) {
        deshacerImplicita();
        throw;
    }
    struct EnUso {
        std::vector<qint64>& pila;
        std::size_t antes;
        ~EnUso() { pila.resize(antes); }
    } enUso{conjuntosEnUso_, conjuntosEnUso_.size()};
    conjuntosEnUso_.insert(conjuntosEnUso_.end(), conjuntos.begin(), conjuntos.end());
    try {
        dispararCascadas(cascadas);
        if (directa && sesion_.trancount > 0) {
            Disparo base;
            base.objeto = o->id;
            base.verbo = verbo;
            base.columnas = columnas;
            base.actualizadas = actualizadas(lote, n, verbo, columnas);
            for (const DisparadorActivo& d : lista) {
                // @@ROWCOUNT, as each trigger starts, is the statement's count.
                sesion_.rowcount = filas;
                dispararUno(d, base);
                sincronizarTransaccion();
                if (sesion_.trancount == 0) {
                    break;
                }
            }
        }
        for (const Reserva& r : reservas) {
            devolver(db_.get(), r);
        }
    } catch (...) {
        deshacerImplicita();
        throw;
    }
    if (sesion_.trancount == 0) {
        lanzarNativo(3609,
                     QStringLiteral("The transaction ended in the trigger. The batch has been "
                                    "aborted."));
    }
    // The caller's @@ROWCOUNT is the statement's count, whatever its triggers did.
    sesion_.rowcount = filas;
    if (implicita && sesion_.trancount == 1) {
        confirmarTransaccion();
    }
    cuenta(filas);
    return true;
}

void ConexionEmbebida::dispararCascadas(const std::vector<Cascada>& cascadas) {
    for (auto c = cascadas.rbegin(); c != cascadas.rend(); ++c) {
        if (c->filas <= 0) {
            continue;  // only the tables the actions changed
        }
        Disparo base;
        base.objeto = c->objeto.id;
        base.verbo = c->verbo;
        base.columnas = c->columnas;
        for (const QString& col : c->columnas) {
            base.actualizadas.push_back(c->verbo == 'U' &&
                                        c->columnasClave.contains(col, Qt::CaseInsensitive));
        }
        for (const DisparadorActivo& d : disparadoresDe(db_.get(), c->objeto.id, c->verbo)) {
            if (d.enLugarDe || (!disparos_.empty() && disparos_.back().disparador == d.id)) {
                continue;
            }
            sesion_.rowcount = c->filas;  // @@ROWCOUNT as the trigger starts
            dispararUno(d, base);
            sincronizarTransaccion();
            if (sesion_.trancount == 0) {
                return;
            }
        }
    }
}

std::vector<Cascada> ConexionEmbebida::cascadasConDisparadores(const QString& nombre,
                                                               char verbo) {
    // The cache is the one objetoConDisparadores(nombre), asked first, checked.
    if (!hayDisparadores()) {
        return {};
    }
    const QString clave = QLatin1Char(verbo) + nombre.toCaseFolded();
    auto it = conDisparadores_.cascadas.find(clave);
    if (it == conDisparadores_.cascadas.end()) {
        it = conDisparadores_.cascadas.emplace(clave, cascadasDe(db_.get(), nombre, verbo)).first;
    }
    return it->second;
}

void ConexionEmbebida::dispararUno(const DisparadorActivo& d, const Disparo& base) {
    CuerpoCacheado& c = cuerpos_[d.id];
    if (!c.lote || c.texto != d.texto || c.generacion != generacion_) {
        c = CuerpoCacheado{d.texto, generacion_, cuerpoDisparador(d.texto, base.objeto)};
    }
    const std::shared_ptr<Lote> lote = c.lote;  // a recursive firing may read it again
    Disparo x = base;
    x.disparador = d.id;
    disparos_.push_back(std::move(x));
    struct Salida {
        ConexionEmbebida& c;
        bool nocount;
        bool xactAbort;
        ~Salida() {
            c.disparos_.pop_back();
            c.sesion_.nocount = nocount;
            c.sesion_.xactAbort = xactAbort;
        }
    } salida{*this, sesion_.nocount, sesion_.xactAbort};
    sesion_.xactAbort = true;  // any run-time error in a trigger ends the batch
    const Guardia::Cadena cadena(guardia_, true);
    correrAmbito(*lote, {}, d.nombre, {});
}

}  // namespace ado::embedded

namespace ado::embedded {

namespace {

const Disparo* enCurso(sqlite3_context* ctx) {
    const auto* pila =
        static_cast<const std::vector<Disparo>*>(sqlite3_user_data(ctx));
    return pila->empty() ? nullptr : &pila->back();
}

// UPDATE(column) inside a trigger.
void actualizada(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto* d = enCurso(ctx);
    const QString columna =
        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])));
    const qsizetype k = d ? d->columnas.indexOf(columna, 0) : -1;
    if (d && k < 0) {
        for (qsizetype i = 0; i < d->columnas.size(); ++i) {
            if (d->columnas[i].compare(columna, Qt::CaseInsensitive) == 0) {
                return sqlite3_result_int(ctx, d->actualizadas[static_cast<std::size_t>(i)]);
            }
        }
        const QByteArray m = QStringLiteral("no such column: %1").arg(columna).toUtf8();
        return sqlite3_result_error(ctx, m.constData(), -1);
    }
    sqlite3_result_int(ctx, d && d->actualizadas[static_cast<std::size_t>(k)] ? 1 : 0);
}

// COLUMNS_UPDATED(): one bit per column, the first in the lowest bit of the first byte.
void columnasActualizadas(sqlite3_context* ctx, int, sqlite3_value**) {
    const auto* d = enCurso(ctx);
    if (!d) {
        return sqlite3_result_null(ctx);
    }
    QByteArray bits((d->actualizadas.size() + 7) / 8, '\0');
    for (std::size_t i = 0; i < d->actualizadas.size(); ++i) {
        if (d->actualizadas[i]) {
            bits[static_cast<qsizetype>(i / 8)] |= static_cast<char>(1 << (i % 8));
        }
    }
    sqlite3_result_blob(ctx, bits.constData(), static_cast<int>(bits.size()), SQLITE_TRANSIENT);
}

// TRIGGER_NESTLEVEL([object_id [, ...]]): the triggers running, or how many
// times that one is among them.
void nivelDisparo(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const auto* pila =
        static_cast<const std::vector<Disparo>*>(sqlite3_user_data(ctx));
    if (argc == 0 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        return sqlite3_result_int(ctx, argc == 0 ? static_cast<int>(pila->size()) : 0);
    }
    const qint64 id = sqlite3_value_int64(argv[0]);
    int n = 0;
    for (const auto& d : *pila) {
        n += d.disparador == id ? 1 : 0;
    }
    sqlite3_result_int(ctx, n);
}

}  // namespace

void ConexionEmbebida::registrarFuncionesDisparo(sqlite3* db, ConexionEmbebida* c) {
    void* pila = &c->disparos_;
    sqlite3_create_function_v2(db, "qx_actualizada", 1, SQLITE_UTF8, pila, &actualizada, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(db, "columns_updated", 0, SQLITE_UTF8, pila, &columnasActualizadas,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "trigger_nestlevel", -1, SQLITE_UTF8, pila, &nivelDisparo,
                               nullptr, nullptr, nullptr);
    c->captura_.instalar(db);
    c->cuerpos_.clear();
    c->versionDatos_ = Sentencia();
    c->conDisparadores_.generacion = ~0ULL;
}

}  // namespace ado::embedded
