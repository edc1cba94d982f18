// Stored procedures and scalar functions in the catalogue: the header read
// from the text as sent, CREATE / ALTER / CREATE OR ALTER keeping that text,
// DROP PROCEDURE / FUNCTION.
#include "ado/embedded/Modulos.h"

#include "ado/embedded/TablasVariables.h"

#include "ado/embedded/Catalogo.h"
#include "ado/embedded/Ddl.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/Traductor.h"
#include "ado/embedded/VariablesDeclaradas.h"

namespace ado::embedded {

namespace {

bool esProc(const Token& t) {
    return t.es("PROC") || t.es("PROCEDURE");
}

bool esModulo(const Token& t) {
    return esProc(t) || t.es("FUNCTION");
}

// The index of PROC or FUNCTION in "CREATE [OR ALTER] PROC" or "ALTER PROC", or -1.
int palabraModulo(const std::vector<Token>& t, int desde, int hasta) {
    int i = desde + 1;
    if (t[desde].es("CREATE") && i + 1 < hasta && t[i].es("OR") && t[i + 1].es("ALTER")) {
        i += 2;
    }
    return i < hasta && esModulo(t[i]) ? i : -1;
}

[[noreturn]] void sintaxis(const std::vector<Token>& t, int i, int b) {
    lanzarSintaxis(t[qMin(i, b - 1)].texto);
}

// A declared type as written: "int", "nvarchar(10)", "decimal(18,2)".
QString leerTipoDeclarado(const std::vector<Token>& t, int& i, int b) {
    if (i + 2 < b && t[i + 1].simbolo('.')) {
        i += 2;  // "dbo.Tipo"
    }
    if (i >= b || !(t[i].clase == Clase::Palabra || t[i].clase == Clase::Nombre)) {
        sintaxis(t, i, b);
    }
    QString tipo = t[i++].texto;
    if (i < b && t[i].simbolo('(')) {
        const int c = cierreParentesis(t, i, b);
        QString dentro;
        for (int k = i + 1; k < c; ++k) {
            dentro += t[k].texto;
        }
        tipo += QLatin1Char('(') + dentro + QLatin1Char(')');
        i = c + 1;
    }
    return tipo;
}

bool terminaDefecto(const Token& t) {
    return t.simbolo(',') || t.es("OUT") || t.es("OUTPUT") || t.es("READONLY") || t.es("AS") ||
           t.es("WITH") || t.es("FOR");
}

}  // namespace

std::vector<ParametroModulo> leerParametros(const std::vector<Token>& t, int& i, int b) {
    std::vector<ParametroModulo> out;
    int fin = b;
    const bool parentesis = i < b && t[i].simbolo('(');
    if (parentesis) {
        fin = cierreParentesis(t, i, b);
        ++i;
    }
    while (i < fin && t[i].clase == Clase::Variable) {
        ParametroModulo p;
        p.nombre = t[i++].texto;
        for (const ParametroModulo& otro : out) {
            if (otro.nombre.compare(p.nombre, Qt::CaseInsensitive) == 0) {
                lanzarNativo(134, QStringLiteral("The variable name '%1' has already been "
                                                 "declared. Variable names must be unique within "
                                                 "a query batch or stored procedure.")
                                      .arg(p.nombre));
            }
        }
        if (i < fin && t[i].es("AS")) {
            ++i;
        }
        if (i < fin && t[i].es("CURSOR")) {
            // "@c CURSOR VARYING OUTPUT": the caller's cursor variable gets the
            // cursor the procedure leaves in it.
            ++i;
            if (!(i + 1 < fin && t[i].es("VARYING") &&
                  (t[i + 1].es("OUTPUT") || t[i + 1].es("OUT")))) {
                sintaxis(t, i, fin);
            }
            p.tipo = QStringLiteral("cursor");
            p.salida = true;
            i += 2;
            out.push_back(p);
            if (i < fin && t[i].simbolo(',')) {
                ++i;
                continue;
            }
            break;
        }
        p.tipo = leerTipoDeclarado(t, i, fin);
        if (i < fin && t[i].es("VARYING")) {
            ++i;
        }
        if (i < fin && t[i].simbolo('=')) {
            p.defectoDesde = ++i;
            while (i < fin && !terminaDefecto(t[i])) {
                ++i;
            }
            if (i == p.defectoDesde) {
                sintaxis(t, i, fin);
            }
            p.defectoHasta = i;
        }
        while (i < fin && (t[i].es("OUT") || t[i].es("OUTPUT") || t[i].es("READONLY"))) {
            p.salida = p.salida || !t[i].es("READONLY");
            ++i;
        }
        out.push_back(p);
        if (i < fin && t[i].simbolo(',')) {
            ++i;
            continue;
        }
        break;
    }
    if (parentesis) {
        if (i != fin) {
            sintaxis(t, i, fin);
        }
        i = fin + 1;
    }
    return out;
}

std::shared_ptr<Modulo> leerModulo(const QString& texto) {
    auto lote = std::make_shared<Lote>();
    lote->fuente = texto;
    try {
        lote->tokens = tokenizar(lote->fuente);
    } catch (const ErrorLexico& e) {
        lanzarSintaxis(e.cerca);
    }
    marcarTablasVariables(lote->tokens);
    exigirTablasDeclaradas(lote->tokens);
    const auto& t = lote->tokens;
    const int n = static_cast<int>(t.size());
    int i = 0;
    while (i < n && t[i].simbolo(';')) {
        ++i;
    }
    const int clase = i < n ? palabraModulo(t, i, n) : -1;
    if (clase < 0) {
        sintaxis(t, i, n);
    }
    i = clase + 1;
    auto m = std::make_shared<Modulo>();
    m->xtype = esProc(t[clase]) ? QStringLiteral("P") : QStringLiteral("FN");
    m->nombre = leerNombreObjeto(t, i, n);
    if (m->nombre.isEmpty()) {
        sintaxis(t, i, n);
    }
    if (i + 1 < n && t[i].simbolo(';') && t[i + 1].clase == Clase::Numero) {
        i += 2;  // a numbered procedure: ";1"
    }
    m->parametros = leerParametros(t, i, n);
    if (m->xtype == QLatin1String("FN")) {
        if (i >= n || !t[i].es("RETURNS")) {
            sintaxis(t, i, n);
        }
        ++i;
        if (i < n && t[i].es("TABLE")) {
            m->xtype = QStringLiteral("IF");
            ++i;
        } else if (i + 2 < n && t[i].clase == Clase::Variable && t[i + 1].es("TABLE") &&
                   t[i + 2].simbolo('(')) {
            m->xtype = QStringLiteral("TF");
            m->tablaRetorno = QString(t[i].texto.constData(), t[i].texto.size());
            m->columnasDesde = i + 2;
            m->columnasHasta = cierreParentesis(t, i + 2, n);
            i = m->columnasHasta + 1;
        } else {
            m->tipoRetorno = leerTipoDeclarado(t, i, n);
        }
    }
    if (i < n && t[i].es("WITH")) {
        // ENCRYPTION, RECOMPILE, EXECUTE AS ...: accepted, they change nothing here.
        ++i;
        while (i < n && !t[i].es("AS") && !t[i].es("BEGIN")) {
            if ((t[i].es("EXECUTE") || t[i].es("EXEC")) && i + 2 < n && t[i + 1].es("AS")) {
                i += 2;
            }
            ++i;
        }
    }
    if (i + 1 < n && t[i].es("FOR") && t[i + 1].es("REPLICATION")) {
        i += 2;
    }
    if (i < n && t[i].es("AS")) {
        ++i;
    } else if (m->xtype == QLatin1String("P")) {
        sintaxis(t, i, n);
    }
    if (i >= n) {
        sintaxis(t, i, n);
    }
    if (m->xtype == QLatin1String("IF")) {
        // RETURN [(] SELECT ... [)]
        if (!t[i].es("RETURN") || i + 1 >= n) {
            sintaxis(t, i, n);
        }
        int desde = i + 1;
        int hasta = n;
        while (hasta > desde && t[hasta - 1].simbolo(';')) {
            --hasta;
        }
        if (t[desde].simbolo('(') && cierreParentesis(t, desde, hasta) == hasta - 1) {
            ++desde;
            --hasta;
        }
        if (desde >= hasta || !t[desde].es("SELECT")) {
            sintaxis(t, desde, n);
        }
        m->consultaDesde = desde;
        m->consultaHasta = hasta;
    } else {
        lote->nodos = analizarLote(t, i);
    }
    QStringList parametros;
    for (const ParametroModulo& p : m->parametros) {
        parametros << p.nombre;
    }
    exigirVariablesDeclaradas(t, i, parametros);
    m->lote = std::move(lote);
    return m;
}

std::optional<QString> textoModulo(sqlite3* db, const QString& nombre, const char* xtype) {
    Sentencia s(db, QStringLiteral("SELECT texto FROM qx_objetos WHERE name = ?1 AND xtype = ?2"));
    s.bind(1, nombre);
    s.bind(2, QString::fromLatin1(xtype));
    if (!s.step()) {
        return std::nullopt;
    }
    return s.texto(0);
}

bool esDdlModulo(const Lote& l, const Nodo& n) {
    const auto& t = l.tokens;
    if (n.tipo == Tipo::Drop) {
        return n.desde + 1 < n.hasta && esModulo(t[n.desde + 1]);
    }
    return (n.tipo == Tipo::Create || n.tipo == Tipo::Alter) &&
           palabraModulo(t, n.desde, n.hasta) >= 0;
}

void guardarModulo(Motor& m, const Lote& l, const Nodo& n, const Modulo& modulo) {
    const auto& t = l.tokens;
    const bool crear = t[n.desde].es("CREATE");
    const bool oAlterar = crear && t[n.desde + 1].es("OR");
    const auto o = buscarCualquiera(m.db(), modulo.nombre);
    if (o && (o->xtype != modulo.xtype || (crear && !oAlterar))) {
        ddl::yaExiste(modulo.nombre);
    }
    if (!o && !crear) {
        lanzarNativo(208, QStringLiteral("Invalid object name '%1'.").arg(modulo.nombre));
    }
    atomico(m.db(), [&] {
        if (o) {
            // ALTER keeps the procedure's id (and so its rights and properties).
            Sentencia s(m.db(), QStringLiteral("UPDATE qx_objetos SET texto = ?2 WHERE id = ?1"));
            s.bind(1, o->id);
            s.bind(2, l.fuente);
            s.step();
        } else {
            registrarObjeto(m.db(), modulo.nombre, modulo.xtype, 0, l.fuente);
        }
    });
    m.esquemaCambiado();
}

void borrarModulos(Motor& m, const Lote& l, const Nodo& n) {
    const auto& t = l.tokens;
    const bool proc = esProc(t[n.desde + 1]);
    const QString xtype = proc ? QStringLiteral("P") : QStringLiteral("FN");
    int i = n.desde + 2;
    const bool siExiste = i + 1 < n.hasta && t[i].es("IF") && t[i + 1].es("EXISTS");
    if (siExiste) {
        i += 2;
    }
    do {
        const QString nombre = leerNombreObjeto(t, i, n.hasta);
        if (nombre.isEmpty()) {
            sintaxis(t, i, n.hasta);
        }
        const auto o = buscarCualquiera(m.db(), nombre);
        const bool deFuncion = !proc && o &&
                               (o->xtype == QLatin1String("IF") || o->xtype == QLatin1String("TF"));
        if (o && (o->xtype == xtype || deFuncion)) {
            atomico(m.db(), [&] { borrarObjeto(m.db(), o->id); });
            m.esquemaCambiado();
        } else if (!siExiste) {
            lanzarNativo(3701, QStringLiteral("Cannot drop the %1 '%2', because it does not "
                                              "exist or you do not have permission.")
                                   .arg(proc ? QStringLiteral("procedure")
                                             : QStringLiteral("function"),
                                        nombre));
        }
        if (i < n.hasta && !t[i].simbolo(',')) {
            sintaxis(t, i, n.hasta);
        }
    } while (i++ < n.hasta);
}

}  // namespace ado::embedded
