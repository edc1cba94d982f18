// sp_addextendedproperty, sp_updateextendedproperty and sp_dropextendedproperty:
// properties of the database, the dbo schema, its tables, views and procedures,
// and their columns, constraints, triggers and indexes, kept in qx_propiedades.
#include "ado/embedded/Catalogo.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/Procedimientos.h"
#include "ado/embedded/Tipos.h"

namespace ado::embedded {

namespace {

enum class Accion { Agregar, Cambiar, Borrar };

// Where a property is kept: sys.extended_properties' class, the object's id and
// the column or index name below it.
struct Destino {
    int clase = 0;
    qint64 objeto = 0;
    QString parte;
    QString descripcion;  // "dbo.T.C", as SQL Server names it in its messages
};

QString texto(const QVariant& v) {
    return v.isNull() ? QString() : v.toString().trimmed();
}

[[noreturn]] void objetoInvalido(const QString& descripcion) {
    lanzarNativo(15135, QStringLiteral("Object is invalid. Extended properties are not permitted "
                                       "on '%1', or the object does not exist.")
                            .arg(descripcion));
}

[[noreturn]] void opcionInvalida(const QString& proc) {
    lanzarNativo(15600, QStringLiteral("An invalid parameter or option was specified for "
                                       "procedure '%1'.")
                            .arg(proc));
}

// The object of level 1 (`tipo` TABLE, VIEW, PROCEDURE, FUNCTION) named `nombre`.
std::optional<Objeto> objetoNivel1(sqlite3* db, const QString& tipo, const QString& nombre) {
    const auto o = buscarCualquiera(db, nombre);
    if (!o) {
        return std::nullopt;
    }
    const QString x = o->xtype.toUpper();
    const bool vale =
        (tipo == QLatin1String("TABLE") && x == QLatin1String("U")) ||
        (tipo == QLatin1String("VIEW") && x == QLatin1String("V")) ||
        (tipo == QLatin1String("PROCEDURE") && x == QLatin1String("P")) ||
        (tipo == QLatin1String("FUNCTION") &&
         (x == QLatin1String("FN") || x == QLatin1String("IF") || x == QLatin1String("TF")));
    return vale ? o : std::nullopt;
}

Destino destinoDe(sqlite3* db, const QString& proc, const std::vector<QVariant>& p, int desde) {
    const QString t0 = texto(p[desde]).toUpper();
    const QString n0 = texto(p[desde + 1]);
    const QString t1 = texto(p[desde + 2]).toUpper();
    const QString n1 = texto(p[desde + 3]);
    const QString t2 = texto(p[desde + 4]).toUpper();
    const QString n2 = texto(p[desde + 5]);
    Destino d;
    if (t0.isEmpty()) {
        if (!t1.isEmpty() || !t2.isEmpty()) {
            opcionInvalida(proc);
        }
        return d;  // the database itself
    }
    if (t0 != QLatin1String("SCHEMA") && t0 != QLatin1String("USER")) {
        opcionInvalida(proc);
    }
    d.descripcion = n0;
    if (n0.compare(QLatin1String("dbo"), Qt::CaseInsensitive) != 0) {
        objetoInvalido(d.descripcion);
    }
    if (t1.isEmpty()) {
        if (!t2.isEmpty()) {
            opcionInvalida(proc);
        }
        d.clase = 3;
        d.objeto = 1;
        return d;
    }
    if (!esUnoDe(t1.toLower(), {"table", "view", "procedure", "function"})) {
        opcionInvalida(proc);
    }
    d.descripcion += QLatin1Char('.') + n1;
    const auto o = objetoNivel1(db, t1, n1);
    if (!o) {
        objetoInvalido(d.descripcion);
    }
    d.clase = 1;
    d.objeto = o->id;
    if (t2.isEmpty()) {
        return d;
    }
    d.descripcion += QLatin1Char('.') + n2;
    if (t2 == QLatin1String("COLUMN")) {
        const QVariant c = valorSql(
            db,
            QStringLiteral("SELECT name FROM pragma_table_xinfo(?1) WHERE name = ?2 COLLATE QXCI"),
            o->nombre, n2);
        if (!c.isValid()) {
            objetoInvalido(d.descripcion);
        }
        d.parte = c.toString();
        return d;
    }
    if (t2 == QLatin1String("INDEX")) {
        const QVariant i = valorSql(db,
                                    QStringLiteral("SELECT name FROM \"sys.indexes\" WHERE "
                                                   "object_id = ?1 AND name = ?2"),
                                    o->id, n2);
        if (!i.isValid()) {
            objetoInvalido(d.descripcion);
        }
        d.clase = 7;
        d.parte = i.toString();
        return d;
    }
    if (t2 == QLatin1String("CONSTRAINT") || t2 == QLatin1String("TRIGGER")) {
        const auto h = buscarCualquiera(db, n2);
        const bool esDisparador =
            h && h->xtype.compare(QLatin1String("TR"), Qt::CaseInsensitive) == 0;
        if (!h || h->padre != o->id || esDisparador != (t2 == QLatin1String("TRIGGER"))) {
            objetoInvalido(d.descripcion);
        }
        d.objeto = h->id;
        return d;
    }
    opcionInvalida(proc);
}

bool existe(sqlite3* db, const Destino& d, const QString& nombre) {
    Sentencia s(db, QStringLiteral("SELECT 1 FROM qx_propiedades WHERE clase = ?1 AND objeto = ?2 "
                                   "AND parte = ?3 AND nombre = ?4"));
    s.bind(1, d.clase);
    s.bind(2, d.objeto);
    s.bind(3, d.parte);
    s.bind(4, nombre);
    return s.step();
}

void guardar(sqlite3* db, Accion accion, const Destino& d, const QString& nombre,
             const QVariant& valor) {
    const QString sql =
        accion == Accion::Agregar
            ? QStringLiteral(
                  "INSERT INTO qx_propiedades(clase, objeto, parte, nombre, valor) "
                  "VALUES (?1, ?2, ?3, ?4, ?5)")
        : accion == Accion::Cambiar
            ? QStringLiteral(
                  "UPDATE qx_propiedades SET valor = ?5 WHERE clase = ?1 AND objeto = "
                  "?2 AND parte = ?3 AND nombre = ?4")
            : QStringLiteral(
                  "DELETE FROM qx_propiedades WHERE clase = ?1 AND objeto = ?2 AND "
                  "parte = ?3 AND nombre = ?4");
    Sentencia s(db, sql);
    s.bind(1, d.clase);
    s.bind(2, d.objeto);
    s.bind(3, d.parte);
    s.bind(4, nombre);
    if (accion != Accion::Borrar) {
        s.bind(5, valor);
    }
    s.step();
}

}  // namespace

std::vector<QVariant> parametros(const QString& proc, const std::vector<ArgumentoExec>& args,
                                 const std::vector<const char*>& nombres) {
    std::vector<QVariant> out(nombres.size());
    std::size_t siguiente = 0;
    for (const ArgumentoExec& a : args) {
        std::size_t k = siguiente;
        if (!a.nombre.isEmpty()) {
            k = nombres.size();
            for (std::size_t i = 0; i < nombres.size(); ++i) {
                if (a.nombre.compare(QLatin1String(nombres[i]), Qt::CaseInsensitive) == 0) {
                    k = i;
                }
            }
            if (k == nombres.size()) {
                lanzarNativo(
                    8145,
                    QStringLiteral("@%1 is not a parameter for procedure %2.").arg(a.nombre, proc));
            }
        } else if (k >= nombres.size()) {
            lanzarNativo(8144, QStringLiteral("Procedure or function %1 has too many arguments "
                                              "specified.")
                                   .arg(proc));
        }
        out[k] = a.valor;
        siguiente = k + 1;
    }
    return out;
}

bool correrProcedimientoPropiedad(Motor& m, const QString& proc,
                                  const std::vector<ArgumentoExec>& args) {
    const QString p = proc.toLower();
    Accion accion;
    if (p == QLatin1String("sp_addextendedproperty")) {
        accion = Accion::Agregar;
    } else if (p == QLatin1String("sp_updateextendedproperty")) {
        accion = Accion::Cambiar;
    } else if (p == QLatin1String("sp_dropextendedproperty")) {
        accion = Accion::Borrar;
    } else {
        return false;
    }
    std::vector<const char*> nombres{"name",       "value",      "level0type", "level0name",
                                     "level1type", "level1name", "level2type", "level2name"};
    if (accion == Accion::Borrar) {
        nombres.erase(nombres.begin() + 1);
    }
    const std::vector<QVariant> v = parametros(p, args, nombres);
    const int niveles = accion == Accion::Borrar ? 1 : 2;
    const QString nombre = texto(v[0]);
    if (nombre.isEmpty()) {
        lanzarNativo(15600, QStringLiteral("An invalid parameter or option was specified for "
                                           "procedure '%1'.")
                                .arg(p));
    }
    sqlite3* db = m.db();
    const Destino d = destinoDe(db, p, v, niveles);
    const bool hay = existe(db, d, nombre);
    const QString donde = d.descripcion.isEmpty() ? QStringLiteral("object") : d.descripcion;
    if (accion == Accion::Agregar && hay) {
        lanzarNativo(15233, QStringLiteral("Property cannot be added. Property '%1' already "
                                           "exists for '%2'.")
                                .arg(nombre, donde));
    }
    if (accion != Accion::Agregar && !hay) {
        lanzarNativo(15217, QStringLiteral("Property cannot be updated or deleted. Property '%1' "
                                           "does not exist for '%2'.")
                                .arg(nombre, donde));
    }
    guardar(db, accion, d, nombre, accion == Accion::Borrar ? QVariant() : v[1]);
    return true;
}

}  // namespace ado::embedded
