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

// "SELECT, INSERT" or "ALL [PRIVILEGES]" or "CREATE TABLE, CREATE VIEW".
QStringList leerPermisos(const std::vector<Token>& t, int& i, int hasta) {
    QStringList permisos;
    while (i < hasta) {
        if (t[i].es("ALL")) {
            permisos << QStringLiteral("SELECT") << QStringLiteral("INSERT")
                     << QStringLiteral("UPDATE") << QStringLiteral("DELETE");
            i += i + 1 < hasta && t[i + 1].es("PRIVILEGES") ? 2 : 1;
        } else if (t[i].es("CREATE") && i + 1 < hasta &&
                   enLista(t[i + 1], kClasesDdl, std::size(kClasesDdl))) {
            permisos << QStringLiteral("CREATE ") + t[i + 1].texto.toUpper();
            i += 2;
        } else if (enLista(t[i], kPermisosObjeto, std::size(kPermisosObjeto))) {
            permisos << t[i].texto.toUpper();
            ++i;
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
    const QStringList permisos = leerPermisos(t, i, n.hasta);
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
    }
    if (!(i < n.hasta && (t[i].es("TO") || (!estado && t[i].es("FROM"))))) {
        lanzarSintaxis(t[qMin(i, n.hasta - 1)].texto);
    }
    ++i;
    QStringList principales;
    while (i < n.hasta && !t[i].es("WITH") && !t[i].es("CASCADE") && !t[i].es("AS") &&
           !t[i].simbolo(';')) {
        principales << leerNombreObjeto(t, i, n.hasta);
        if (i < n.hasta && t[i].simbolo(',')) {
            ++i;
        }
    }
    const QString sinPermiso = QStringLiteral("Cannot find the object '%1', because it does not "
                                              "exist or you do not have permission.")
                                   .arg(objeto.isEmpty() ? m.sesion().base : objeto);
    const auto politica = politicaDe(m.db(), m.sesion());
    if (politica && !politica->seguridad) {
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
    atomico(m.db(), [&] {
        for (const QString& permiso : permisos) {
            for (const QString& p : principales) {
                guardarPermiso(m.db(), guardado, permiso, p, estado);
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
