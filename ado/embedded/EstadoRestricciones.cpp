// CHECK constraints added WITH CHECK or WITH NOCHECK, and ALTER TABLE ...
// [WITH CHECK] CHECK | NOCHECK CONSTRAINT name | ALL for checks and foreign keys.
#include "ado/embedded/ClavesForaneas.h"
#include "ado/embedded/Ddl.h"
#include "ado/embedded/ErroresNativos.h"

namespace ado::embedded {

namespace {

// Rebuilds the table so that its CHECK constraints are the catalogue's (those
// turned off left out); the old rows are checked only with `comprobar`.
void rehacerChecks(Motor& m, const Objeto& tabla, bool comprobar) {
    auto actuales = columnasDe(m, tabla.nombre, tabla.id);
    QStringList origen;
    for (const DefColumna& a : actuales) {
        origen << citar(a.nombre);
    }
    try {
        reconstruir(m, tabla.nombre, tabla.id, actuales, origen, comprobar);
    } catch (const FalloSqlite& f) {
        lanzarDesdeSqlite(m, f, QStringLiteral("ALTER TABLE"), tabla.nombre);
    }
}

struct Restriccion_ {
    qint64 id = 0;
    QString nombre;
    bool check = false;  // else a foreign key
};

std::vector<Restriccion_> restriccionesDe(Motor& m, const Objeto& tabla, const QString& nombre) {
    std::vector<Restriccion_> out;
    Sentencia s(m.db(), QStringLiteral("SELECT id, name, xtype FROM qx_objetos WHERE parent_obj = "
                                       "?1 AND xtype IN ('C','F') AND (?2 IS NULL OR name = ?2) "
                                       "ORDER BY id"));
    s.bind(1, tabla.id);
    s.bind(2, nombre.isNull() ? QVariant() : QVariant(nombre));
    while (s.step()) {
        out.push_back({s.entero(0), s.texto(1), s.texto(2) == QLatin1String("C")});
    }
    return out;
}

}  // namespace

namespace ddl {

void agregarCheck(Motor& m, const Objeto& tabla, QString nombre, const QString& texto,
                  const QString& columna, bool comprobar) {
    if (nombre.isEmpty()) {
        nombre = nombreAutomatico(QStringLiteral("CK"), tabla.nombre, columna);
    }
    exigirNombreLibre(m, nombre);
    const qint64 id = registrarObjeto(m.db(), nombre, QStringLiteral("C"), tabla.id, texto, columna);
    if (!comprobar) {
        marcarEstado(m.db(), id, EstadoRestriccion{false, true});
    }
    rehacerChecks(m, tabla, comprobar);
}

void cambiarComprobacion(Motor& m, const Objeto& tabla, const QStringList& nombres,
                         bool habilitar, bool comprobar) {
    std::vector<Restriccion_> elegidas;
    for (const QString& n : nombres) {
        const bool todas = n.compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0;
        const auto halladas = restriccionesDe(m, tabla, todas ? QString() : n);
        if (halladas.empty() && !todas) {
            lanzarNativo(4917, QStringLiteral("Constraint '%1' does not exist.").arg(n));
        }
        elegidas.insert(elegidas.end(), halladas.begin(), halladas.end());
    }
    bool checks = false;
    for (const Restriccion_& r : elegidas) {
        if (r.check) {
            EstadoRestriccion e = estadoDe(m.db(), r.id);
            if (habilitar) {
                e.noConfiable = !comprobar && (e.noConfiable || e.deshabilitada);
            }
            e.deshabilitada = !habilitar;
            marcarEstado(m.db(), r.id, e);
            checks = true;
        } else if (const auto k = fk::leer(m.db(), r.id)) {
            fk::habilitar(m, *k, habilitar, comprobar);
        }
    }
    if (checks) {
        rehacerChecks(m, tabla, habilitar && comprobar);
    }
}

}  // namespace ddl

}  // namespace ado::embedded
