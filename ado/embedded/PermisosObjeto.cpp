// GRANT, DENY and REVOKE on a database's objects and on the database, and the
// check that a restricted user may change the schema.
#include "ado/embedded/Catalogo.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/Principales.h"
#include "ado/embedded/Traductor.h"

namespace ado::embedded {

namespace {

const char* const kPermisosObjeto[] = {"SELECT",     "INSERT", "UPDATE",  "DELETE",
                                       "EXECUTE",    "REFERENCES", "ALTER", "CONTROL",
                                       "CONNECT"};
const char* const kClasesDdl[] = {"TABLE", "VIEW", "PROCEDURE", "FUNCTION"};

bool enLista(const Token& t, const char* const* lista, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (t.es(lista[i])) {
            return true;
        }
    }
    return false;
}

// "(a, b, ...)": a column list, advanced past.
QStringList leerColumnas(const std::vector<Token>& t, int& i, int hasta) {
    QStringList columnas;
    const int cierre = cierreParentesis(t, i, hasta);
    for (++i; i < cierre; ++i) {
        if (!t[i].esNombre()) {
            lanzarSintaxis(t[i].texto);
        }
        columnas << QString(t[i].texto.constData(), t[i].texto.size());
        if (i + 1 < cierre && !t[++i].simbolo(',')) {
            lanzarSintaxis(t[i].texto);
        }
    }
    i = cierre + 1;
    return columnas;
}

// A permission, on some columns only when it names them.
struct PermisoEscrito {
    QString nombre;
    QStringList columnas;
};

// "SELECT, INSERT" or "ALL [PRIVILEGES]" or "CREATE TABLE, CREATE VIEW", or
// "SELECT (a, b), UPDATE (c)".
std::vector<PermisoEscrito> leerPermisos(const std::vector<Token>& t, int& i, int hasta) {
    std::vector<PermisoEscrito> permisos;
    while (i < hasta) {
        if (t[i].es("ALL")) {
            for (const char* p : {"SELECT", "INSERT", "UPDATE", "DELETE"}) {
                permisos.push_back({QString::fromLatin1(p), {}});
            }
            i += i + 1 < hasta && t[i + 1].es("PRIVILEGES") ? 2 : 1;
        } else if (t[i].es("CREATE") && i + 1 < hasta &&
                   enLista(t[i + 1], kClasesDdl, std::size(kClasesDdl))) {
            permisos.push_back({QStringLiteral("CREATE ") + t[i + 1].texto.toUpper(), {}});
            i += 2;
        } else if (enLista(t[i], kPermisosObjeto, std::size(kPermisosObjeto))) {
            permisos.push_back({t[i].texto.toUpper(), {}});
            ++i;
            if (i < hasta && t[i].simbolo('(')) {
                permisos.back().columnas = leerColumnas(t, i, hasta);
            }
        } else {
            lanzarSintaxis(t[i].texto);
        }
        if (i < hasta && t[i].simbolo(',')) {
            ++i;
        } else {
            break;
        }
    }
    return permisos;
}

void guardarPermiso(sqlite3* db, const QString& objeto, const QString& permiso,
                    const QString& principal, const char* estado) {
    Sentencia s(db, estado ? QStringLiteral("INSERT INTO qx_permisos(objeto, permiso, principal, "
                                            "estado) VALUES (?1, ?2, ?3, ?4) ON CONFLICT DO "
                                            "UPDATE SET estado = excluded.estado")
                           : QStringLiteral("DELETE FROM qx_permisos WHERE objeto = ?1 AND "
                                            "permiso = ?2 AND principal = ?3"));
    s.bind(1, objeto);
    s.bind(2, permiso);
    s.bind(3, principal);
    if (estado) {
        s.bind(4, QString::fromLatin1(estado));
    }
    s.step();
}

// The stored name of a table, view, procedure or function.
std::optional<QString> objetoPermisible(sqlite3* db, const QString& nombre) {
    const QVariant v = valorSql(db, QStringLiteral("SELECT name FROM qx_objetos WHERE name = ?1 "
                                                   "AND xtype IN ('U','V','P','FN')"),
                                nombre);
    return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
}

// Where each permission is kept: the object (or the database, or the schema),
// or each of its columns as "object<mark>column" with the column's own name.
// A column is for SELECT, UPDATE and REFERENCES of a table or view (207 for
// one it lacks).
std::vector<std::pair<QString, QString>> destinosPermisos(
    sqlite3* db, const QString& objeto, const std::vector<PermisoEscrito>& permisos) {
    std::vector<std::pair<QString, QString>> out;
    for (const PermisoEscrito& p : permisos) {
        if (p.columnas.isEmpty()) {
            out.push_back({objeto, p.nombre});
            continue;
        }
        const bool deColumna = p.nombre == QLatin1String("SELECT") ||
                               p.nombre == QLatin1String("UPDATE") ||
                               p.nombre == QLatin1String("REFERENCES");
        if (!deColumna || objeto.isEmpty() || objeto.startsWith(QLatin1String("SCHEMA::"))) {
            lanzarSintaxis(QStringLiteral("("));
        }
        for (const QString& c : p.columnas) {
            const QVariant propia =
                valorSql(db,
                         QStringLiteral("SELECT name FROM pragma_table_xinfo(?1) WHERE name = ?2 "
                                        "COLLATE NOCASE"),
                         objeto, c);
            if (!propia.isValid()) {
                lanzarNativo(207, QStringLiteral("Invalid column name '%1'.").arg(c));
            }
            out.push_back({objeto + kMarcaColumna + propia.toString(), p.nombre});
        }
    }
    return out;
}

// REVOKE on the object takes back the same permission on its columns too.
void revocarColumnas(sqlite3* db, const QString& objeto, const QString& permiso,
                     const QString& principal) {
    Sentencia s(db, QStringLiteral("DELETE FROM qx_permisos WHERE substr(objeto, 1, ?1) = ?2 "
                                   "AND permiso = ?3 AND principal = ?4"));
    s.bind(1, static_cast<qint64>(objeto.size() + 1));
    s.bind(2, objeto + kMarcaColumna);
    s.bind(3, permiso);
    s.bind(4, principal);
    s.step();
}

}  // namespace

void exigirEjecucion(Motor& m, const QString& objeto) {
    const auto p = politicaDe(m.db(), m.sesion());
    if (p && !p->permite(objeto, "EXECUTE")) {
        lanzarNativo(229, QStringLiteral("The EXECUTE permission was denied on the object '%1', "
                                         "database '%2', schema 'dbo'.")
                              .arg(objeto, m.sesion().base));
    }
}

void permisosSql(Motor& m, const Lote& l, const Nodo& n) {
    const auto& t = l.tokens;
    const char* estado = t[n.desde].es("GRANT") ? "G" : t[n.desde].es("DENY") ? "D" : nullptr;
    int i = n.desde + 1;
    std::vector<PermisoEscrito> permisos = leerPermisos(t, i, n.hasta);
    QString objeto;  // empty: the database
    bool esquema = false;  // ON SCHEMA::dbo
    if (i < n.hasta && t[i].es("ON")) {
        ++i;
        if (i + 2 < n.hasta && (t[i].es("OBJECT") || t[i].es("SCHEMA")) &&
            t[i + 1].simbolo(':') && t[i + 2].simbolo(':')) {
            esquema = t[i].es("SCHEMA");
            i += 3;
        }
        const int desde = i;
        objeto = leerNombreObjeto(t, i, n.hasta);
        if (objeto.isEmpty()) {
            lanzarSintaxis(t[qMin(desde, n.hasta - 1)].texto);
        }
        if (i < n.hasta && t[i].simbolo('(')) {  // "ON T (a, b)": for every permission
            const QStringList columnas = leerColumnas(t, i, n.hasta);
            for (PermisoEscrito& p : permisos) {
                p.columnas << columnas;
            }
        }
    }
    if (!(i < n.hasta && (t[i].es("TO") || (!estado && t[i].es("FROM"))))) {
        lanzarSintaxis(t[qMin(i, n.hasta - 1)].texto);
    }
    ++i;
    QStringList principales;
    while (i < n.hasta && !t[i].es("WITH") && !t[i].es("CASCADE") && !t[i].es("AS") &&
           !t[i].simbolo(';')) {
        const QString principal = leerNombreObjeto(t, i, n.hasta);
        if (principal.isEmpty()) {
            // Not a name ("TO - u", "TO NULL"): nothing was read, so the
            // list would never move on.
            if (t[i].clase == Clase::Palabra) {
                lanzarNativo(156, QStringLiteral("Incorrect syntax near the keyword '%1'.")
                                      .arg(t[i].texto.toUpper()));
            }
            lanzarSintaxis(t[i].texto);
        }
        principales << principal;
        if (i < n.hasta && t[i].simbolo(',')) {
            ++i;
        }
    }
    const QString sinPermiso = QStringLiteral("Cannot find the object '%1', because it does not "
                                              "exist or you do not have permission.")
                                   .arg(objeto.isEmpty() ? m.sesion().base : objeto);
    const auto politica = politicaDe(m.db(), m.sesion());
    const bool soloConnect = std::all_of(permisos.begin(), permisos.end(), [](const auto& p) {
        return p.nombre == QLatin1String("CONNECT");
    });
    if (politica && !politica->seguridad && !(soloConnect && politica->acceso)) {
        lanzarNativo(15151, sinPermiso);
    }
    // Every object is in dbo, the one schema there is.
    if (esquema ? objeto.compare(QLatin1String("dbo"), Qt::CaseInsensitive) != 0
                : !objeto.isEmpty() && !objetoPermisible(m.db(), objeto)) {
        lanzarNativo(15151, sinPermiso);
    }
    for (const QString& p : principales) {
        if (p.isEmpty() || !principalExiste(m.db(), p)) {
            lanzarNativo(15151, QStringLiteral("Cannot find the user '%1', because it does not "
                                               "exist or you do not have permission.")
                                    .arg(p));
        }
    }
    const QString guardado = esquema           ? QStringLiteral("SCHEMA::dbo")
                             : objeto.isEmpty() ? QString()
                                                : *objetoPermisible(m.db(), objeto);
    const std::vector<std::pair<QString, QString>> destinos =
        destinosPermisos(m.db(), guardado, permisos);
    atomico(m.db(), [&] {
        for (const auto& [destino, permiso] : destinos) {
            for (const QString& p : principales) {
                guardarPermiso(m.db(), destino, permiso, p, estado);
                if (!estado && !destino.isEmpty() && !destino.contains(kMarcaColumna)) {
                    revocarColumnas(m.db(), destino, permiso, p);
                }
            }
        }
        permisosCambiados(m.db());
    });
}

void exigirDdl(Motor& m, const Lote& l, const Nodo& n) {
    const auto& t = l.tokens;
    if (n.desde + 1 >= n.hasta) {
        return;
    }
    // "CREATE OR ALTER VIEW": the object's class comes after OR ALTER.
    const int k = t[n.desde + 1].es("OR") && n.desde + 3 < n.hasta ? n.desde + 3 : n.desde + 1;
    const Token& clase = t[k];
    if (clase.es("LOGIN") || clase.es("SERVER") || clase.es("USER") || clase.es("ROLE")) {
        return;  // checked by their own handlers
    }
    const std::optional<Politica> p = politicaDe(m.db(), m.sesion());
    if (!p || p->ddl) {
        return;
    }
    int i = k + 1;
    const QString nombre = leerNombreObjeto(t, i, n.hasta);
    if (nombre.startsWith(QLatin1Char('#'))) {
        return;  // any user makes, changes and drops its own temporary tables
    }
    const QString verbo = t[n.desde].texto.toUpper();
    if (verbo == QLatin1String("CREATE")) {
        const QString permiso = QStringLiteral("CREATE ") + clase.texto.toUpper();
        if (!p->objetos.value(QLatin1Char('|') + permiso, false)) {
            lanzarNativo(262, QStringLiteral("%1 permission denied in database '%2'.")
                                  .arg(permiso, m.sesion().base));
        }
        // Objects are created in dbo, which takes ALTER on the schema besides.
        if (p->permite(QStringLiteral("SCHEMA::dbo"), "ALTER")) {
            return;
        }
        lanzarNativo(2760, QStringLiteral("The specified schema name \"dbo\" either does not "
                                          "exist or you do not have permission to use it."));
    }
    // ALTER on an object changes it (TRUNCATE too); CONTROL also drops it.
    const bool alterar = verbo != QLatin1String("DROP");
    if (p->permite(nombre, alterar ? "ALTER" : "CONTROL")) {
        return;
    }
    if (verbo == QLatin1String("DROP")) {
        lanzarNativo(3701, QStringLiteral("Cannot drop the %1 '%2', because it does not exist or "
                                          "you do not have permission.")
                               .arg(clase.texto.toLower(), nombre));
    }
    lanzarNativo(1088, QStringLiteral("Cannot find the object \"%1\" because it does not exist "
                                      "or you do not have permissions.")
                           .arg(nombre));
}

}  // namespace ado::embedded
