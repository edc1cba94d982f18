// sp_rename: tables, views, triggers, keys, indexes and columns, keeping what
// SQL Server keeps (a view's text still names the old table).
#include "ado/embedded/Catalogo.h"
#include "ado/embedded/ClavesForaneas.h"
#include "ado/embedded/ColumnasCalculadas.h"
#include "ado/embedded/Ddl.h"
#include "ado/embedded/Definiciones.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/IndicesIncluidos.h"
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
            fk::renombrarColumna(m.db(), o->id, col, nuevo);
            renombrarColumnaIncluida(m.db(), o->id, col, nuevo);
            renombrarEnCalculadas(m.db(), o->id, col, nuevo);
            renombrarEnRestricciones(m.db(), o->id, col, nuevo);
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
        // 'T.IX' names the index IX of table T; a bare name, any table's.
        std::optional<ObjetoSqlite> indice;
        qint64 idTabla = 0;
        if (partes.size() >= 2) {
            const auto t = buscarObjeto(m.db(), partes[partes.size() - 2]);
            if (t && t->xtype == QLatin1String("U")) {
                idTabla = t->id;
                indice = indiceDeTabla(m.db(), t->nombre, t->id, nombre);
            }
        } else if (const auto i = indiceDeAlgunaTabla(m.db(), nombre)) {
            indice = ObjetoSqlite{i->guardado, QString()};
            idTabla = buscarObjeto(m.db(), i->tabla).value_or(Objeto{}).id;
        }
        if (!indice)
            ambiguo();
        // The index of a PRIMARY KEY or UNIQUE constraint carries the constraint's
        // name: both are renamed together, below, as an object would be.
        const auto clave = buscarCualquiera(m.db(), indice->nombre);
        if (!clave ||
            !(clave->xtype == QLatin1String("PK") || clave->xtype == QLatin1String("UQ"))) {
            const QString nuevoGuardado = nombreFisicoIndice(idTabla, nuevo);
            atomico(m.db(), [&] {
                try {
                    renombrarSqlite(m.db(), indice->nombre, nuevoGuardado, "index",
                                    QStringLiteral("CREATE INDEX "));
                    renombrarSqlite(m.db(), indice->nombre, nuevoGuardado, "index",
                                    QStringLiteral("CREATE UNIQUE INDEX "));
                } catch (const FalloSqlite& f) {
                    lanzarDesdeSqlite(m, f);
                }
                renombrarIndiceIncluidas(m.db(), idTabla, nombreLogicoIndice(indice->nombre),
                                         nuevo);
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
        if (o->xtype == QLatin1String("U")) {
            fk::rehacerDisparadores(m.db(), o->id);  // they name the table
        }
    });
    m.esquemaCambiado();
}

}  // namespace ado::embedded
