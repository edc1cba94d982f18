// sp_rename: tables, views, triggers, keys, indexes and columns, keeping what
// SQL Server keeps (a view's text still names the old table).
#include "ado/embedded/Catalogo.h"
#include "ado/embedded/Ddl.h"
#include "ado/embedded/Definiciones.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/VersionFila.h"

namespace ado::embedded {

using namespace ddl;

void spRename(Motor& m, const QString& objeto, const QString& nuevo, const QString& clase) {
    QStringList partes;
    for (QString p : objeto.split(QLatin1Char('.'))) {
        p = p.trimmed();
        if (p.startsWith(QLatin1Char('[')) && p.endsWith(QLatin1Char(']')))
            p = p.mid(1, p.size() - 2);
        partes << p;
    }
    if (partes.size() > 1 &&
        partes.first().compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0) {
        partes.removeFirst();
    }
    const QString tipo = clase.trimmed().toUpper();
    auto ambiguo = [&] {
        lanzarNativo(15248,
                     QStringLiteral(
                         "Either the parameter @objname is ambiguous or the claimed @objtype (%1) "
                         "is wrong.")
                         .arg(clase.trimmed()));
    };
    if (nuevo.trimmed().isEmpty()) {
        ambiguo();
    }
    if (tipo == QLatin1String("COLUMN")) {
        if (partes.size() < 2)
            ambiguo();
        const auto o = buscarObjeto(m.db(), partes[partes.size() - 2]);
        if (!o || o->xtype != QLatin1String("U"))
            ambiguo();
        auto actuales = columnasDe(m, o->nombre, o->id);
        const QString col = partes.last();
        bool hallada = false;
        QStringList origen;
        for (DefColumna& c : actuales) {
            origen << citar(c.nombre);
            if (c.nombre.compare(nuevo, Qt::CaseInsensitive) == 0 &&
                c.nombre.compare(col, Qt::CaseInsensitive) != 0) {
                lanzarNativo(15335,
                             QStringLiteral(
                                 "Error: The new name '%1' is already in use as a COLUMN name and "
                                 "would cause a duplicate that is not permitted.")
                                 .arg(nuevo));
            }
            if (c.nombre.compare(col, Qt::CaseInsensitive) == 0) {
                hallada = true;
                c.nombre = nuevo;
            }
        }
        if (!hallada)
            ambiguo();
        atomico(m.db(), [&] {
            try {
                ejecutarSql(m.db(), QStringLiteral("ALTER TABLE ") + citar(o->nombre) +
                                        QStringLiteral(" RENAME COLUMN ") + citar(col) +
                                        QStringLiteral(" TO ") + citar(nuevo));
            } catch (const FalloSqlite&) {
                reconstruir(m, o->nombre, o->id, actuales, origen);
            }
            renombrarColumna(m.db(), o->nombre, col, nuevo);
        });
        m.esquemaCambiado();
        return;
    }
    if (!(tipo.isEmpty() || tipo == QLatin1String("OBJECT") || tipo == QLatin1String("INDEX"))) {
        ambiguo();
    }
    const QString nombre = partes.last();
    const auto o = buscarCualquiera(m.db(), nombre);
    if (tipo == QLatin1String("INDEX")) {
        if (!objetoSqlite(m.db(), nombre, "index"))
            ambiguo();
        // The index of a PRIMARY KEY or UNIQUE constraint carries the constraint's
        // name: both are renamed together, below, as an object would be.
        if (!o || !(o->xtype == QLatin1String("PK") || o->xtype == QLatin1String("UQ"))) {
            atomico(m.db(), [&] {
                renombrarSqlite(m.db(), nombre, nuevo, "index", QStringLiteral("CREATE INDEX "));
                renombrarSqlite(m.db(), nombre, nuevo, "index",
                                QStringLiteral("CREATE UNIQUE INDEX "));
            });
            m.esquemaCambiado();
            return;
        }
    }
    if (!o)
        ambiguo();
    if (const auto otro = buscarCualquiera(m.db(), nuevo); otro && otro->id != o->id) {
        lanzarNativo(
            15335,
            QStringLiteral("Error: The new name '%1' is already in use as a object name and would "
                           "cause a duplicate that is not permitted.")
                .arg(nuevo));
    }
    atomico(m.db(), [&] {
        try {
            if (o->xtype == QLatin1String("U")) {
                ejecutarSql(m.db(), QStringLiteral("ALTER TABLE ") + citar(o->nombre) +
                                        QStringLiteral(" RENAME TO ") + citar(nuevo));
                renombrarTablaColumnas(m.db(), o->nombre, nuevo);
                renombrarVersionFila(m.db(), o->nombre, nuevo, columnasDe(m, nuevo, o->id));
            } else if (o->xtype == QLatin1String("V")) {
                renombrarSqlite(m.db(), o->nombre, nuevo, "view", QStringLiteral("CREATE VIEW "));
            } else if (o->xtype == QLatin1String("TR")) {
                renombrarSqlite(m.db(), o->nombre, nuevo, "trigger",
                                QStringLiteral("CREATE TRIGGER "));
                renombrarSqlite(m.db(), o->nombre + kSufijoUpdate, nuevo + kSufijoUpdate, "trigger",
                                QStringLiteral("CREATE TRIGGER "));
            } else if (o->xtype == QLatin1String("PK") || o->xtype == QLatin1String("UQ")) {
                renombrarSqlite(m.db(), o->nombre, nuevo, "index",
                                QStringLiteral("CREATE UNIQUE INDEX "));
            }
        } catch (const FalloSqlite& f) {
            lanzarDesdeSqlite(m, f);
        }
        renombrarObjeto(m.db(), o->id, nuevo);
    });
    m.esquemaCambiado();
}

}  // namespace ado::embedded
