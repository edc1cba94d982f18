#include "ado/embedded/TiposResultado.h"

#include "ado/embedded/FilasCrudas.h"
#include "ado/embedded/Motor.h"
#include "ado/embedded/TemporalesGlobales.h"
#include "ado/embedded/Traductor.h"
#include "ado/embedded/tsql/TsqlParser.h"
#include "ado/embedded/tsql/TsqlTipos.h"

#include <QHash>
#include <cstdint>

namespace ado::embedded {

namespace {

using tsql::TipoResuelto;
using TipoOpcional = std::optional<TipoResuelto>;

// An unknown name stands for a value the plan binds: a text literal whose
// length differs between the batches that share the plan.
const QString kLiteralLigado = QStringLiteral("@qx_literal_ligado");

TipoOpcional resuelto(const TipoSql& t, bool nulable = true) {
    if (!t.conocido()) {
        return std::nullopt;
    }
    TipoResuelto r;
    r.base = t.base;
    r.largo = t.largo;
    r.nulable = nulable;
    if (t.base == QLatin1String("sysname")) {
        r.base = QStringLiteral("nvarchar");
    } else if (t.base == QLatin1String("timestamp")) {
        r.base = QStringLiteral("binary");
    }
    if (t.esFechaPrecisa()) {
        r.escala = t.escala;
    } else if (r.esDecimal()) {
        r.precision = t.precision;
        r.escala = t.escala;
    }
    return r;
}

// How deep views over views are typed through their own queries.
constexpr int kProfundidadVistas = 4;

struct ColumnaFuente {
    QString nombre;  // case-folded
    TipoOpcional tipo;
};

// A table, view or derived source of the FROM clause; the columns of one the
// engine cannot describe (a derived table, a function, a common table
// expression) are unknown.
struct Fuente {
    QString nombre;  // alias, or the table's name
    bool conocida = false;
    std::vector<ColumnaFuente> orden;       // as * lists them
    QHash<QString, TipoOpcional> columnas;  // by case-folded name
};

std::vector<TipoOpcional> tiposDeConsulta(sqlite3* db, const tsql::Consulta& consulta,
                                          const TipoDeVariable& variable, int profundidad);

// A view's computed columns have no declared type: they take those of its
// query, typed as any statement's.
std::vector<TipoOpcional> tiposDeVista(sqlite3* db, const QString& vista, int profundidad) {
    tsql::Lote arbol;
    try {
        const QString texto =
            valorSql(db,
                     QStringLiteral("SELECT texto FROM qx_objetos WHERE name = ?1 COLLATE NOCASE "
                                    "AND TRIM(xtype) = 'V'"),
                     QVariant(vista))
                .toString();
        if (texto.isEmpty()) {
            return {};
        }
        arbol = tsql::analizarLote(texto);
    } catch (...) {
        return {};
    }
    if (arbol.sentencias.size() != 1 ||
        arbol.sentencias.front()->clase != tsql::Sentencia::Clase::CreateModulo) {
        return {};
    }
    const auto& m = static_cast<const tsql::CreateModulo&>(*arbol.sentencias.front());
    if (m.tipo != tsql::CreateModulo::Tipo::Vista || !m.consulta) {
        return {};
    }
    return tiposDeConsulta(
        db, *m.consulta, [](const QString&) { return TipoSql{}; }, profundidad);
}

std::vector<ColumnaFuente> columnasDe(sqlite3* db, const QString& tabla, int profundidad) {
    std::vector<ColumnaFuente> r;
    const bool temporal = tabla.startsWith(QLatin1Char('#'));
    bool faltan = false;
    try {
        Sentencia s(
            db, QStringLiteral("SELECT name, type, \"notnull\" FROM pragma_table_xinfo(?1, ?2)"));
        s.bind(1, QVariant(tabla));
        s.bind(2, QVariant(temporal ? esquemaTemporal(tabla) : QStringLiteral("main")));
        while (s.step()) {
            const QString decl = s.texto(1);
            r.push_back(
                {s.texto(0).toCaseFolded(),
                 decl.isEmpty() ? std::nullopt : resuelto(leerTipo(decl), s.entero(2) == 0)});
            faltan = faltan || !r.back().tipo;
        }
    } catch (const FalloSqlite&) {
        r.clear();  // not readable here: unknown
    }
    if (faltan && !temporal && profundidad < kProfundidadVistas) {
        const auto vista = tiposDeVista(db, tabla, profundidad + 1);
        for (std::size_t k = 0; k < r.size() && k < vista.size(); ++k) {
            if (!r[k].tipo) {
                r[k].tipo = vista[k];
            }
        }
    }
    return r;
}

class Alcance {
  public:
    Alcance(sqlite3* db, const QStringList& tablasComunes, int profundidad)
        : db_(db), comunes_(tablasComunes), profundidad_(profundidad) {}

    void agregar(const tsql::FuenteTabla& f) {
        Fuente x;
        x.nombre = f.alias.texto;
        if (f.clase == tsql::FuenteTabla::Clase::Tabla && !f.tabla.vacio()) {
            const auto& partes = f.tabla.partes;
            QString tabla = partes.back().texto;
            if (partes.size() >= 2 &&
                (partes[partes.size() - 2].texto.compare(QLatin1String("sys"),
                                                         Qt::CaseInsensitive) == 0 ||
                 partes[partes.size() - 2].texto.compare(QLatin1String("INFORMATION_SCHEMA"),
                                                         Qt::CaseInsensitive) == 0)) {
                tabla = partes[partes.size() - 2].texto + QLatin1Char('.') + tabla;
            }
            if (x.nombre.isEmpty()) {
                x.nombre = partes.back().texto;
            }
            if (!comunes_.contains(tabla, Qt::CaseInsensitive)) {
                x.orden = columnasDe(db_, tabla, profundidad_);
                for (const ColumnaFuente& c : x.orden) {
                    x.columnas.insert(c.nombre, c.tipo);
                }
                x.conocida = !x.orden.empty();
            }
        } else if (f.clase == tsql::FuenteTabla::Clase::Anidada && f.anidada) {
            agregar(*f.anidada);
        }
        if (f.clase != tsql::FuenteTabla::Clase::Anidada) {
            fuentes_.push_back(std::move(x));
        }
        for (const tsql::Union& u : f.uniones) {
            if (u.tabla) {
                agregar(*u.tabla);
            }
        }
    }

    TipoOpcional columna(const tsql::NombreObjeto& n) const {
        const QString c = n.objeto().texto.toCaseFolded();
        if (n.partes.size() >= 2) {
            const QString& calificador = n.partes[n.partes.size() - 2].texto;
            for (const Fuente& f : fuentes_) {
                if (f.nombre.compare(calificador, Qt::CaseInsensitive) == 0) {
                    return f.conocida ? f.columnas.value(c) : std::nullopt;
                }
            }
            return std::nullopt;
        }
        TipoOpcional r;
        int vistas = 0;
        for (const Fuente& f : fuentes_) {
            if (!f.conocida) {
                return std::nullopt;  // it may be that source's
            }
            if (auto it = f.columnas.constFind(c); it != f.columnas.constEnd()) {
                r = *it;
                ++vistas;
            }
        }
        return vistas == 1 ? r : std::nullopt;
    }

    // The columns "*" or "q.*" stands for, at the end of `r`; false when one of
    // them comes from a source whose columns are unknown.
    bool estrella(const tsql::NombreObjeto& calificador, std::vector<TipoOpcional>& r) const {
        for (const Fuente& f : fuentes_) {
            if (!calificador.vacio() &&
                f.nombre.compare(calificador.objeto().texto, Qt::CaseInsensitive) != 0) {
                continue;
            }
            if (!f.conocida) {
                return false;
            }
            for (const ColumnaFuente& c : f.orden) {
                r.push_back(c.tipo);
            }
            if (!calificador.vacio()) {
                return true;
            }
        }
        return calificador.vacio();
    }

  private:
    sqlite3* db_;
    QStringList comunes_;
    int profundidad_;
    std::vector<Fuente> fuentes_;
};

// The types of one SELECT's list, by position; nothing for an item it cannot tell.
std::vector<TipoOpcional> tiposDeSeleccion(sqlite3* db, const tsql::Seleccion& s,
                                           const QStringList& comunes,
                                           const TipoDeVariable& variable, int profundidad,
                                           bool* completa) {
    Alcance alcance(db, comunes, profundidad);
    for (const auto& f : s.from) {
        alcance.agregar(*f);
    }
    tsql::ContextoTipos ctx;
    ctx.columna = [&](const tsql::NombreObjeto& n) { return alcance.columna(n); };
    ctx.variable = [&](const QString& v) -> TipoOpcional {
        if (v.compare(kLiteralLigado, Qt::CaseInsensitive) == 0) {
            return std::nullopt;
        }
        return resuelto(variable(v));
    };
    std::vector<TipoOpcional> r;
    *completa = true;
    for (const tsql::ItemSelect& it : s.items) {
        if (it.forma == tsql::ItemSelect::Forma::Asignacion) {
            *completa = false;  // no result
            break;
        }
        if (it.valor->clase == tsql::Expresion::Clase::Asterisco) {
            if (!alcance.estrella(static_cast<const tsql::Asterisco&>(*it.valor).calificador, r)) {
                *completa = false;  // columns past here not counted
                break;
            }
            continue;
        }
        r.push_back(tsql::tipoDeExpresion(*it.valor, ctx));
    }
    return r;
}

// The statement's text as the parser reads it, with the text literals the
// plan binds standing for what they are: values of any length.
QString textoSentencia(const Lote& lote, const Nodo& n) {
    const auto& t = lote.tokens;
    const int inicio = t[n.desde].inicio;
    QString texto = lote.fuente.mid(inicio, t[n.hasta - 1].fin - inicio);
    for (int i = n.hasta - 1; i >= n.desde; --i) {
        const Token& k = t[i];
        if (k.clase == Clase::Variable && k.texto.startsWith(QLatin1Char('?'))) {
            const int p = k.texto.mid(1).toInt() - 1;
            if (p >= 0 && p < static_cast<int>(lote.firmas.size()) &&
                lote.firmas[static_cast<std::size_t>(p)] == QLatin1String("s")) {
                texto.replace(k.inicio - inicio, k.fin - k.inicio, kLiteralLigado);
            }
        }
    }
    return texto;
}

// Whether the statement is a UNION, EXCEPT or INTERSECT: SQLite declares its
// columns as the first operand's.
bool esConjunto(const Lote& lote, const Nodo& n) {
    const auto& t = lote.tokens;
    return buscarEnNivel(t, n.desde, n.hasta, [&](int k) {
               return t[k].es("UNION") || t[k].es("EXCEPT") || t[k].es("INTERSECT");
           }) < n.hasta;
}

// The types of a query's columns by position (nothing where unknown): a
// UNION's take the common type of its operands'.
std::vector<TipoOpcional> tiposDeConsulta(sqlite3* db, const tsql::Consulta& consulta,
                                          const TipoDeVariable& variable, int profundidad) {
    QStringList comunes;
    if (consulta.with) {
        for (const tsql::Cte& c : consulta.with->ctes) {
            comunes << c.nombre.texto;
        }
    }
    std::vector<const tsql::Seleccion*> selecciones;
    if (consulta.cuerpo->clase == tsql::CuerpoConsulta::Clase::Seleccion) {
        selecciones.push_back(static_cast<const tsql::Seleccion*>(consulta.cuerpo.get()));
    } else if (consulta.cuerpo->clase == tsql::CuerpoConsulta::Clase::Conjuntos) {
        for (const auto& o : static_cast<const tsql::Conjuntos&>(*consulta.cuerpo).operandos) {
            if (o->clase != tsql::CuerpoConsulta::Clase::Seleccion) {
                return {};
            }
            selecciones.push_back(static_cast<const tsql::Seleccion*>(o.get()));
        }
    }
    std::vector<std::vector<TipoOpcional>> listas;
    for (const tsql::Seleccion* s : selecciones) {
        bool completa = true;
        listas.push_back(tiposDeSeleccion(db, *s, comunes, variable, profundidad, &completa));
        if (!completa && selecciones.size() > 1) {
            return {};
        }
    }
    if (listas.empty()) {
        return {};
    }
    std::vector<TipoOpcional> r;
    for (std::size_t k = 0; k < listas.front().size(); ++k) {
        std::vector<TipoResuelto> tipos;
        for (const auto& l : listas) {
            if (k >= l.size() || !l[k]) {
                break;
            }
            tipos.push_back(*l[k]);
        }
        r.push_back(tipos.size() != listas.size() ? std::nullopt
                    : tipos.size() == 1           ? TipoOpcional(tipos.front())
                                                  : tsql::tipoComun(tipos));
    }
    return r;
}

}  // namespace

bool valoresCaben(const TipoSql& tipo, const std::vector<std::vector<QVariant>>& filas,
                  std::size_t columna) {
    const bool entero = esUnoDe(tipo.base, {"int", "smallint", "tinyint", "bigint", "bit"});
    const bool numero =
        esUnoDe(tipo.base, {"decimal", "numeric", "money", "smallmoney", "float", "real"});
    for (const auto& fila : filas) {
        const QVariant& v = fila[columna];
        if (v.isNull()) {
            continue;
        }
        const auto id = v.typeId();
        if (entero && (id != QMetaType::LongLong ||
                       (tipo.base == QLatin1String("int") &&
                        (v.toLongLong() > INT32_MAX || v.toLongLong() < INT32_MIN)))) {
            return false;
        }
        if (numero && id != QMetaType::LongLong && id != QMetaType::Double) {
            bool ok = false;
            v.toString().toDouble(&ok);
            if (!ok) {
                return false;
            }
        }
        if (tipo.esTexto() && tipo.largo > 0 &&
            (id != QMetaType::QString || v.toString().size() > tipo.largo)) {
            return false;
        }
    }
    return true;
}

std::map<int, QString> tiposDelResultado(sqlite3* db, const Lote& lote, const Nodo& n,
                                         const TipoDeVariable& variable, bool declaradas) {
    std::map<int, QString> r;
    if (n.hasta <= n.desde || (declaradas && !esConjunto(lote, n))) {
        return r;
    }
    tsql::Lote arbol;
    try {
        arbol = tsql::analizarLote(textoSentencia(lote, n));
    } catch (...) {
        return r;  // a form the parser does not take: the values' types stand
    }
    if (arbol.sentencias.size() != 1 ||
        arbol.sentencias.front()->clase != tsql::Sentencia::Clase::Select) {
        return r;
    }
    const auto tipos = tiposDeConsulta(
        db, *static_cast<const tsql::SentenciaSelect&>(*arbol.sentencias.front()).consulta,
        variable, 0);
    for (std::size_t k = 0; k < tipos.size(); ++k) {
        // datetime2, time and datetimeoffset reach ADO as dates of a millisecond:
        // an expression's keeps its text, every digit of it, as before.
        const TipoOpcional& t = tipos[k];
        if (t && !esUnoDe(t->base, {"datetime2", "time", "datetimeoffset"})) {
            r[static_cast<int>(k)] = t->texto();
        }
    }
    return r;
}

QString tipoDeExpresion(sqlite3* db, const QString& tabla, const QString& expresion) {
    tsql::Lote arbol;
    try {
        arbol = tsql::analizarLote(QStringLiteral("SELECT (") + expresion +
                                   QStringLiteral(") FROM [") + tabla + QLatin1Char(']'));
    } catch (...) {
        return {};
    }
    if (arbol.sentencias.size() != 1 ||
        arbol.sentencias.front()->clase != tsql::Sentencia::Clase::Select) {
        return {};
    }
    const auto tipos = tiposDeConsulta(
        db, *static_cast<const tsql::SentenciaSelect&>(*arbol.sentencias.front()).consulta,
        [](const QString&) { return TipoSql{}; }, 0);
    return tipos.size() == 1 && tipos.front() ? tipos.front()->texto() : QString();
}

void recortarTextosLargos(FilasCrudas& filas, int bytes) {
    if (bytes <= 0) {
        return;
    }
    for (std::size_t c = 0; c < filas.tipos.size(); ++c) {
        const TipoSql& t = filas.tipos[c];
        const bool largo = esUnoDe(t.base, {"text", "ntext", "image"}) ||
                           (t.largo == 0 && esUnoDe(t.base, {"varchar", "nvarchar", "varbinary"}));
        if (!largo) {
            continue;
        }
        const int caracteres = t.esUnicode() ? bytes / 2 : bytes;
        for (auto& fila : filas.filas) {
            if (c >= fila.size()) {
                continue;
            }
            QVariant& v = fila[c];
            if (v.typeId() == QMetaType::QString && v.toString().size() > caracteres) {
                v = QVariant(v.toString().left(caracteres));
            } else if (v.typeId() == QMetaType::QByteArray && v.toByteArray().size() > bytes) {
                v = QVariant(v.toByteArray().left(bytes));
            }
        }
    }
}

}  // namespace ado::embedded
