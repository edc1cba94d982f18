// Running stored procedures and sp_executesql: arguments bound to parameters
// by position or by name as values (never spliced into text), defaults,
// OUTPUT parameters copied back, the return code, and the nesting limit.
#include "ado/embedded/ConexionEmbebida.h"
#include "ado/embedded/Cursores.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/Modulos.h"
#include "ado/embedded/TipoEscrito.h"
#include "ado/embedded/Traductor.h"
#include "ado/embedded/valores/ConversionSql.h"
#include "ado/embedded/valores/FalloValor.h"

namespace ado::embedded {

std::vector<ArgumentoLlamada> leerArgumentos(const std::vector<Token>& t, int i, int b) {
    std::vector<ArgumentoLlamada> out;
    while (i < b) {
        const int fin = buscarEnNivel(t, i, b, [&](int k) { return t[k].simbolo(','); });
        ArgumentoLlamada a;
        a.desde = i;
        a.hasta = fin;
        if (a.desde + 1 < a.hasta && t[a.desde].clase == Clase::Variable &&
            t[a.desde + 1].simbolo('=')) {
            a.nombre = t[a.desde].texto;
            a.desde += 2;
        }
        if (a.hasta > a.desde && (t[a.hasta - 1].es("OUTPUT") || t[a.hasta - 1].es("OUT"))) {
            a.salida = true;
            --a.hasta;
        }
        if (a.desde >= a.hasta) {
            lanzarSintaxis(t[qMin(fin, b - 1)].texto);
        }
        a.porDefecto = a.hasta == a.desde + 1 && t[a.desde].es("DEFAULT");
        out.push_back(a);
        i = fin + 1;
    }
    return out;
}

namespace {

QString clave(const QString& variable) {
    return variable.toCaseFolded();
}

}  // namespace

QVariant ConexionEmbebida::convertirParametro(const QString& tipo, const QVariant& v) {
    if (v.isNull()) {
        return v;
    }
    const TipoSql declarado = tipoDeclarado(tipo);
    static const QStringList cortados{QStringLiteral("char"), QStringLiteral("varchar"),
                                      QStringLiteral("nchar"), QStringLiteral("nvarchar"),
                                      QStringLiteral("binary"), QStringLiteral("varbinary")};
    if (declarado.largo > 0 && cortados.contains(declarado.base)) {
        // A string longer than its parameter is cut to the parameter's length,
        // silently, as SQL Server passes it.
        try {
            return valores::convertirValor(v, declarado, sesion_.fechas);
        } catch (const valores::FalloValor& f) {
            lanzarNativo(f.nativo, f.mensaje);
        }
    }
    try {
        return valorSql(db_.get(), QStringLiteral("SELECT qx_a(?1, ?2)"), tipo, v);
    } catch (const FalloSqlite& f) {
        lanzarDesdeSqlite(*this, f);
    }
}

std::unordered_map<QString, QVariant> ConexionEmbebida::enlazarArgumentos(
    const Lote& lote, const std::vector<ArgumentoLlamada>& args, const Lote& declaracion,
    const std::vector<ParametroModulo>& parametros, const QString& proc, Salidas& salidas) {
    const auto& t = lote.tokens;
    std::unordered_map<QString, QVariant> locales;
    std::vector<bool> dado(parametros.size(), false);
    bool nombrados = false;
    std::size_t siguiente = 0;
    for (std::size_t a = 0; a < args.size(); ++a) {
        const ArgumentoLlamada& arg = args[a];
        std::size_t k = 0;
        if (!arg.nombre.isEmpty()) {
            nombrados = true;
            while (k < parametros.size() &&
                   parametros[k].nombre.compare(arg.nombre, Qt::CaseInsensitive) != 0) {
                ++k;
            }
            if (k == parametros.size()) {
                lanzarNativo(8145, QStringLiteral("%1 is not a parameter for procedure %2.")
                                       .arg(arg.nombre, proc));
            }
        } else {
            if (nombrados) {
                lanzarNativo(119, QStringLiteral("Must pass parameter number %1 and subsequent "
                                                 "parameters as '@name = value'. After the form "
                                                 "'@name = value' has been used, all subsequent "
                                                 "parameters must be passed in the form '@name = "
                                                 "value'.")
                                      .arg(a + 1));
            }
            if (siguiente >= parametros.size()) {
                lanzarNativo(8144,
                             QStringLiteral("Procedure or function %1 has too many arguments "
                                            "specified.")
                                 .arg(proc));
            }
            k = siguiente++;
        }
        const ParametroModulo& p = parametros[k];
        if (arg.salida) {
            if (arg.hasta != arg.desde + 1 || t[arg.desde].clase != Clase::Variable) {
                lanzarNativo(179, QStringLiteral("Cannot use the OUTPUT option when passing a "
                                                 "constant to a stored procedure."));
            }
            if (!p.salida) {
                lanzarNativo(8162, QStringLiteral("The formal parameter \"%1\" was not declared as "
                                                  "an OUTPUT parameter, but the actual parameter "
                                                  "passed in requested output.")
                                       .arg(p.nombre));
            }
            salidas.push_back({clave(p.nombre), clave(t[arg.desde].texto)});
        }
        if (arg.porDefecto) {
            continue;
        }
        // A cursor parameter starts with no cursor, whatever the caller's has.
        locales[clave(p.nombre)] =
            p.tipo == QLatin1String("cursor")
                ? QVariant()
                : convertirParametro(p.tipo, evaluar(lote, arg.desde, arg.hasta));
        dado[k] = true;
    }
    for (std::size_t k = 0; k < parametros.size(); ++k) {
        const ParametroModulo& p = parametros[k];
        if (dado[k]) {
            continue;
        }
        if (p.defectoDesde < 0) {
            lanzarNativo(201, QStringLiteral("Procedure or function '%1' expects parameter '%2', "
                                             "which was not supplied.")
                                  .arg(proc, p.nombre));
        }
        locales[clave(p.nombre)] =
            convertirParametro(p.tipo, evaluar(declaracion, p.defectoDesde, p.defectoHasta));
    }
    return locales;
}

QVariant ConexionEmbebida::correrAmbito(const Lote& lote,
                                        std::unordered_map<QString, QVariant> locales,
                                        const QString& proc, const Salidas& salidas) {
    if (profundidad_ >= 32) {
        lanzarNativo(217,
                     QStringLiteral("Maximum stored procedure, function, trigger, or view nesting "
                                    "level exceeded (limit 32)."));
    }
    // The scope's variables, procedure and lines are its own; the caller's come
    // back when it ends, however it ends.
    struct Salida {
        ConexionEmbebida& c;
        const Lote* lote;
        int token;
        std::unordered_map<QString, QVariant> variables;
        std::unordered_map<QString, TipoSql> tipos;
        QString proc;
        std::unordered_map<QString, std::shared_ptr<Cursor>> cursores;
        ~Salida() {
            c.cerrarAmbitoTablas();
            c.cursoresLocales_ = std::move(cursores);
            c.sesion_.nivel = --c.profundidad_;
            c.loteEnCurso_ = lote;
            c.tokenEnCurso_ = token;
            c.variables_ = std::move(variables);
            c.tiposVariables_ = std::move(tipos);
            c.procEnCurso_ = std::move(proc);
        }
    } salida{*this,
             loteEnCurso_,
             tokenEnCurso_,
             std::move(variables_),
             std::move(tiposVariables_),
             procEnCurso_,
             std::move(cursoresLocales_)};
    cursoresLocales_.clear();
    ambitosTablas_.emplace_back();
    sesion_.nivel = ++profundidad_;
    tiposVariables_.clear();
    variables_ = std::move(locales);
    procEnCurso_ = proc;
    QVariant codigo;
    try {
        correrLote(lote);
    } catch (const Retorno& r) {
        codigo = r.valor;
    }
    // OUTPUT parameters go back to the caller's variables; a cursor parameter's
    // cursor becomes the caller's variable's, replacing the one it had.
    for (const auto& [parametro, variable] : salidas) {
        if (auto c = cursoresLocales_.find(parametro); c != cursoresLocales_.end()) {
            salida.cursores[variable] = c->second;
        }
        const QVariant v = variables_[parametro];
        auto it = salida.variables.find(variable);
        if (it == salida.variables.end()) {
            lanzarNativo(137,
                         QStringLiteral("Must declare the scalar variable \"%1\".").arg(variable));
        }
        it->second = v;
    }
    return codigo;
}

std::shared_ptr<Modulo> ConexionEmbebida::moduloDe(const QString& nombre, const QString& texto) {
    ModuloCacheado& e = modulos_[nombre.toCaseFolded()];
    // Read again when its text changed (another connection's ALTER) or the
    // schema did (its plans were prepared against the old one).
    if (!e.modulo || e.texto != texto || e.generacion != generacion_) {
        e = ModuloCacheado{texto, generacion_, leerModulo(texto)};
    }
    return e.modulo;
}

bool ConexionEmbebida::correrDdlModulo(const Lote& lote, const Nodo& n) {
    if (!esDdlModulo(lote, n)) {
        return false;
    }
    if (n.tipo == Tipo::Drop) {
        borrarModulos(*this, lote, n);
        return true;
    }
    // The body is compiled now, as SQL Server does: a syntax error in any of
    // its statements fails the CREATE; names are resolved when it runs.
    const auto modulo = leerModulo(lote.fuente);
    verificar(*modulo->lote, modulo->lote->nodos);
    guardarModulo(*this, lote, n, *modulo);
    return true;
}

bool ConexionEmbebida::llamarProcedimiento(const Lote& lote, const Nodo& n, const QString& proc,
                                           int i, int retorno) {
    const bool dinamico = proc.compare(QLatin1String("sp_executesql"), Qt::CaseInsensitive) == 0;
    std::optional<QString> texto;
    if (!dinamico) {
        texto = textoModulo(db_.get(), proc, "P");
        if (!texto) {
            return false;
        }
    }
    if (retorno >= 0 && variables_.find(clave(lote.tokens[retorno].texto)) == variables_.end()) {
        lanzarNativo(137, QStringLiteral("Must declare the scalar variable \"%1\".")
                              .arg(lote.tokens[retorno].texto));
    }
    const std::vector<ArgumentoLlamada> args = leerArgumentos(lote.tokens, i, n.hasta);
    QVariant codigo;
    if (dinamico) {
        codigo = correrSpExecutesql(lote, args);
    } else {
        const std::shared_ptr<Modulo> m = moduloDe(proc, *texto);
        exigirEjecucion(*this, m->nombre);
        Salidas salidas;
        auto locales = enlazarArgumentos(lote, args, *m->lote, m->parametros, m->nombre, salidas);
        const int transacciones = sesion_.trancount;
        const Guardia::Cadena cadena(guardia_, true);
        codigo = correrAmbito(*m->lote, std::move(locales), m->nombre, salidas);
        sincronizarTransaccion();
        if (sesion_.trancount != transacciones) {
            lanzarNativo(266, QStringLiteral("Transaction count after EXECUTE indicates a "
                                             "mismatching number of BEGIN and COMMIT statements. "
                                             "Previous count = %1, current count = %2.")
                                  .arg(transacciones)
                                  .arg(sesion_.trancount));
        }
    }
    if (retorno >= 0) {
        variables_[clave(lote.tokens[retorno].texto)] = QVariant(codigo.toLongLong());
    }
    return true;
}

// sp_executesql @stmt [, N'@a int, @b nvarchar(10) OUTPUT' [, @a = 1, @b = @x OUTPUT]]
QVariant ConexionEmbebida::correrSpExecutesql(const Lote& lote,
                                              const std::vector<ArgumentoLlamada>& args) {
    const QString proc = QStringLiteral("sp_executesql");
    if (args.empty() || args[0].porDefecto) {
        lanzarNativo(201, QStringLiteral("Procedure or function 'sp_executesql' expects parameter "
                                         "'@statement', which was not supplied."));
    }
    const QString sql = evaluar(lote, args[0].desde, args[0].hasta).toString();
    Lote declaracion;
    std::vector<ParametroModulo> parametros;
    if (args.size() > 1 && !args[1].porDefecto) {
        declaracion.fuente = evaluar(lote, args[1].desde, args[1].hasta).toString();
        try {
            declaracion.tokens = tokenizar(declaracion.fuente);
        } catch (const ErrorLexico& e) {
            lanzarSintaxis(e.cerca);
        }
        const int fin = static_cast<int>(declaracion.tokens.size());
        int i = 0;
        parametros = leerParametros(declaracion.tokens, i, fin);
        if (i != fin) {
            lanzarSintaxis(declaracion.tokens[i].texto);
        }
    }
    const std::vector<ArgumentoLlamada> valores(args.begin() + qMin<std::size_t>(2, args.size()),
                                                args.end());
    Salidas salidas;
    auto locales = enlazarArgumentos(lote, valores, declaracion, parametros, proc, salidas);
    // The statement's literal values are bound per batch: the caller's come back after.
    struct Literales {
        ConexionEmbebida& c;
        std::vector<QVariant> guardados;
        ~Literales() { c.parametros_ = std::move(guardados); }
    } literales{*this, parametros_};
    QStringList nombres;
    for (const ParametroModulo& p : parametros) {
        nombres << p.nombre;
    }
    const Guardia::Cadena cadena(guardia_, false);  // the caller's own rights again
    const std::shared_ptr<Lote> cuerpo = analizar(sql, nombres);
    return correrAmbito(*cuerpo, std::move(locales), QString(), salidas);
}

}  // namespace ado::embedded
