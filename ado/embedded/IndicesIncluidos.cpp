#include "ado/embedded/IndicesIncluidos.h"

#include "ado/embedded/Catalogo.h"
#include "ado/embedded/ErroresNativos.h"

namespace ado::embedded {

namespace {

QString opcion(const QString& indice) {
    return QStringLiteral("INCLUDE:") + indice;
}

}  // namespace

// INCLUDE's columns: each one of the table's (1911), and none a key or
// named twice (1909).
void exigirIncluibles(sqlite3* db, const QString& tabla, const QStringList& claves,
                      const QStringList& incluidas) {
    QStringList columnas;
    Sentencia s(db, QStringLiteral("SELECT name FROM pragma_table_xinfo(?1)"));
    s.bind(1, tabla);
    while (s.step()) {
        columnas << s.texto(0);
    }
    QStringList vistas;
    for (const QString& c : claves) {
        vistas << c.section(QLatin1Char('"'), 1, 1)
                      .replace(QLatin1String("\"\""), QLatin1String("\""));
    }
    for (const QString& c : incluidas) {
        if (!columnas.contains(c, Qt::CaseInsensitive)) {
            lanzarNativo(1911,
                         QStringLiteral("Column name '%1' does not exist in the target table or "
                                        "view.")
                             .arg(c));
        }
        if (vistas.contains(c, Qt::CaseInsensitive)) {
            lanzarNativo(1909, QStringLiteral("Cannot use duplicate column names in index. Column "
                                              "name '%1' listed more than once.")
                                   .arg(c));
        }
        vistas << c;
    }
}

void registrarIncluidas(sqlite3* db, qint64 tabla, const QString& indice,
                        const QStringList& columnas) {
    if (columnas.isEmpty()) {
        return;
    }
    Sentencia s(db, QStringLiteral("INSERT OR REPLACE INTO qx_opciones(objeto, opcion, valor) "
                                   "SELECT ?1, ?2, json_group_array(value) FROM json_each(?3)"));
    QStringList citadas;
    for (const QString& c : columnas) {
        QString escapada = c;
        escapada.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
            .replace(QLatin1Char('"'), QLatin1String("\\\""));
        citadas << QLatin1Char('"') + escapada + QLatin1Char('"');
    }
    s.bind(1, tabla);
    s.bind(2, opcion(indice));
    s.bind(3, QLatin1Char('[') + citadas.join(QLatin1Char(',')) + QLatin1Char(']'));
    s.step();
}

void olvidarIncluidas(sqlite3* db, qint64 tabla, const QString& indice) {
    quitarOpcion(db, tabla, opcion(indice));
}

void renombrarIndiceIncluidas(sqlite3* db, qint64 tabla, const QString& viejo,
                              const QString& nuevo) {
    Sentencia s(db, QStringLiteral("UPDATE qx_opciones SET opcion = ?3 WHERE objeto = ?1 AND "
                                   "opcion = ?2 COLLATE NOCASE"));
    s.bind(1, tabla);
    s.bind(2, opcion(viejo));
    s.bind(3, opcion(nuevo));
    s.step();
}

void renombrarColumnaIncluida(sqlite3* db, qint64 tabla, const QString& vieja,
                              const QString& nueva) {
    Sentencia s(db, QStringLiteral(
                        "UPDATE qx_opciones SET valor = (SELECT json_group_array(CASE WHEN "
                        "value = ?2 COLLATE NOCASE THEN ?3 ELSE value END) FROM json_each(valor)) "
                        "WHERE objeto = ?1 AND opcion LIKE 'INCLUDE:%'"));
    s.bind(1, tabla);
    s.bind(2, vieja);
    s.bind(3, nueva);
    s.step();
}

QString indiceQueIncluye(sqlite3* db, qint64 tabla, const QString& columna) {
    Sentencia s(db, QStringLiteral("SELECT substr(opcion, 9) FROM qx_opciones, json_each(valor) "
                                   "WHERE objeto = ?1 AND opcion LIKE 'INCLUDE:%' AND "
                                   "value = ?2 COLLATE NOCASE LIMIT 1"));
    s.bind(1, tabla);
    s.bind(2, columna);
    return s.step() ? s.texto(0) : QString();
}

}  // namespace ado::embedded
