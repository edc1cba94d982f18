// DECLARE CURSOR, OPEN, FETCH, CLOSE, DEALLOCATE and UPDATE / DELETE ... WHERE
// CURRENT OF, with SQL Server's errors for a cursor used out of turn.
#include "ado/embedded/Cursores.h"

#include "ado/embedded/ConexionEmbebida.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/Traductor.h"

namespace ado::embedded {

namespace {

// The variable a positioned UPDATE or DELETE compares the row's locator with.
const QString kFilaCursor = QStringLiteral("@qx_fila_cursor");

[[noreturn]] void noExiste(const QString& nombre) {
    lanzarNativo(16916, QStringLiteral("A cursor with the name '%1' does not exist.").arg(nombre));
}

[[noreturn]] void noAbierto() {
    lanzarNativo(16917, QStringLiteral("Cursor is not open."));
}

// A cursor's name: a word, a [bracketed] name, or a cursor variable (kept
// among the scope's LOCAL cursors under its @name).
QString leerNombreCursor(const std::vector<Token>& t, int& i, int b) {
    if (i >= b || !(t[i].clase == Clase::Palabra || t[i].clase == Clase::Nombre ||
                    t[i].clase == Clase::Variable)) {
        lanzarSintaxis(t[qMin(i, b - 1)].texto);
    }
    // Tokens' texts point into their batch's source: a deep copy outlives it.
    const QString& texto = t[i++].texto;
    return QString(texto.constData(), texto.size());
}

}  // namespace

Cursor leerOpcionesCursor(const std::vector<Token>& t, int i, int b, bool& global) {
    Cursor c;
    global = true;
    bool scroll = false;
    bool adelante = false;
    bool clase = false;  // STATIC, KEYSET, DYNAMIC or INSENSITIVE written
    bool rapido = false;
    for (; i < b; ++i) {
        const Token& w = t[i];
        if (w.es("CURSOR") || w.es("GLOBAL") || w.es("SCROLL_LOCKS") || w.es("OPTIMISTIC") ||
            w.es("TYPE_WARNING")) {
        } else if (w.es("DYNAMIC")) {
            clase = true;
            c.dinamico = true;
        } else if (w.es("LOCAL")) {
            global = false;
        } else if (w.es("SCROLL")) {
            scroll = true;
        } else if (w.es("FORWARD_ONLY")) {
            adelante = true;
        } else if (w.es("STATIC") || w.es("INSENSITIVE") || w.es("KEYSET")) {
            clase = true;
            c.cuentaFilas = true;
            c.soloLectura = c.soloLectura || !w.es("KEYSET");
            c.keyset = w.es("KEYSET");
        } else if (w.es("FAST_FORWARD")) {
            rapido = true;
            c.soloLectura = true;
        } else if (w.es("READ_ONLY")) {
            c.soloLectura = true;
        } else {
            lanzarSintaxis(w.texto);
        }
    }
    // FORWARD_ONLY is the default unless the kind is named; a named kind scrolls.
    c.desplazable = !rapido && (scroll || (clase && !adelante));
    return c;
}

std::shared_ptr<Cursor> ConexionEmbebida::cursorDe(const Lote& lote, int& i, int b) {
    const auto& t = lote.tokens;
    bool global = false;
    if (i + 1 < b && t[i].es("GLOBAL")) {
        global = true;
        ++i;
    }
    const QString nombre = leerNombreCursor(t, i, b);
    const QString clave = nombre.toCaseFolded();
    if (!global) {
        if (auto it = cursoresLocales_.find(clave); it != cursoresLocales_.end()) {
            return it->second;
        }
    }
    if (nombre.startsWith(QLatin1Char('@'))) {
        // A cursor variable with no cursor set: SQL Server's 16950.
        lanzarNativo(16950, QStringLiteral("The variable '%1' does not currently have a cursor "
                                           "allocated to it.")
                                .arg(nombre));
    }
    if (auto it = cursoresGlobales_.find(clave); it != cursoresGlobales_.end()) {
        return it->second;
    }
    noExiste(nombre);
}

void ConexionEmbebida::correrDeclararCursor(const Lote& lote, const Nodo& n) {
    const auto& t = lote.tokens;
    int i = n.desde + 1;
    const QString nombre = leerNombreCursor(t, i, n.hasta);
    const bool deVariable = t[n.desde].es("SET");
    if (deVariable) {
        i += 1;  // "SET @c =": the options follow CURSOR
        if (variables_.find(nombre.toCaseFolded()) == variables_.end()) {
            lanzarNativo(137, QStringLiteral("Must declare the scalar variable \"%1\".").arg(nombre));
        }
    }
    bool global = true;
    auto c = std::make_shared<Cursor>(leerOpcionesCursor(t, i, n.condDesde - 1, global));
    c->nombre = nombre;
    // A cursor set to a variable belongs to the variable's scope, whatever its
    // options say, and replaces the one the variable had.
    auto& destino = global && !deVariable ? cursoresGlobales_ : cursoresLocales_;
    const QString clave = nombre.toCaseFolded();
    if (deVariable) {
        destino.erase(clave);
    }
    if (destino.count(clave)) {
        lanzarNativo(16915,
                     QStringLiteral("A cursor with the name '%1' already exists.").arg(nombre));
    }
    // The cursor may be opened by a later batch: it keeps its own copy of this
    // one (made once per statement), where its SELECT's plan is kept too.
    std::shared_ptr<Lote>& copia = lote.derivados[n.desde];
    if (!copia) {
        copia = std::make_shared<Lote>();
        copia->fuente = lote.fuente;
        copia->tokens = lote.tokens;
        copia->firmas = lote.firmas;
    }
    c->lote = copia;
    c->desde = n.condDesde;
    c->hasta = n.condHasta;
    destino.emplace(clave, std::move(c));
}

void ConexionEmbebida::abrirCursor(Cursor& c) {
    if (c.abierto) {
        lanzarNativo(16905, QStringLiteral("The cursor is already open."));
    }
    Nodo consulta;
    consulta.tipo = Tipo::Select;
    consulta.desde = c.desde;
    consulta.hasta = c.hasta;
    sinFuncionesTabla(*c.lote, c.desde, c.hasta);
    Plan& p = plan(*c.lote, consulta);
    enlazarVariables(p.stmt);
    try {
        c.filas = leerFilasCrudas(p.stmt, p.tablaBase);
        p.stmt.reset();
    } catch (const FalloSqlite& f) {
        p.stmt.reset();
        lanzarDesdeSqlite(*this, f, p.verbo, p.destino);
    }
    if (c.dinamico) {
        elegirClaseDinamica(c);
        c.variablesAlAbrir = variables_;
        c.cambiosLeidos = sqlite3_total_changes64(db_.get());
        c.versionLeida = valorSql(db_.get(), QStringLiteral("PRAGMA data_version")).toLongLong();
    }
    c.relectura.reset();
    if (c.keyset && !c.filas.todasDeLaTabla) {
        abrirKeysetCompuesto(c);
    }
    c.abierto = true;
    c.posicion = -1;
    c.hueco = false;
    sesion_.cursorRows = c.cuentaFilas ? static_cast<long>(c.filas.filas.size()) : -1;
}

void ConexionEmbebida::correrCursor(const Lote& lote, const Nodo& n) {
    if (n.tipo == Tipo::Cursor) {
        return correrDeclararCursor(lote, n);
    }
    if (n.tipo == Tipo::Fetch) {
        return correrFetch(lote, n);
    }
    int i = n.desde + 1;
    const std::shared_ptr<Cursor> c = cursorDe(lote, i, n.hasta);
    if (i < n.hasta) {
        lanzarSintaxis(lote.tokens[i].texto);
    }
    if (n.tipo == Tipo::Open) {
        return abrirCursor(*c);
    }
    if (n.tipo == Tipo::Close) {
        if (!c->abierto) {
            noAbierto();
        }
        c->abierto = false;
        c->filas = FilasCrudas{};
        return;
    }
    // DEALLOCATE: the name is free again, open or not.
    for (auto* mapa : {&cursoresLocales_, &cursoresGlobales_}) {
        for (auto it = mapa->begin(); it != mapa->end(); ++it) {
            if (it->second == c) {
                mapa->erase(it);
                return;
            }
        }
    }
}

namespace {

enum class Orientacion { Next, Prior, First, Last, Absolute, Relative };

}  // namespace

void ConexionEmbebida::correrFetch(const Lote& lote, const Nodo& n) {
    const auto& t = lote.tokens;
    int i = n.desde + 1;
    Orientacion o = Orientacion::Next;
    QString palabra = QStringLiteral("NEXT");
    long salto = 0;
    static const std::pair<const char*, Orientacion> orientaciones[] = {
        {"NEXT", Orientacion::Next},         {"PRIOR", Orientacion::Prior},
        {"FIRST", Orientacion::First},       {"LAST", Orientacion::Last},
        {"ABSOLUTE", Orientacion::Absolute}, {"RELATIVE", Orientacion::Relative}};
    for (const auto& [w, valor] : orientaciones) {
        if (i < n.hasta && t[i].es(w)) {
            o = valor;
            palabra = QString::fromLatin1(w);
            ++i;
            if (o == Orientacion::Absolute || o == Orientacion::Relative) {
                const int fin =
                    buscarEnNivel(t, i, n.hasta, [&](int k) { return t[k].es("FROM"); });
                salto = static_cast<long>(evaluar(lote, i, fin).toLongLong());
                i = fin;
            }
            if (i >= n.hasta || !t[i].es("FROM")) {
                lanzarSintaxis(t[qMin(i, n.hasta - 1)].texto);
            }
            break;
        }
    }
    if (i < n.hasta && t[i].es("FROM")) {
        ++i;
    }
    const std::shared_ptr<Cursor> c = cursorDe(lote, i, n.hasta);
    if (!c->abierto) {
        noAbierto();
    }
    if (o != Orientacion::Next && !c->desplazable) {
        lanzarNativo(16911, QStringLiteral("fetch: The fetch type %1 cannot be used with forward "
                                           "only cursors.")
                                .arg(palabra));
    }
    if (o == Orientacion::Absolute && c->dinamico) {
        lanzarNativo(
            16925,
            QStringLiteral("The fetch type %1 cannot be used with dynamic cursors.").arg(palabra));
    }
    QStringList destinos;
    if (i < n.hasta) {
        if (!t[i].es("INTO")) {
            lanzarSintaxis(t[i].texto);
        }
        for (++i; i < n.hasta; i += 2) {
            if (t[i].clase != Clase::Variable) {
                lanzarSintaxis(t[i].texto);
            }
            destinos << t[i].texto;
            if (i + 1 < n.hasta && !t[i + 1].simbolo(',')) {
                lanzarSintaxis(t[i + 1].texto);
            }
        }
        for (const QString& v : destinos) {
            if (variables_.find(v.toCaseFolded()) == variables_.end()) {
                lanzarNativo(137, QStringLiteral("Must declare the scalar variable \"%1\".").arg(v));
            }
        }
        if (destinos.size() != static_cast<int>(c->filas.columnas.size())) {
            lanzarNativo(16924, QStringLiteral("Cursorfetch: The number of variables declared in "
                                               "the INTO list must match that of selected "
                                               "columns."));
        }
    }
    if (c->dinamico) {
        releerDinamico(*c);
    }
    const long total = static_cast<long>(c->filas.filas.size());
    long destino = c->posicion + 1;
    // Between two rows (the current one is gone), the earlier is the prior one.
    const long atras = c->hueco ? 1 : 0;
    c->hueco = false;
    switch (o) {
        case Orientacion::Next:
            break;
        case Orientacion::Prior:
            destino = c->posicion - 1 + atras;
            break;
        case Orientacion::First:
            destino = 0;
            break;
        case Orientacion::Last:
            destino = total - 1;
            break;
        case Orientacion::Absolute:
            destino = salto > 0 ? salto - 1 : (salto < 0 ? total + salto : -1);
            break;
        case Orientacion::Relative:
            destino = c->posicion + salto + (salto < 0 ? atras : 0);
            break;
    }
    bool hay = destino >= 0 && destino < total;
    c->posicion = hay ? destino : (destino < 0 ? -1 : total);
    sesion_.fetchStatus = hay ? 0 : -1;
    if (hay && c->keyset && !releerFilaKeyset(*c, destino)) {
        hay = false;
        sesion_.fetchStatus = -2;  // deleted since OPEN: the row is missing
    }
    if (!destinos.isEmpty()) {
        if (hay) {
            const auto& fila = c->filas.filas[static_cast<std::size_t>(destino)];
            for (int k = 0; k < destinos.size(); ++k) {
                asignarVariable(destinos[k].toCaseFolded(), fila[static_cast<std::size_t>(k)]);
            }
        }
        return;
    }
    // Without INTO the row goes to the client as a result set of its own (empty
    // past either end).
    FilasCrudas una;
    una.columnas = c->filas.columnas;
    una.tipos = c->filas.tipos;
    if (hay) {
        una.filas.push_back(c->filas.filas[static_cast<std::size_t>(destino)]);
    }
    resultado(armarFilas(std::move(una)));
}

bool ConexionEmbebida::releerFilaKeyset(Cursor& c, long posicion) {
    if (c.relectura) {
        return releerFilaCompuesta(c, posicion);
    }
    QStringList columnas;
    for (const Columna& col : c.filas.columnas) {
        columnas << citar(col.baseColumn);
    }
    Sentencia s(db_.get(), QStringLiteral("SELECT ") + columnas.join(QStringLiteral(", ")) +
                               QStringLiteral(" FROM ") + citar(c.filas.tablaBase) +
                               QStringLiteral(" WHERE rowid = ?1"));
    s.bind(1, c.filas.localizadores[static_cast<std::size_t>(posicion)]);
    if (!s.step()) {
        return false;
    }
    auto& fila = c.filas.filas[static_cast<std::size_t>(posicion)];
    for (int k = 0; k < s.columnas(); ++k) {
        fila[static_cast<std::size_t>(k)] = s.valor(k);
    }
    return true;
}

int posicionCurrentOf(const Lote& lote, const Nodo& n) {
    if (n.tipo != Tipo::Update && n.tipo != Tipo::Delete) {
        return -1;
    }
    const auto& t = lote.tokens;
    const int k = buscarEnNivel(t, n.desde + 1, n.hasta, [&](int i) {
        return t[i].es("CURRENT") && i + 1 < n.hasta && t[i + 1].es("OF") && t[i - 1].es("WHERE");
    });
    return k == n.hasta ? -1 : k;
}

bool ConexionEmbebida::correrCurrentOf(const Lote& lote, const Nodo& n) {
    const int k = posicionCurrentOf(lote, n);
    if (k < 0) {
        return false;
    }
    const auto& t = lote.tokens;
    int i = k + 2;
    const std::shared_ptr<Cursor> c = cursorDe(lote, i, n.hasta);
    if (i < n.hasta) {
        lanzarSintaxis(t[i].texto);
    }
    if (!c->abierto) {
        noAbierto();
    }
    if (c->soloLectura || (c->filas.tablaBase.isEmpty() && !c->relectura)) {
        lanzarNativo(16929, QStringLiteral("The cursor is READ ONLY."));
    }
    if (c->posicion < 0 || c->posicion >= static_cast<long>(c->filas.filas.size())) {
        lanzarNativo(16930, QStringLiteral("The requested row is not in the fetch buffer."));
    }
    // The statement as "... WHERE rowid = @locator", written once.
    std::shared_ptr<Lote>& d = lote.derivados[-(n.desde + 1)];
    if (!d) {
        d = std::make_shared<Lote>();
        d->fuente = lote.fuente;
        d->firmas = lote.firmas;
        d->tokens.assign(t.begin(), t.begin() + k);
        Token fila = t[k];
        fila.clase = Clase::Nombre;
        fila.texto = QStringLiteral("rowid");
        Token igual = t[k];
        igual.clase = Clase::Simbolo;
        igual.texto = QStringLiteral("=");
        Token localizador = t[k + 1];
        localizador.clase = Clase::Variable;
        localizador.texto = kFilaCursor;
        d->tokens.insert(d->tokens.end(), {fila, igual, localizador});
        d->tokens.insert(d->tokens.end(), t.begin() + n.hasta, t.end());
    }
    Nodo posicionada = n;
    posicionada.hasta = k + 3;
    Plan& p = plan(*d, posicionada);
    // The row's locator in the table written: a keyset over several tables
    // keeps one per table.
    QVariant localizador;
    const auto fila = static_cast<std::size_t>(c->posicion);
    if (c->relectura) {
        for (qsizetype k = 0; k < c->tablasClave.size() && !localizador.isValid(); ++k) {
            if (p.destino.compare(c->tablasClave[k], Qt::CaseInsensitive) == 0) {
                localizador = c->claves[fila][static_cast<std::size_t>(k)];
            }
        }
    } else if (p.destino.compare(c->filas.tablaBase, Qt::CaseInsensitive) == 0) {
        localizador = c->filas.localizadores[fila];
    }
    if (!localizador.isValid()) {
        lanzarNativo(16933, QStringLiteral("The cursor does not include the table being modified "
                                           "or the table is not updatable through the cursor."));
    }
    const QString clave = kFilaCursor.toCaseFolded();
    variables_[clave] = localizador;
    struct Quitar {
        std::unordered_map<QString, QVariant>& v;
        const QString& clave;
        ~Quitar() { v.erase(clave); }
    } quitar{variables_, clave};
    correrDml(*d, posicionada);
    return true;
}

}  // namespace ado::embedded
