// Reading triggers: the header, the body as the engine runs it, and which
// triggers of a table a statement sets off, in order.
#include "ado/embedded/Disparadores.h"

#include "ado/embedded/CapturaFilas.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/Traductor.h"

namespace ado::embedded {

namespace {

[[noreturn]] void sintaxis(const std::vector<Token>& t, int i, int b) {
    lanzarSintaxis(t[qMin(i, b - 1)].texto);
}

bool es(const std::vector<Token>& t, int i, int b, const char* palabra) {
    return i < b && t[i].es(palabra);
}

bool esNombre(const Token& t, const char* nombre) {
    return (t.clase == Clase::Palabra || t.clase == Clase::Nombre) &&
           t.texto.compare(QLatin1String(nombre), Qt::CaseInsensitive) == 0;
}

// Whether the name at `i` stands where a table does: after FROM or JOIN, as a
// column's qualifier ("inserted.Id"), or in a FROM list after a comma. A
// column that happens to be called "deleted" is left alone.
bool enLugarDeTabla(const std::vector<Token>& t, int i) {
    const int n = static_cast<int>(t.size());
    if (i + 1 < n && t[i + 1].simbolo('.')) {
        return i == 0 || !t[i - 1].simbolo('.');
    }
    if (i == 0 || t[i - 1].simbolo('.')) {
        return false;
    }
    if (t[i - 1].es("FROM") || t[i - 1].es("JOIN")) {
        return true;
    }
    if (!t[i - 1].simbolo(',')) {
        return false;
    }
    int nivel = 0;
    for (int k = i - 2; k >= 0; --k) {
        if (t[k].simbolo(')')) {
            ++nivel;
        } else if (t[k].simbolo('(')) {
            if (--nivel < 0) {
                return false;
            }
        } else if (nivel == 0) {
            if (t[k].es("FROM")) {
                return true;
            }
            if (t[k].es("SELECT") || t[k].es("WHERE") || t[k].es("SET") || t[k].es("VALUES") ||
                t[k].es("BY") || t[k].es("ON")) {
                return false;
            }
        }
    }
    return false;
}

}  // namespace

CabeceraDisparador leerCabecera(const std::vector<Token>& t, int desde, int hasta) {
    int i = desde;
    while (i < hasta && !t[i].es("TRIGGER")) {
        ++i;
    }
    ++i;
    CabeceraDisparador c;
    c.nombre = leerNombreObjeto(t, i, hasta);
    if (c.nombre.isEmpty() || !es(t, i, hasta, "ON")) {
        sintaxis(t, i, hasta);
    }
    ++i;
    if (es(t, i, hasta, "DATABASE") || es(t, i, hasta, "ALL")) {
        lanzarNoSoportado(QStringLiteral("CREATE TRIGGER ... ON ") + t[i].texto.toUpper());
    }
    c.objeto = leerNombreObjeto(t, i, hasta);
    if (c.objeto.isEmpty()) {
        sintaxis(t, i, hasta);
    }
    if (es(t, i, hasta, "WITH")) {
        // ENCRYPTION, EXECUTE AS ...: accepted, they change nothing here.
        while (i < hasta && !t[i].es("FOR") && !t[i].es("AFTER") && !t[i].es("INSTEAD")) {
            ++i;
        }
    }
    if (es(t, i, hasta, "INSTEAD") && es(t, i + 1, hasta, "OF")) {
        c.enLugarDe = true;
        i += 2;
    } else if (es(t, i, hasta, "FOR") || es(t, i, hasta, "AFTER")) {
        ++i;
    } else {
        sintaxis(t, i, hasta);
    }
    for (bool coma = true; coma;) {
        const char letra = es(t, i, hasta, "INSERT")   ? 'I'
                           : es(t, i, hasta, "UPDATE") ? 'U'
                           : es(t, i, hasta, "DELETE") ? 'D'
                                                       : 0;
        if (!letra || c.eventos.contains(QLatin1Char(letra))) {
            sintaxis(t, i, hasta);
        }
        c.eventos += QLatin1Char(letra);
        coma = i + 1 < hasta && t[i + 1].simbolo(',');
        i += coma ? 2 : 1;
    }
    if (es(t, i, hasta, "WITH") && es(t, i + 1, hasta, "APPEND")) {
        i += 2;
    }
    if (es(t, i, hasta, "NOT") && es(t, i + 1, hasta, "FOR")) {
        i += 3;  // NOT FOR REPLICATION
    }
    if (!es(t, i, hasta, "AS") || i + 1 >= hasta) {
        sintaxis(t, i, hasta);
    }
    c.cuerpo = i + 1;
    return c;
}

std::shared_ptr<Lote> cuerpoDisparador(const QString& texto, qint64 objeto) {
    auto lote = std::make_shared<Lote>();
    lote->fuente = texto;
    try {
        lote->tokens = tokenizar(lote->fuente);
    } catch (const ErrorLexico& e) {
        lanzarSintaxis(e.cerca);
    }
    auto& t = lote->tokens;
    const int n = static_cast<int>(t.size());
    const CabeceraDisparador c = leerCabecera(t, 0, n);
    const QString insertados = CapturaFilas::insertados(objeto).mid(5);
    const QString borrados = CapturaFilas::borrados(objeto).mid(5);
    for (int i = c.cuerpo; i < n; ++i) {
        Token& k = t[i];
        if ((esNombre(k, "inserted") || esNombre(k, "deleted")) && enLugarDeTabla(t, i)) {
            k.clase = Clase::Nombre;
            k.texto = (esNombre(k, "inserted") ? insertados : borrados).mid(1).chopped(1);
        } else if (k.es("UPDATE") && i + 3 < n && t[i + 1].simbolo('(') &&
                   t[i + 3].simbolo(')') && t[i + 2].esNombre()) {
            // UPDATE(column) is a function in a trigger, never a statement.
            k.clase = Clase::Palabra;
            k.texto = QStringLiteral("qx_actualizada");
            t[i + 2].clase = Clase::Cadena;
        }
    }
    lote->nodos = analizarLote(t, c.cuerpo);
    return lote;
}

std::vector<DisparadorActivo> disparadoresDe(sqlite3* db, qint64 objeto, char verbo) {
    Sentencia s(db, QStringLiteral(
                        "SELECT o.id, o.name, o.texto, coalesce(f.valor, 0) FROM qx_objetos o "
                        "JOIN qx_opciones e ON e.objeto = o.id AND e.opcion = 'EVENTOS' "
                        "LEFT JOIN qx_opciones f ON f.objeto = o.id AND f.opcion = 'INSTEAD_OF' "
                        "LEFT JOIN qx_opciones r ON r.objeto = o.id AND r.opcion = 'ORDEN_' || ?2 "
                        "WHERE o.parent_obj = ?1 AND o.xtype = 'TR' AND instr(e.valor, ?2) > 0 "
                        "AND NOT EXISTS (SELECT 1 FROM qx_opciones x WHERE x.objeto = o.id AND "
                        "x.opcion = 'DESHABILITADO') "
                        "ORDER BY CASE r.valor WHEN 'First' THEN 0 WHEN 'Last' THEN 2 ELSE 1 END, "
                        "o.id"));
    s.bind(1, objeto);
    s.bind(2, QString(QLatin1Char(verbo)));
    std::vector<DisparadorActivo> out;
    while (s.step()) {
        out.push_back({s.entero(0), s.texto(1), s.texto(2), s.entero(3) != 0});
    }
    return out;
}

}  // namespace ado::embedded
