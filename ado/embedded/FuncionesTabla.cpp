// Table-valued user functions called in a FROM clause: "FROM dbo.f(1) AS x".
// Before the calling statement runs, each call is run with its arguments and
// its rows are put in a temporary table "#fn$<level>$<token>" (the inline
// function's SELECT INTO it, the multi-statement function's table variable
// renamed to it), which the statement reads in the call's place and which is
// dropped after it.
#include "ado/embedded/ConexionEmbebida.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/TablasVariables.h"
#include "ado/embedded/Traductor.h"

namespace ado::embedded {

namespace {

// Plans of a statement rewritten for its calls, per nesting level, lie below
// every other key of a batch's derived statements.
constexpr int kClaveLlamadas = -(1 << 29);

bool esDbo(const Token& t) {
    return (t.clase == Clase::Palabra || t.clase == Clase::Nombre) &&
           t.texto.compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0;
}

bool abreTabla(const Token& t) {
    return t.es("FROM") || t.es("JOIN") || t.simbolo(',') || t.es("APPLY");
}

// The function's text and kind ("IF" inline, "TF" multi-statement), if any.
std::optional<std::pair<QString, QString>> funcionTabla(sqlite3* db, const QString& nombre) {
    Sentencia s(db, QStringLiteral("SELECT texto, xtype FROM qx_objetos WHERE name = ?1 AND "
                                   "xtype IN ('IF', 'TF')"));
    s.bind(1, nombre);
    if (!s.step()) {
        return std::nullopt;
    }
    return std::make_pair(s.texto(0), s.texto(1));
}

// The system's table-valued function the engine answers itself.
bool esMisPermisos(const QString& nombre) {
    return nombre.compare(QLatin1String("fn_my_permissions"), Qt::CaseInsensitive) == 0;
}

QString nombreTabla(int nivel, int token) {
    return QStringLiteral("#fn$%1$%2").arg(nivel).arg(token);
}

}  // namespace

std::vector<LlamadaTabla> ConexionEmbebida::buscarLlamadasTabla(const Lote& lote, const Nodo& n) {
    const auto& t = lote.tokens;
    std::vector<LlamadaTabla> out;
    for (int k = n.desde + 1; k + 1 < n.hasta; ++k) {
        if (!t[k + 1].simbolo('(') ||
            !(t[k].clase == Clase::Nombre ||
              (t[k].clase == Clase::Palabra && !esReservada(t[k].texto)))) {
            continue;
        }
        int inicio = k;
        const bool sistema = esMisPermisos(t[k].texto);
        if (k >= 2 && t[k - 1].simbolo('.') &&
            (esDbo(t[k - 2]) ||
             (sistema && t[k - 2].texto.compare(QLatin1String("sys"), Qt::CaseInsensitive) == 0))) {
            inicio = k - 2;
        }
        if (inicio == 0 || !abreTabla(t[inicio - 1]) ||
            !(sistema || funcionTabla(db_.get(), t[k].texto))) {
            continue;
        }
        LlamadaTabla l;
        l.funcion = QString(t[k].texto.constData(), t[k].texto.size());
        l.inicio = inicio;
        l.abre = k + 1;
        l.cierra = cierreParentesis(t, k + 1, n.hasta);
        out.push_back(l);
        k = l.cierra;
    }
    return out;
}

void ConexionEmbebida::sinFuncionesTabla(const Lote& lote, int a, int b) {
    Nodo rango;
    rango.desde = qMax(0, a - 1);
    rango.hasta = b;
    const std::vector<LlamadaTabla> llamadas = buscarLlamadasTabla(lote, rango);
    if (!llamadas.empty()) {
        lanzarNoSoportado(QStringLiteral("table-valued function %1 in an expression or a cursor")
                              .arg(llamadas.front().funcion));
    }
}

bool ConexionEmbebida::correrConFuncionesTabla(const Lote& lote, const Nodo& n) {
    auto it = lote.llamadasTabla.find(n.desde);
    if (it == lote.llamadasTabla.end()) {
        it = lote.llamadasTabla.emplace(n.desde, buscarLlamadasTabla(lote, n)).first;
    }
    const std::vector<LlamadaTabla>& llamadas = it->second;
    if (llamadas.empty()) {
        return false;
    }
    const int nivel = profundidad_;
    std::shared_ptr<Lote>& d = lote.derivados[kClaveLlamadas - (n.desde * 64 + nivel)];
    int quitados = 0;
    for (const LlamadaTabla& l : llamadas) {
        quitados += l.cierra + 1 - l.inicio - 1;
    }
    if (!d) {
        const auto& t = lote.tokens;
        d = std::make_shared<Lote>();
        d->fuente = lote.fuente;
        d->firmas = lote.firmas;
        int desde = 0;
        for (const LlamadaTabla& l : llamadas) {
            d->tokens.insert(d->tokens.end(), t.begin() + desde, t.begin() + l.inicio);
            Token tabla = t[l.inicio];
            tabla.clase = Clase::Nombre;
            tabla.texto = nombreTabla(nivel, l.inicio);
            d->tokens.push_back(tabla);
            desde = l.cierra + 1;
        }
        d->tokens.insert(d->tokens.end(), t.begin() + desde, t.end());
    }
    struct Limpieza {
        sqlite3* db;
        QStringList tablas;
        ~Limpieza() {
            for (const QString& tabla : tablas) {
                sqlite3_exec(db,
                             (QStringLiteral("DROP TABLE IF EXISTS temp.") + citar(tabla))
                                 .toUtf8()
                                 .constData(),
                             nullptr, nullptr, nullptr);
            }
        }
    } limpieza{db_.get(), {}};
    for (const LlamadaTabla& l : llamadas) {
        const QString tabla = nombreTabla(nivel, l.inicio);
        limpieza.tablas << tabla;
        llenarFuncionTabla(lote, l, tabla);
    }
    Nodo reescrita = n;
    reescrita.hasta = n.hasta - quitados;
    correrDml(*d, reescrita);
    return true;
}

void ConexionEmbebida::llenarFuncionTabla(const Lote& lote, const LlamadaTabla& l,
                                          const QString& tabla) {
    if (esMisPermisos(l.funcion)) {
        const std::vector<ArgumentoLlamada> args =
            leerArgumentos(lote.tokens, l.abre + 1, l.cierra);
        if (args.size() != 2) {
            lanzarNativo(args.size() < 2 ? 313 : 8144,
                         QStringLiteral("An insufficient number of arguments were supplied for "
                                        "the procedure or function fn_my_permissions."));
        }
        return llenarMisPermisos(db_.get(), sesion_, evaluar(lote, args[0].desde, args[0].hasta),
                                 evaluar(lote, args[1].desde, args[1].hasta).toString(), tabla);
    }
    const auto texto = funcionTabla(db_.get(), l.funcion);
    if (!texto) {
        lanzarNativo(208, QStringLiteral("Invalid object name '%1'.").arg(l.funcion));
    }
    std::shared_ptr<Modulo> m = moduloDe(l.funcion, texto->first);
    if (m->enUso > 0) {
        m = leerModulo(texto->first);  // a recursive call: its own statements
    }
    const std::vector<ArgumentoLlamada> args = leerArgumentos(lote.tokens, l.abre + 1, l.cierra);
    if (args.size() != m->parametros.size()) {
        lanzarNativo(args.size() < m->parametros.size() ? 313 : 8144,
                     args.size() < m->parametros.size()
                         ? QStringLiteral("An insufficient number of arguments were supplied for "
                                          "the procedure or function %1.")
                               .arg(m->nombre)
                         : QStringLiteral("Procedure or function %1 has too many arguments "
                                          "specified.")
                               .arg(m->nombre));
    }
    std::unordered_map<QString, QVariant> locales;
    for (std::size_t k = 0; k < args.size(); ++k) {
        const ParametroModulo& p = m->parametros[k];
        const QVariant v = args[k].porDefecto
                               ? (p.defectoDesde < 0
                                      ? QVariant()
                                      : evaluar(*m->lote, p.defectoDesde, p.defectoHasta))
                               : evaluar(lote, args[k].desde, args[k].hasta);
        locales[p.nombre.toCaseFolded()] = convertirParametro(p.tipo, v);
    }
    ejecutarSql(db_.get(), QStringLiteral("DROP TABLE IF EXISTS temp.") + citar(kTablaRetorno));
    // Its rows fill the table in silence, and an error in its body fails the
    // calling statement, as a scalar function's does.
    struct Guardia {
        ConexionEmbebida& c;
        Modulo& m;
        bool nocount;
        std::pair<std::size_t, QString> conservar;
        long filas;
        ~Guardia() {
            --m.enUso;
            --c.funciones_;
            c.sesion_.nocount = nocount;
            c.sesion_.rowcount = filas;
            c.conservarTabla_ = conservar;
        }
    } guardia{*this, *m, sesion_.nocount, conservarTabla_, sesion_.rowcount};
    ++m->enUso;
    ++funciones_;
    sesion_.nocount = true;
    if (m->xtype == QLatin1String("IF")) {
        correrAmbito(cuerpoEnLinea(*m), std::move(locales), m->nombre, {});
    } else {
        conservarTabla_ = {ambitosTablas_.size() + 1, m->tablaRetorno.toCaseFolded()};
        correrAmbito(cuerpoConTabla(*m), std::move(locales), m->nombre, {});
    }
    ejecutarSql(db_.get(), QStringLiteral("ALTER TABLE temp.") + citar(kTablaRetorno) +
                               QStringLiteral(" RENAME TO ") + citar(tabla));
}

// "SELECT ... INTO #fn$r FROM ...": the inline function's query, written once.
const Lote& ConexionEmbebida::cuerpoEnLinea(const Modulo& m) {
    std::shared_ptr<Lote>& d = m.lote->derivados[-1];
    if (!d) {
        const auto& t = m.lote->tokens;
        d = std::make_shared<Lote>();
        d->fuente = m.lote->fuente;
        const int desde = m.consultaDesde;
        int from = buscarEnNivel(t, desde, m.consultaHasta,
                                 [&](int k) { return t[k].es("FROM") || t[k].es("UNION"); });
        d->tokens.assign(t.begin(), t.begin() + from);
        Token into = t[desde];
        into.clase = Clase::Palabra;
        into.texto = QStringLiteral("INTO");
        Token tabla = into;
        tabla.clase = Clase::Nombre;
        tabla.texto = kTablaRetorno;
        d->tokens.push_back(into);
        d->tokens.push_back(tabla);
        d->tokens.insert(d->tokens.end(), t.begin() + from, t.end());
        Nodo consulta;
        consulta.tipo = Tipo::Select;
        consulta.desde = desde;
        consulta.hasta = m.consultaHasta + 2;
        d->nodos.push_back(consulta);
    }
    return *d;
}

// The multi-statement function's body after "DECLARE @r TABLE (...)" for the
// table it returns, written once.
const Lote& ConexionEmbebida::cuerpoConTabla(const Modulo& m) {
    std::shared_ptr<Lote>& d = m.lote->derivados[-2];
    if (!d) {
        const auto& t = m.lote->tokens;
        d = std::make_shared<Lote>();
        d->fuente = m.lote->fuente;
        d->tokens = t;
        d->nodos = m.lote->nodos;
        const int desde = static_cast<int>(d->tokens.size());
        Token declare = t[m.columnasDesde];
        declare.clase = Clase::Palabra;
        declare.texto = QStringLiteral("DECLARE");
        Token variable = declare;
        variable.clase = Clase::Variable;
        variable.texto = m.tablaRetorno;
        Token tipo = declare;
        tipo.texto = QStringLiteral("TABLE");
        d->tokens.insert(d->tokens.end(), {declare, variable, tipo});
        d->tokens.insert(d->tokens.end(), t.begin() + m.columnasDesde,
                         t.begin() + m.columnasHasta + 1);
        Nodo declaracion;
        declaracion.tipo = Tipo::Declare;
        declaracion.desde = desde;
        declaracion.hasta = static_cast<int>(d->tokens.size());
        d->nodos.insert(d->nodos.begin(), declaracion);
    }
    return *d;
}

}  // namespace ado::embedded
