// Indexes, views, validation triggers and sp_rename.
#include "ado/embedded/Catalogo.h"
#include "ado/embedded/Ddl.h"
#include "ado/embedded/Definiciones.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/FormasConsulta.h"
#include "ado/embedded/IndicesIncluidos.h"
#include "ado/embedded/Traductor.h"

namespace ado::embedded {

namespace ddl {

std::optional<ObjetoSqlite> objetoSqlite(sqlite3* db, const QString& nombre, const char* tipo) {
    // SQLite matches names without regard to ASCII case, and so must this lookup.
    Sentencia s(db, QStringLiteral("SELECT name, sql FROM sqlite_schema WHERE name = ?1 COLLATE "
                                   "NOCASE AND type = ?2 AND sql IS NOT NULL"));
    s.bind(1, nombre);
    s.bind(2, QString::fromLatin1(tipo));
    if (!s.step()) {
        return std::nullopt;
    }
    return ObjetoSqlite{s.texto(0), s.texto(1)};
}

std::optional<ObjetoSqlite> indiceDeTabla(sqlite3* db, const QString& tabla, qint64 idTabla,
                                          const QString& indice) {
    Sentencia s(db, QStringLiteral("SELECT name, sql FROM sqlite_schema WHERE type = 'index' AND "
                                   "tbl_name = ?1 COLLATE NOCASE AND (name = ?2 COLLATE NOCASE OR "
                                   "name = ?3 COLLATE NOCASE) AND sql IS NOT NULL"));
    s.bind(1, tabla);
    s.bind(2, nombreFisicoIndice(idTabla, indice));
    s.bind(3, indice);
    if (!s.step()) {
        return std::nullopt;
    }
    return ObjetoSqlite{s.texto(0), s.texto(1)};
}

std::optional<IndiceHallado> indiceDeAlgunaTabla(sqlite3* db, const QString& indice) {
    Sentencia s(db, QStringLiteral("SELECT name, tbl_name FROM sqlite_schema WHERE type = 'index' "
                                   "AND sql IS NOT NULL"));
    while (s.step()) {
        if (nombreLogicoIndice(s.texto(0)).compare(indice, Qt::CaseInsensitive) == 0) {
            return IndiceHallado{s.texto(0), s.texto(1)};
        }
    }
    return std::nullopt;
}

void renombrarSqlite(sqlite3* db, const QString& viejo, const QString& nuevo, const char* tipo,
                     const QString& prefijo) {
    const auto o = objetoSqlite(db, viejo, tipo);
    if (!o) {
        return;
    }
    const QString cabeza = prefijo + citar(o->nombre);
    if (!o->sql.startsWith(cabeza)) {
        return;
    }
    ejecutarSql(
        db, QStringLiteral("DROP %1 ").arg(QString::fromLatin1(tipo).toUpper()) + citar(o->nombre));
    ejecutarSql(db, prefijo + citar(nuevo) + o->sql.mid(cabeza.size()));
}

}  // namespace ddl

using namespace ddl;

namespace {

void exigir(const std::vector<Token>& t, int i, int b, const char* palabra) {
    if (i >= b || !t[i].es(palabra)) {
        lanzarSintaxis(i < b ? t[i].texto : t[b - 1].texto);
    }
}

// "(SELECT expr FROM inserted)" becomes "(expr)", "EXISTS (SELECT * FROM inserted
// WHERE p)" becomes "(p)": a row-level condition over the new row.
std::vector<Token> condicionPorFila(const std::vector<Token>& t, int a, int b) {
    std::vector<Token> out;
    for (int i = a; i < b; ++i) {
        const bool existe =
            t[i].es("EXISTS") && i + 2 < b && t[i + 1].simbolo('(') && t[i + 2].es("SELECT");
        const bool escalar = t[i].simbolo('(') && i + 1 < b && t[i + 1].es("SELECT");
        if (!existe && !escalar) {
            if (t[i].es("SELECT") ||
                t[i].texto.compare(QLatin1String("deleted"), Qt::CaseInsensitive) == 0) {
                lanzarSintaxis(t[i].texto);
            }
            out.push_back(t[i]);
            continue;
        }
        const int abre = existe ? i + 1 : i;
        const int cierra = cierreParentesis(t, abre, b);
        int from = -1;
        int where = -1;
        int nivel = 0;
        for (int k = abre + 1; k < cierra; ++k) {
            if (t[k].simbolo('('))
                ++nivel;
            if (t[k].simbolo(')'))
                --nivel;
            if (nivel == 0 && t[k].es("FROM") && from < 0)
                from = k;
            if (nivel == 0 && t[k].es("WHERE") && where < 0)
                where = k;
        }
        if (from < 0 || from + 1 >= cierra ||
            t[from + 1].texto.compare(QLatin1String("inserted"), Qt::CaseInsensitive) != 0) {
            lanzarSintaxis(t[abre + 1].texto);
        }
        const int finFrom = where < 0 ? cierra : where;
        if (finFrom - from > 3) {
            lanzarSintaxis(t[from + 2].texto);  // joins inside a rule
        }
        Token abreT = t[abre];
        Token cierraT = t[cierra];
        out.push_back(abreT);
        if (existe) {
            if (where < 0) {
                Token uno = t[abre];
                uno.clase = Clase::Numero;
                uno.texto = QStringLiteral("1");
                out.push_back(uno);
            } else {
                for (int k = where + 1; k < cierra; ++k)
                    out.push_back(t[k]);
            }
        } else {
            if (where >= 0)
                lanzarSintaxis(t[where].texto);
            for (int k = abre + 2; k < from; ++k)
                out.push_back(t[k]);
        }
        out.push_back(cierraT);
        i = cierra;
    }
    return out;
}

QString mensajeRaiserror(const Lote& l, const Nodo& n) {
    const auto& t = l.tokens;
    const int i = n.desde + 1;
    if (i + 1 >= n.hasta || !t[i].simbolo('(') || t[i + 1].clase != Clase::Cadena) {
        lanzarSintaxis(i < n.hasta ? t[i].texto : t[n.desde].texto);
    }
    return t[i + 1].texto;
}

}  // namespace

void crearIndice(Motor& m, const Lote& l, const Nodo& n) {
    const auto& t = l.tokens;
    int i = n.desde + 1;
    bool unico = false;
    while (i < n.hasta && (t[i].es("UNIQUE") || t[i].es("CLUSTERED") || t[i].es("NONCLUSTERED"))) {
        unico = unico || t[i].es("UNIQUE");
        ++i;
    }
    exigir(t, i++, n.hasta, "INDEX");
    if (i >= n.hasta)
        lanzarSintaxis(t[n.hasta - 1].texto);
    const QString nombre = t[i++].texto;
    exigir(t, i++, n.hasta, "ON");
    const QString tabla = leerNombreObjeto(t, i, n.hasta);
    if (i >= n.hasta || !t[i].simbolo('('))
        lanzarSintaxis(i < n.hasta ? t[i].texto : t[n.hasta - 1].texto);
    const int cierre = cierreParentesis(t, i, n.hasta);
    QStringList cols;
    for (int k = i + 1; k < cierre; ++k) {
        if (t[k].simbolo(','))
            continue;
        QString c = citar(t[k].texto);
        if (k + 1 < cierre && (t[k + 1].es("ASC") || t[k + 1].es("DESC"))) {
            c += QLatin1Char(' ') + t[++k].texto.toUpper();
        }
        cols << c;
    }
    QString filtro;
    QStringList incluidas;
    for (int k = cierre + 1; k < n.hasta; ++k) {
        if ((t[k].es("ON") || t[k].es("TEXTIMAGE_ON")) && k + 1 < n.hasta) {
            ++k;
        } else if (t[k].es("WHERE") && filtro.isEmpty()) {
            // A filtered index is SQLite's partial index over the same condition.
            const int fin = buscarEnNivel(t, k + 1, n.hasta,
                                          [&](int x) { return t[x].es("WITH") || t[x].es("ON"); });
            if (fin == k + 1) {
                lanzarSintaxis(t[k].texto);
            }
            filtro = traducir(t, k + 1, fin).sql;
            k = fin - 1;
        } else if (t[k].es("INCLUDE") && k + 1 < n.hasta && t[k + 1].simbolo('(')) {
            const int fin = cierreParentesis(t, k + 1, n.hasta);
            for (int c = k + 2; c < fin; ++c) {
                if (!t[c].simbolo(',')) {
                    incluidas << t[c].texto;
                }
            }
            k = fin;
        } else if (t[k].es("WITH")) {
            if (k + 1 < n.hasta && t[k + 1].simbolo('(')) {
                k = cierreParentesis(t, k + 1, n.hasta);
            } else {
                while (k + 1 < n.hasta && !t[k + 1].es("ON"))
                    ++k;
            }
        } else {
            lanzarSintaxis(t[k].texto);
        }
    }
    const auto o = buscarObjeto(m.db(), tabla);
    if (!o) {
        lanzarNativo(
            1088,
            QStringLiteral("Cannot find the object \"%1\" because it does not exist or you do not "
                           "have permissions.")
                .arg(tabla));
    }
    if (o->xtype != QLatin1String("U")) {
        lanzarNativo(
            1939,
            QStringLiteral("Cannot create index on view '%1' because the view is not schema bound.")
                .arg(tabla));
    }
    if (indiceDeTabla(m.db(), o->nombre, o->id, nombre)) {
        lanzarNativo(1913, QStringLiteral(
                               "The operation failed because an index or statistics with name '%1' "
                               "already exists on table 'dbo.%2'.")
                               .arg(nombre, o->nombre));
    }
    exigirIncluibles(m.db(), o->nombre, cols, incluidas);
    try {
        atomico(m.db(), [&] {
            crearIndiceSqlite(m.db(), o->nombre, nombreFisicoIndice(o->id, nombre), cols, unico,
                              filtro);
            registrarIncluidas(m.db(), o->id, nombre, incluidas);
        });
    } catch (const FalloSqlite& f) {
        if (f.mensaje.startsWith(QLatin1String("no such column:"))) {
            lanzarNativo(
                1911, QStringLiteral("Column name '%1' does not exist in the target table or view.")
                          .arg(f.mensaje.mid(15).trimmed()));
        }
        lanzarDesdeSqlite(m, f, QString(), o->nombre);
    }
    m.objetoCreado();
}

void crearVista(Motor& m, const Lote& l, const Nodo& n) {
    const auto& t = l.tokens;
    int i = n.desde + 2;
    const QString nombre = leerNombreObjeto(t, i, n.hasta);
    if (nombre.isEmpty())
        lanzarSintaxis(i < n.hasta ? t[i].texto : t[n.desde].texto);
    QString columnas;
    if (i < n.hasta && t[i].simbolo('(')) {
        const int c = cierreParentesis(t, i, n.hasta);
        QStringList cols;
        for (int k = i + 1; k < c; ++k) {
            if (!t[k].simbolo(','))
                cols << citar(t[k].texto);
        }
        columnas = QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + QLatin1Char(')');
        i = c + 1;
    }
    if (i < n.hasta && t[i].es("WITH")) {
        while (i < n.hasta && !t[i].es("AS"))
            ++i;
    }
    exigir(t, i++, n.hasta, "AS");
    const int select = verboTrasTablasComunes(t, i, n.hasta);  // after "WITH c AS (...)"
    if (select >= n.hasta || !t[select].es("SELECT"))
        lanzarSintaxis(select < n.hasta ? t[select].texto : t[n.hasta - 1].texto);
    if (buscarCualquiera(m.db(), nombre) || nombreEnSqlite(m.db(), nombre)) {
        yaExiste(nombre);
    }
    const Traduccion tr = traducir(t, i, n.hasta);
    atomico(m.db(), [&] {
        try {
            try {
                ejecutarSql(m.db(), QStringLiteral("CREATE VIEW ") + citar(nombre) + columnas +
                                        QStringLiteral(" AS ") + tr.sql);
            } catch (const FalloSqlite& f) {
                if (nombreEnUso(f)) {
                    yaExiste(nombre);
                }
                throw;
            }
            // SQL Server resolves the view's names when it is created.
            Sentencia prueba(m.db(), QStringLiteral("SELECT * FROM ") + citar(nombre) +
                                         QStringLiteral(" LIMIT 0"));
        } catch (const FalloSqlite& f) {
            lanzarDesdeSqlite(m, f);
        }
        registrarObjeto(m.db(), nombre, QStringLiteral("V"), 0, l.fuente);
    });
    m.objetoCreado();
}

bool crearReglaValidacion(Motor& m, const Lote& l, const Nodo& n, bool registrar) {
    const auto& t = l.tokens;
    int i = n.desde + 1;
    while (i < n.hasta && !t[i].es("TRIGGER"))
        ++i;  // CREATE [OR ALTER] | ALTER TRIGGER
    ++i;
    const QString nombre = leerNombreObjeto(t, i, n.hasta);
    if (nombre.isEmpty())
        lanzarSintaxis(i < n.hasta ? t[i].texto : t[n.desde].texto);
    exigir(t, i++, n.hasta, "ON");
    const QString tabla = leerNombreObjeto(t, i, n.hasta);
    if (i < n.hasta && t[i].es("AFTER")) {
        ++i;
    } else if (i < n.hasta && t[i].es("FOR")) {
        ++i;
    } else {
        return false;
    }
    bool alInsertar = false;
    bool alActualizar = false;
    while (i < n.hasta && !t[i].es("AS") && !t[i].es("NOT") && !t[i].es("WITH")) {
        if (t[i].es("INSERT")) {
            alInsertar = true;
        } else if (t[i].es("UPDATE")) {
            alActualizar = true;
        } else if (!t[i].simbolo(',')) {
            return false;
        }
        ++i;
    }
    if (i + 2 < n.hasta && t[i].es("NOT") && t[i + 1].es("FOR"))
        i += 3;  // NOT FOR REPLICATION
    exigir(t, i++, n.hasta, "AS");
    if (!alInsertar && !alActualizar)
        lanzarSintaxis(t[i - 1].texto);
    const auto o = buscarObjeto(m.db(), tabla);
    if (!o || o->xtype != QLatin1String("U")) {
        return false;
    }
    // The body: IF <condition> RAISERROR (...) [ROLLBACK TRANSACTION] [RETURN].
    std::vector<Nodo> cuerpo;
    try {
        cuerpo = analizarLote(t, i);
    } catch (const FalloProveedor&) {
        return false;  // UPDATE(column) and the like: not a rule's body
    }
    if (cuerpo.size() != 1 || cuerpo[0].tipo != Tipo::If || cuerpo[0].hijos.size() != 1) {
        return false;
    }
    const Nodo& si = cuerpo[0];
    std::vector<const Nodo*> acciones;
    if (si.hijos[0].tipo == Tipo::Bloque) {
        for (const Nodo& h : si.hijos[0].hijos)
            acciones.push_back(&h);
    } else {
        acciones.push_back(&si.hijos[0]);
    }
    QString mensaje;
    bool revierte = false;
    for (const Nodo* a : acciones) {
        if (a->tipo == Tipo::Raiserror && mensaje.isNull()) {
            mensaje = mensajeRaiserror(l, *a);
        } else if (a->tipo == Tipo::Rollback) {
            revierte = true;
        } else if (a->tipo != Tipo::Return) {
            return false;
        }
    }
    // A rule that does not roll back keeps the statement on SQL Server; only
    // the designer's own rules (FMT_...) refuse the row without it, as they always did.
    if (mensaje.isNull() ||
        (!revierte && !nombre.startsWith(QLatin1String("FMT_"), Qt::CaseInsensitive)))
        return false;
    std::vector<Token> cond;
    try {
        cond = condicionPorFila(t, si.condDesde, si.condHasta);
    } catch (const FalloProveedor&) {
        if (revierte)
            return false;  // a set-based condition: the statement-level trigger runs it
        throw;
    }
    if (registrar && buscarCualquiera(m.db(), nombre))
        yaExiste(nombre);
    OpcionesTraduccion op;
    op.columnasNew = true;
    const QString cuando = traducir(cond, 0, static_cast<int>(cond.size()), op).sql;
    const QString raise = QStringLiteral("SELECT RAISE(ABORT, ") +
                          literal(revierte ? kMarcaRollback + mensaje : mensaje) +
                          QStringLiteral(");");
    atomico(m.db(), [&] {
        try {
            if (alInsertar) {
                ejecutarSql(m.db(), QStringLiteral("CREATE TRIGGER ") + citar(nombre) +
                                        QStringLiteral(" AFTER INSERT ON ") + citar(o->nombre) +
                                        QStringLiteral(" FOR EACH ROW WHEN (") + cuando +
                                        QStringLiteral(") BEGIN ") + raise +
                                        QStringLiteral(" END"));
                Sentencia prueba(m.db(), QStringLiteral("INSERT INTO ") + citar(o->nombre) +
                                             QStringLiteral(" DEFAULT VALUES"));
            }
            if (alActualizar) {
                ejecutarSql(m.db(),
                            QStringLiteral("CREATE TRIGGER ") + citar(nombre + kSufijoUpdate) +
                                QStringLiteral(" AFTER UPDATE ON ") + citar(o->nombre) +
                                QStringLiteral(" FOR EACH ROW WHEN (") + cuando +
                                QStringLiteral(") BEGIN ") + raise + QStringLiteral(" END"));
                Sentencia prueba(m.db(), QStringLiteral("UPDATE ") + citar(o->nombre) +
                                             QStringLiteral(" SET rowid = rowid WHERE 0"));
            }
        } catch (const FalloSqlite& f) {
            lanzarDesdeSqlite(m, f);
        }
        if (registrar)
            registrarObjeto(m.db(), nombre, QStringLiteral("TR"), o->id, l.fuente);
    });
    m.esquemaCambiado();
    return true;
}

void borrarVista(Motor& m, const QString& nombre) {
    const auto o = buscarObjeto(m.db(), nombre);
    if (!o || o->xtype != QLatin1String("V")) {
        lanzarNativo(3701,
                     QStringLiteral(
                         "Cannot drop the view '%1', because it does not exist or you do not have "
                         "permission.")
                         .arg(nombre));
    }
    atomico(m.db(), [&] {
        ejecutarSql(m.db(), QStringLiteral("DROP VIEW IF EXISTS ") + citar(o->nombre));
        borrarObjeto(m.db(), o->id);
    });
    m.esquemaCambiado();
}

void borrarIndice(Motor& m, const QString& tabla, const QString& indice) {
    // "DROP INDEX T.IX" and "DROP INDEX IX ON T" name the table; a bare name is
    // looked for on every table.
    std::optional<ObjetoSqlite> hallado;
    if (!tabla.isEmpty()) {
        if (const auto o = buscarObjeto(m.db(), tabla); o && o->xtype == QLatin1String("U")) {
            hallado = indiceDeTabla(m.db(), o->nombre, o->id, indice);
        }
    } else if (const auto i = indiceDeAlgunaTabla(m.db(), indice)) {
        hallado = ObjetoSqlite{i->guardado, QString()};
    }
    const QString completo = tabla.isEmpty() ? indice : tabla + QLatin1Char('.') + indice;
    if (!hallado) {
        lanzarNativo(3701,
                     QStringLiteral(
                         "Cannot drop the index '%1', because it does not exist or you do not have "
                         "permission.")
                         .arg(completo));
    }
    const QString guardado = hallado->nombre;
    const auto o = buscarCualquiera(m.db(), guardado);
    if (o && (o->xtype == QLatin1String("PK") || o->xtype == QLatin1String("UQ"))) {
        lanzarNativo(
            3723,
            QStringLiteral(
                "An explicit DROP INDEX is not allowed on index '%1'. It is being used for "
                "%2 constraint enforcement.")
                .arg(completo, o->xtype == QLatin1String("PK") ? QStringLiteral("PRIMARY KEY")
                                                               : QStringLiteral("UNIQUE KEY")));
    }
    atomico(m.db(), [&] {
        ejecutarSql(m.db(), QStringLiteral("DROP INDEX ") + citar(guardado));
        if (guardado.startsWith(QLatin1String("qx$"))) {
            olvidarIncluidas(m.db(), guardado.section(QLatin1Char('$'), 1, 1).toLongLong(),
                             nombreLogicoIndice(guardado));
        }
    });
    m.esquemaCambiado();
}

}  // namespace ado::embedded
