// The statements that the engine runs itself: expressions evaluated for IF, SET,
// EXEC, DECLARE, RAISERROR and USE.

#include <climits>
#include <cstdlib>
#include "ado/embedded/Catalogo.h"
#include "ado/embedded/ConexionEmbebida.h"
#include "ado/embedded/Definiciones.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/Logins.h"
#include "ado/embedded/Principales.h"
#include "ado/embedded/Procedimientos.h"
#include "ado/embedded/TipoEscrito.h"
#include "ado/embedded/TiposAlias.h"
#include "ado/embedded/Traductor.h"
#include "ado/embedded/valores/ConversionSql.h"
#include "ado/embedded/valores/FalloValor.h"
#include "ado/embedded/valores/Idiomas.h"

namespace ado::embedded {

namespace {

// The word, name or string after SET DATEFORMAT / SET LANGUAGE.
QString argumentoSet(const Lote& lote, int i, int hasta) {
    if (i + 1 >= hasta) {
        lanzarSintaxis(lote.tokens[i].texto);
    }
    const Token& a = lote.tokens[i + 1];
    if (a.clase == Clase::Variable || i + 2 < hasta) {
        lanzarSintaxis(a.texto);  // a variable's value here is not supported
    }
    return a.texto;
}

}  // namespace

void ajustarFechas(Sesion& sesion, const Lote& lote, int i, int hasta,
                   const std::function<void(const Error&)>& informar) {
    const QString valor = argumentoSet(lote, i, hasta);
    if (lote.tokens[i].es("DATEFORMAT")) {
        const auto orden = valores::leerOrden(valor);
        if (!orden) {
            lanzarNativo(
                2741, QStringLiteral("SET DATEFORMAT date order '%1' not supported.").arg(valor));
        }
        sesion.fechas.orden = *orden;
        return;
    }
    const valores::Idioma* idioma = valores::buscarIdioma(valor);
    if (!idioma) {
        lanzarNativo(2732, QStringLiteral("Error setting language: '%1' is not a language the "
                                          "embedded engine supports (us_english, Español).")
                               .arg(valor));
    }
    sesion.fechas = valores::ReglasFecha{idioma->orden, idioma};
    informar(Error{0, QStringLiteral("Changed language setting to %1.").arg(idioma->nombre), 5703,
                   QStringLiteral("01000"), kFuente});
}

// SET DATEFIRST { n | @v }: DATEPART's weekday and week count from then on,
// until SET LANGUAGE brings back the language's own first day.
void ConexionEmbebida::ajustarPrimerDia(const Lote& lote, int i, int hasta) {
    if (i + 1 >= hasta) {
        lanzarSintaxis(lote.tokens[i].texto);
    }
    bool ok = false;
    const int dia = evaluar(lote, i + 1, hasta).toInt(&ok);
    if (!ok || dia < 1 || dia > 7) {
        lanzarNativo(2742, QStringLiteral("SET DATEFIRST %1 is out of range.")
                               .arg(ok ? QString::number(dia) : lote.tokens[i + 1].texto));
    }
    sesion_.fechas.primerDia = dia;
}

void ConexionEmbebida::idiomaInicial(const QString& idioma) {
    if (const valores::Idioma* i = valores::buscarIdioma(idioma)) {
        sesion_.fechas = valores::ReglasFecha{i->orden, i};
    }
}

// The prepared statement that evaluates tokens [a, b) between `antes` and
// `despues`, compiled once per batch and kept under `clave`.
Sentencia& ConexionEmbebida::planExpresion(const Lote& lote, int clave, int a, int b,
                                           const QString& antes, const QString& despues) {
    auto it = lote.planes.find(clave);
    if (it == lote.planes.end()) {
        const Traduccion tr = traducir(lote.tokens, a, b);
        exigirEsquemaEnFunciones(tr.funcionesSinEsquema);
        sinFuncionesTabla(lote, a, b);
        Plan p;
        try {
            p.stmt = preparar(antes + tr.sql + despues);
        } catch (const FalloSqlite& f) {
            lanzarDesdeSqlite(*this, f);
        }
        it = lote.planes.emplace(clave, std::move(p)).first;
    }
    return it->second.stmt;
}

QVariant ConexionEmbebida::evaluar(const Lote& lote, int a, int b) {
    if (a >= b) {
        lanzarSintaxis(lote.tokens[qMax(0, a - 1)].texto);
    }
    // Expression plans sit below the statements' keys (their first token, >= 0);
    // values take the odd keys and IF conditions the even ones, so that the two
    // never meet however long the batch.
    Sentencia& s = planExpresion(lote, -(2 * a + 1), a, b, QStringLiteral("SELECT "), QString());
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
    Sentencia& s = planExpresion(lote, -(2 * a + 2), a, b, QStringLiteral("SELECT CASE WHEN ("),
                                 QStringLiteral(") THEN 1 ELSE 0 END"));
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

namespace {

// SQL Server's system procedures that scripts call (any xp_ is one too).
bool esProcedimientoDelSistema(const QString& nombre) {
    static const ConjuntoPalabras lista{"SP_ADDEXTENDEDPROPERTY",
                                        "SP_DROPEXTENDEDPROPERTY",
                                        "SP_UPDATEEXTENDEDPROPERTY",
                                        "SP_HELP",
                                        "SP_HELPTEXT",
                                        "SP_HELPINDEX",
                                        "SP_HELPDB",
                                        "SP_COLUMNS",
                                        "SP_TABLES",
                                        "SP_WHO",
                                        "SP_WHO2",
                                        "SP_EXECUTESQL",
                                        "SP_CONFIGURE",
                                        "SP_ADDLOGIN",
                                        "SP_DROPLOGIN",
                                        "SP_ADDUSER",
                                        "SP_DROPUSER",
                                        "SP_GRANTDBACCESS",
                                        "SP_REVOKEDBACCESS",
                                        "SP_ADDROLEMEMBER",
                                        "SP_DROPROLEMEMBER",
                                        "SP_ADDSRVROLEMEMBER",
                                        "SP_ADDROLE",
                                        "SP_CHANGEDBOWNER",
                                        "SP_CHANGEOBJECTOWNER",
                                        "SP_DBOPTION",
                                        "SP_BINDEFAULT",
                                        "SP_UNBINDEFAULT",
                                        "SP_BINDRULE",
                                        "SP_UNBINDRULE",
                                        "SP_ADDTYPE",
                                        "SP_DROPTYPE",
                                        "SP_DEPENDS",
                                        "SP_FKEYS",
                                        "SP_PKEYS",
                                        "SP_SPACEUSED",
                                        "SP_LOCK",
                                        "SP_DEFAULTDB",
                                        "SP_DEFAULTLANGUAGE",
                                        "SP_PASSWORD",
                                        "SP_MSFOREACHTABLE",
                                        "SP_MSFOREACHDB",
                                        "SP_SETTRIGGERORDER",
                                        "SP_REFRESHVIEW",
                                        "SP_RECOMPILE",
                                        "SP_PROCOPTION",
                                        "SP_TABLEOPTION",
                                        "SP_INDEXOPTION",
                                        "SP_AUTOSTATS",
                                        "SP_CREATESTATS",
                                        "SP_UPDATESTATS",
                                        "SP_ATTACH_DB",
                                        "SP_DETACH_DB",
                                        "SP_RENAMEDB",
                                        "SP_GETAPPLOCK",
                                        "SP_RELEASEAPPLOCK",
                                        "SP_SETAPPROLE",
                                        "SP_ADDMESSAGE",
                                        "SP_DROPMESSAGE",
                                        "SP_SERVEROPTION",
                                        "SP_ADDLINKEDSERVER",
                                        "SP_HELPCONSTRAINT",
                                        "SP_STORED_PROCEDURES",
                                        "SP_SPROC_COLUMNS",
                                        "SP_STATISTICS",
                                        "SP_SPECIAL_COLUMNS",
                                        "SP_DATABASES",
                                        "SP_SERVER_INFO"};
    return nombre.startsWith(QLatin1String("xp_"), Qt::CaseInsensitive) || lista.contiene(nombre);
}

}  // namespace

void ConexionEmbebida::correrExec(const Lote& lote, const Nodo& n) {
    const auto& t = lote.tokens;
    int i = n.desde;
    if (t[i].es("EXEC") || t[i].es("EXECUTE")) {
        ++i;
    }
    if (i < n.hasta && t[i].simbolo('(')) {
        const int c = cierreParentesis(t, i, n.hasta);
        const QString sql = evaluar(lote, i + 1, c).toString();
        ejecutarAnidado(sql);
        return;
    }
    int retorno = -1;
    if (i + 1 < n.hasta && t[i].clase == Clase::Variable && t[i + 1].simbolo('=')) {
        retorno = i;
        i += 2;  // "EXEC @resultado = procedure"
    }
    const QString proc = leerNombreObjeto(t, i, n.hasta);
    if (proc.isEmpty()) {
        lanzarSintaxis(i < n.hasta ? t[i].texto : t[n.desde].texto);
    }
    if (llamarProcedimiento(lote, n, proc, i, retorno)) {
        return;
    }
    QStringList args;
    std::vector<ArgumentoExec> valores;
    int desde = i;
    int nivel = 0;
    for (int k = i; k <= n.hasta; ++k) {
        if (k < n.hasta && t[k].simbolo('('))
            ++nivel;
        if (k < n.hasta && t[k].simbolo(')'))
            --nivel;
        if (k == n.hasta || (nivel == 0 && t[k].simbolo(','))) {
            int a = desde;
            QString parametro;
            if (a + 1 < k && t[a].clase == Clase::Variable && t[a + 1].simbolo('=')) {
                parametro = t[a].texto.mid(1).toLower();
                a += 2;  // "@objname = 'x'"
            }
            if (a < k) {
                const bool porDefecto = a + 1 == k && t[a].es("DEFAULT");
                // A lone name is a string to a procedure: "EXEC sp_help Cliente".
                const bool nombre = a + 1 == k && (t[a].clase == Clase::Nombre ||
                                                   (t[a].clase == Clase::Palabra &&
                                                    !t[a].es("NULL") && !esReservada(t[a].texto)));
                const QVariant v = porDefecto ? QVariant()
                                   : nombre   ? QVariant(t[a].texto)
                                              : evaluar(lote, a, k);
                args << v.toString();
                valores.push_back({parametro, v});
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
        // SQL Server sends this on every rename it makes; callers that take any
        // message for a failure must meet it here as they will on a real server.
        const Error aviso = mensajeInformativo(
            15477,
            QStringLiteral("Caution: Changing any part of an object name could break scripts "
                           "and stored procedures."),
            10, 1);
        mensaje(aviso);
        return;
    }
    if (correrProcedimientoLogin(*this, proc, valores) ||
        correrProcedimientoRol(*this, proc, valores) ||
        correrProcedimientoPropiedad(*this, proc, valores) ||
        correrProcedimientoTipo(*this, proc, valores) ||
        correrProcedimientoDisparador(*this, proc, valores) ||
        correrProcedimientoAyuda(*this, proc, valores)) {
        return;
    }
    if (esProcedimientoDelSistema(proc)) {
        lanzarNoSoportado(proc);  // a system procedure: never "not found" (2812)
    }
    lanzarNativo(2812, QStringLiteral("Could not find stored procedure '%1'.").arg(proc));
}

namespace {

// The SET options that take only ON or OFF, alone or as a list.
bool esOpcionOnOff(const Token& t) {
    static const char* opciones[] = {
        "NOCOUNT",           "ANSI_NULLS", "QUOTED_IDENTIFIER",       "ANSI_PADDING",
        "ANSI_WARNINGS",     "ARITHABORT", "CONCAT_NULL_YIELDS_NULL", "NUMERIC_ROUNDABORT",
        "ANSI_NULL_DFLT_ON", "XACT_ABORT", "IMPLICIT_TRANSACTIONS",   "CURSOR_CLOSE_ON_COMMIT"};
    for (const char* o : opciones) {
        if (t.es(o)) {
            return true;
        }
    }
    return false;
}

// "SET opt [, opt]... ON|OFF" and nothing after it: the statement's range runs
// to the next keyword, so a stray word after the option ("SET XACT_ABORT ON"
// then "foo") would otherwise be taken in silently instead of being the
// syntax error SQL Server reports.
void comprobarOpcionesOnOff(const Lote& lote, int i, int hasta) {
    const auto& t = lote.tokens;
    if (!esOpcionOnOff(t[i])) {
        return;
    }
    int k = i + 1;
    while (k + 1 < hasta && t[k].simbolo(',') && esOpcionOnOff(t[k + 1])) {
        k += 2;
    }
    if (k >= hasta || !(t[k].es("ON") || t[k].es("OFF"))) {
        lanzarSintaxis(t[qMin(k, hasta - 1)].texto);
    }
    if (k + 1 < hasta && !t[k + 1].simbolo(';')) {
        lanzarSintaxis(t[k + 1].texto);
    }
}

}  // namespace

namespace {

// "SET @v += x": the operators that may stand before "=".
bool esOperadorCompuesto(const Token& t) {
    for (char c : {'+', '-', '*', '/', '%', '&', '|', '^'}) {
        if (t.simbolo(c)) {
            return true;
        }
    }
    return false;
}

}  // namespace

// "SET @v op= x" evaluated as "@v op (x)", written once per statement.
const Lote& ConexionEmbebida::expresionCompuesta(const Lote& lote, int i, int hasta) {
    std::shared_ptr<Lote>& d = lote.derivados[i];
    if (!d) {
        const auto& t = lote.tokens;
        d = std::make_shared<Lote>();
        d->fuente = lote.fuente;
        Token abre = t[i + 2];
        abre.texto = QStringLiteral("(");
        Token cierra = t[hasta - 1];
        cierra.clase = Clase::Simbolo;
        cierra.texto = QStringLiteral(")");
        d->tokens = {t[i], t[i + 1], abre};
        d->tokens.insert(d->tokens.end(), t.begin() + i + 3, t.begin() + hasta);
        d->tokens.push_back(cierra);
    }
    return *d;
}

void ConexionEmbebida::correrSet(const Lote& lote, const Nodo& n) {
    const auto& t = lote.tokens;
    const int i = n.desde + 1;
    if (i >= n.hasta) {
        lanzarSintaxis(t[n.desde].texto);
    }
    if (t[i].clase == Clase::Variable) {
        const bool compuesta =
            i + 2 < n.hasta && esOperadorCompuesto(t[i + 1]) && t[i + 2].simbolo('=');
        if (!compuesta && (i + 1 >= n.hasta || !t[i + 1].simbolo('='))) {
            lanzarSintaxis(t[qMin(i + 1, n.hasta - 1)].texto);
        }
        const QString clave = t[i].texto.toCaseFolded();
        if (variables_.find(clave) == variables_.end()) {
            lanzarNativo(
                137, QStringLiteral("Must declare the scalar variable \"%1\".").arg(t[i].texto));
        }
        if (compuesta) {
            const Lote& e = expresionCompuesta(lote, i, n.hasta);
            asignarVariable(clave, evaluar(e, 0, static_cast<int>(e.tokens.size())));
            return;
        }
        asignarVariable(clave, evaluar(lote, i + 2, n.hasta));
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
    comprobarOpcionesOnOff(lote, i, n.hasta);
    if (t[i].es("NOCOUNT") && i + 1 < n.hasta) {
        sesion_.nocount = t[i + 1].es("ON");
        return;
    }
    if (t[i].es("DATEFORMAT") || t[i].es("LANGUAGE")) {
        return ajustarFechas(sesion_, lote, i, n.hasta, [this](const Error& e) { mensaje(e); });
    }
    if (t[i].es("DATEFIRST")) {
        return ajustarPrimerDia(lote, i, n.hasta);
    }
    if (t[i].es("LOCK_TIMEOUT") && i + 1 < n.hasta) {
        // How long a statement waits for another connection's lock before
        // failing with 1222; -1 waits without end, as SQL Server does.
        bool ok = false;
        const int ms = t[i + 1].texto.toInt(&ok);
        if (t[i + 1].simbolo('-') || (ok && ms < 0)) {
            sqlite3_busy_timeout(db(), INT_MAX);
        } else if (ok) {
            sqlite3_busy_timeout(db(), ms);
        } else {
            lanzarSintaxis(t[i + 1].texto);
        }
        return;
    }
    if (t[i].es("TEXTSIZE")) {
        return ajustarTamanoTexto(lote, i, n.hasta);
    }
    if (t[i].es("XACT_ABORT") && i + 1 < n.hasta) {
        sesion_.xactAbort = t[i + 1].es("ON");
        return;
    }
    for (const char* w : aceptadas) {
        if (t[i].es(w)) {
            if (t[i].es("ROWCOUNT")) {
                return ajustarTopeFilas(lote, i, n.hasta);
            }
            if (t[i].es("IMPLICIT_TRANSACTIONS") && i + 1 < n.hasta && t[i + 1].es("ON")) {
                lanzarSintaxis(t[i].texto);
            }
            return;
        }
    }
    lanzarSintaxis(t[i].texto);
}

// SET ROWCOUNT n | @n: 0 (or a negative count) lifts the cap, which is all
// the engine does; a cap on every statement's rows is refused by name rather
// than left out silently.
void ConexionEmbebida::ajustarTopeFilas(const Lote& lote, int i, int hasta) {
    const auto& t = lote.tokens;
    if (i + 1 >= hasta) {
        lanzarSintaxis(t[i].texto);
    }
    const bool variable = t[i + 1].clase == Clase::Variable;
    if (!variable && t[i + 1].clase != Clase::Numero) {
        lanzarSintaxis(t[i + 1].texto);
    }
    if (i + 2 < hasta && !t[i + 2].simbolo(';')) {
        lanzarSintaxis(t[i + 2].texto);
    }
    const QVariant v = evaluar(lote, i + 1, i + 2);
    if (!v.isNull() && v.toLongLong() > 0) {
        lanzarNoSoportado(QStringLiteral("SET ROWCOUNT"));
    }
}

// SET TEXTSIZE n | @n: 0 is SQL Server's default of 4096 bytes, and
// 2147483647 or more (or a negative count) every byte.
void ConexionEmbebida::ajustarTamanoTexto(const Lote& lote, int i, int hasta) {
    const auto& t = lote.tokens;
    if (i + 1 >= hasta || (t[i + 1].clase != Clase::Variable && t[i + 1].clase != Clase::Numero)) {
        lanzarSintaxis(t[qMin(i + 1, hasta - 1)].texto);
    }
    if (i + 2 < hasta && !t[i + 2].simbolo(';')) {
        lanzarSintaxis(t[i + 2].texto);
    }
    const QVariant v = evaluar(lote, i + 1, i + 2);
    const qint64 n = v.isNull() ? 0 : v.toLongLong();
    sesion_.textSize = n == 0 ? 4096 : (n < 0 || n >= INT_MAX ? 0 : static_cast<int>(n));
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
        if (i < n.hasta && t[i].es("TABLE")) {
            declararTablaVariable(lote, t[i - 1].es("AS") ? i - 2 : i - 1, i, n.hasta);
            if (i < n.hasta && t[i].simbolo(',')) {
                ++i;
            } else if (i < n.hasta) {
                lanzarSintaxis(t[i].texto);
            }
            continue;
        }
        if (i < n.hasta && t[i].es("CURSOR")) {
            // A cursor variable: its cursor comes with SET @c = CURSOR ... FOR.
            variables_.try_emplace(clave);
            if (++i < n.hasta && t[i].simbolo(',')) {
                ++i;
            } else if (i < n.hasta) {
                lanzarSintaxis(t[i].texto);
            }
            continue;
        }
        const int desdeTipo = i;
        const QString tipo = leerTipoEscrito(t, i, n.hasta);
        if (tipo.isEmpty()) {
            lanzarSintaxis(t[qMin(desdeTipo, n.hasta - 1)].texto);
        }
        tiposVariables_[clave] = tipoDeclarado(tipo);
        QVariant valor;
        const bool inicial = i < n.hasta && t[i].simbolo('=');
        if (inicial) {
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
        // SQL Server declares a variable once per batch: a DECLARE met again in
        // a loop sets only its initial value, and without one the value stays.
        if (inicial || variables_.find(clave) == variables_.end()) {
            variables_[clave] = QVariant();
            asignarVariable(clave, valor);
        }
        if (i < n.hasta && t[i].simbolo(',')) {
            ++i;
        } else if (i < n.hasta) {
            lanzarSintaxis(t[i].texto);
        }
    }
}

// A value assigned to a variable becomes its declared type as SQL Server
// converts it (a money keeps four decimals, a varchar(3) three characters), or
// the conversion's error.
void ConexionEmbebida::asignarVariable(const QString& clave, const QVariant& valor) {
    const auto it = tiposVariables_.find(clave);
    if (valor.isNull() || it == tiposVariables_.end() || !it->second.conocido()) {
        variables_[clave] = valor;
        return;
    }
    try {
        variables_[clave] = valores::convertirValor(valor, it->second, sesion_.fechas);
    } catch (const valores::FalloValor& f) {
        lanzarNativo(f.nativo, f.mensaje);
    }
}

void ConexionEmbebida::correrUse(const Lote& lote, const Nodo& n) {
    int i = n.desde + 1;
    const QString base = leerNombreObjeto(lote.tokens, i, n.hasta);
    if (base.isEmpty()) {
        lanzarSintaxis(lote.tokens[n.desde].texto);
    }
    lote.planes.clear();
    setDefaultDatabase(base);
    mensaje(mensajeInformativo(
        5701, QStringLiteral("Changed database context to '%1'.").arg(sesion_.base), 0));
}

}  // namespace ado::embedded
