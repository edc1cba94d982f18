// Table variables: where a batch names them, their lifetime per scope, and
// their contents kept across a rollback.
#include "ado/embedded/TablasVariables.h"

#include "ado/embedded/ConexionEmbebida.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/Traductor.h"

namespace ado::embedded {

namespace {

// Words that end a FROM clause (a comma after them is no longer a join).
bool terminaFrom(const Token& t) {
    static const ConjuntoPalabras palabras{
        "WHERE", "GROUP",  "ORDER", "HAVING",  "UNION",  "EXCEPT", "INTERSECT", "SELECT",
        "SET",   "INSERT", "UPDATE", "DELETE", "VALUES", "OUTPUT", "OPTION",    "FOR",
        "INTO"};
    return t.clase == Clase::Palabra && palabras.contiene(t.texto);
}

// Words that start a statement: a FETCH's "FROM @c" and "INTO @v" end with it.
bool iniciaSentencia(const Token& t) {
    static const ConjuntoPalabras palabras{
        "SELECT", "INSERT", "UPDATE", "DELETE", "SET",   "IF",      "WHILE",  "DECLARE", "EXEC",
        "EXECUTE", "PRINT", "BEGIN",  "END",    "RETURN", "OPEN",   "CLOSE",  "DEALLOCATE",
        "MERGE",  "RAISERROR", "THROW"};
    return t.clase == Clase::Palabra && palabras.contiene(t.texto);
}

bool esTablaDeclarada(const std::vector<Token>& t, int hasta, const QString& variable) {
    for (int j = 1; j + 1 < hasta; ++j) {
        if (t[j].clase != Clase::Variable ||
            t[j].texto.compare(variable, Qt::CaseInsensitive) != 0 ||
            !(t[j - 1].es("DECLARE") || t[j - 1].simbolo(',') || t[j - 1].es("RETURNS"))) {
            continue;
        }
        const int k = t[j + 1].es("AS") ? j + 2 : j + 1;
        if (k < hasta && t[k].es("TABLE")) {
            return true;
        }
    }
    return false;
}

}  // namespace

QString tablaDeVariable(const QString& variable) {
    return QLatin1Char('#') + variable;
}

void marcarTablasVariables(std::vector<Token>& t) {
    std::vector<bool> enFrom{false};  // per level of parentheses
    bool enFetch = false;
    for (std::size_t k = 0; k < t.size(); ++k) {
        Token& x = t[k];
        if (x.simbolo('(')) {
            enFrom.push_back(false);
            continue;
        }
        if (x.simbolo(')')) {
            if (enFrom.size() > 1) {
                enFrom.pop_back();
            }
            continue;
        }
        if (x.clase == Clase::Palabra) {
            if (x.es("FROM") || x.es("JOIN")) {
                enFrom.back() = !enFetch;  // "FETCH NEXT FROM c INTO @a, @b": no table
            } else if (terminaFrom(x)) {
                enFrom.back() = false;
            }
            if (x.es("FETCH")) {
                enFetch = true;
            } else if (iniciaSentencia(x)) {
                enFetch = false;
            }
            continue;
        }
        if (x.clase != Clase::Variable || k == 0 || x.texto.startsWith(QLatin1String("@@"))) {
            continue;
        }
        const Token& p = t[k - 1];
        const bool tabla =
            ((p.es("FROM") || p.es("INTO")) && !enFetch) || p.es("JOIN") || p.es("UPDATE") ||
            p.es("DELETE") || p.es("INSERT") || p.es("USING") || (p.simbolo(',') && enFrom.back());
        if (tabla) {
            x.clase = Clase::Nombre;
            x.texto = tablaDeVariable(x.texto);
        }
    }
}

void exigirTablasDeclaradas(const std::vector<Token>& t) {
    for (int k = 0; k < static_cast<int>(t.size()); ++k) {
        if (t[k].clase != Clase::Nombre || !t[k].texto.startsWith(QLatin1String("#@"))) {
            continue;
        }
        const QString variable = t[k].texto.mid(1);
        if (!esTablaDeclarada(t, k, variable)) {
            lanzarNativo(
                1087, QStringLiteral("Must declare the table variable \"%1\".").arg(variable));
        }
    }
}

void CopiaTablasVariables::copiar(sqlite3* db) {
    Sentencia nombres(db, QStringLiteral("SELECT name FROM temp.sqlite_schema WHERE type = "
                                         "'table' AND substr(name, 1, 2) = '#@'"));
    while (nombres.step()) {
        Tabla tabla;
        tabla.nombre = nombres.texto(0);
        Sentencia defs(db, QStringLiteral("SELECT sql FROM temp.sqlite_schema WHERE tbl_name = ?1 "
                                          "AND sql IS NOT NULL ORDER BY type <> 'table', rowid"));
        defs.bind(1, tabla.nombre);
        while (defs.step()) {
            tabla.definiciones << defs.texto(0);
        }
        Sentencia filas(db, QStringLiteral("SELECT * FROM temp.") + citar(tabla.nombre));
        while (filas.step()) {
            std::vector<QVariant> fila;
            for (int i = 0; i < filas.columnas(); ++i) {
                fila.push_back(filas.valor(i));
            }
            tabla.filas.push_back(std::move(fila));
        }
        tablas.push_back(std::move(tabla));
    }
}

void CopiaTablasVariables::restaurar(sqlite3* db) const {
    for (const Tabla& tabla : tablas) {
        ejecutarSql(db, QStringLiteral("DROP TABLE IF EXISTS temp.") + citar(tabla.nombre));
        for (const QString& d : tabla.definiciones) {
            // "CREATE TABLE x" as SQLite kept it: made again in the temporary schema.
            QString sql = d;
            if (sql.startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive)) {
                sql.insert(7, QStringLiteral("TEMP "));
            }
            ejecutarSql(db, sql);
        }
        if (tabla.filas.empty()) {
            continue;
        }
        QStringList marcas;
        for (std::size_t i = 0; i < tabla.filas.front().size(); ++i) {
            marcas << QStringLiteral("?");
        }
        Sentencia poner(db, QStringLiteral("INSERT INTO temp.") + citar(tabla.nombre) +
                                QStringLiteral(" VALUES (") + marcas.join(QLatin1Char(',')) +
                                QLatin1Char(')'));
        for (const auto& fila : tabla.filas) {
            for (std::size_t i = 0; i < fila.size(); ++i) {
                poner.bind(static_cast<int>(i) + 1, fila[i]);
            }
            while (poner.step()) {
            }
            poner.reset();
        }
    }
}

void ConexionEmbebida::declararTablaVariable(const Lote& lote, int variable, int& i, int hasta) {
    const auto& t = lote.tokens;
    if (i + 1 >= hasta || !t[i + 1].simbolo('(')) {
        lanzarSintaxis(t[qMin(i + 1, hasta - 1)].texto);
    }
    const int cierre = cierreParentesis(t, i + 1, hasta);
    const int desde = i + 1;
    i = cierre + 1;
    AmbitoTablas& ambito = ambitosTablas_.back();
    // Tokens' texts point into their batch's source: a deep copy outlives it.
    const QString& escrito = t[variable].texto;
    const QString clave = QString(escrito.constData(), escrito.size()).toCaseFolded();
    if (ambito.propias.contains(clave)) {
        return;  // declared once per scope, however often the DECLARE runs
    }
    const QString tabla = tablaDeVariable(t[variable].texto);
    const bool existe =
        valorSql(db_.get(),
                 QStringLiteral("SELECT 1 FROM temp.sqlite_schema WHERE name = ?1 COLLATE NOCASE"),
                 tabla)
            .isValid();
    if (existe) {
        bool deOtroAmbito = false;
        for (const AmbitoTablas& a : ambitosTablas_) {
            deOtroAmbito = deOtroAmbito || a.propias.contains(clave);
        }
        // A caller's table of the same name waits aside; any other is left by a
        // transaction rolled back after its scope ended.
        ejecutarSql(db_.get(),
                    deOtroAmbito ? QStringLiteral("ALTER TABLE temp.") + citar(tabla) +
                                       QStringLiteral(" RENAME TO ") +
                                       citar(tabla + QLatin1Char('$') +
                                             QString::number(ambitosTablas_.size()))
                                 : QStringLiteral("DROP TABLE temp.") + citar(tabla));
        if (deOtroAmbito) {
            ambito.ocultas << clave;
        }
    }
    std::shared_ptr<Lote>& d = lote.derivados[variable];
    if (!d) {
        d = std::make_shared<Lote>();
        d->fuente = lote.fuente;
        Token crear = t[variable];
        crear.clase = Clase::Palabra;
        crear.texto = QStringLiteral("CREATE");
        Token palabraTabla = crear;
        palabraTabla.texto = QStringLiteral("TABLE");
        Token nombre = t[variable];
        nombre.clase = Clase::Nombre;
        nombre.texto = tabla;
        d->tokens = {crear, palabraTabla, nombre};
        d->tokens.insert(d->tokens.end(), t.begin() + desde, t.begin() + cierre + 1);
    }
    Nodo crear;
    crear.tipo = Tipo::Create;
    crear.hasta = static_cast<int>(d->tokens.size());
    ejecutarCreate(*this, *d, crear);
    ambito.propias << clave;
}

void ConexionEmbebida::cerrarAmbitoTablas() {
    if (ambitosTablas_.empty()) {
        return;
    }
    const AmbitoTablas ambito = std::move(ambitosTablas_.back());
    const bool devuelve = conservarTabla_.first == ambitosTablas_.size();
    ambitosTablas_.pop_back();
    for (const QString& v : ambito.propias) {
        if (devuelve && v == conservarTabla_.second) {
            sqlite3_exec(db_.get(),
                         (QStringLiteral("ALTER TABLE temp.") + citar(tablaDeVariable(v)) +
                          QStringLiteral(" RENAME TO ") + citar(kTablaRetorno))
                             .toUtf8()
                             .constData(),
                         nullptr, nullptr, nullptr);
            continue;
        }
        sqlite3_exec(db_.get(),
                     (QStringLiteral("DROP TABLE IF EXISTS temp.") + citar(tablaDeVariable(v)))
                         .toUtf8()
                         .constData(),
                     nullptr, nullptr, nullptr);
    }
    for (const QString& v : ambito.ocultas) {
        const QString tabla = tablaDeVariable(v);
        sqlite3_exec(db_.get(),
                     (QStringLiteral("ALTER TABLE temp.") +
                      citar(tabla + QLatin1Char('$') +
                            QString::number(ambitosTablas_.size() + 1)) +
                      QStringLiteral(" RENAME TO ") + citar(tabla))
                         .toUtf8()
                         .constData(),
                     nullptr, nullptr, nullptr);
    }
}

void ConexionEmbebida::revertirSqlite(const QString& punto) {
    if (sqlite3_get_autocommit(db_.get())) {
        return;
    }
    bool hay = false;
    for (const AmbitoTablas& a : ambitosTablas_) {
        hay = hay || !a.propias.isEmpty();
    }
    CopiaTablasVariables copia;
    if (hay) {
        try {
            copia.copiar(db_.get());
        } catch (const FalloSqlite&) {
            copia.tablas.clear();  // what could not be read is rolled back with the rest
        }
    }
    // Objects, triggers and keys made or dropped since are back as they were:
    // what was learnt of them meanwhile (plans too) no longer holds.
    esquemaCambiado();
    if (punto.isEmpty()) {
        sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    } else {
        try {
            ejecutarSql(db_.get(), QStringLiteral("ROLLBACK TO ") + punto);
        } catch (const FalloSqlite& f) {
            lanzarDesdeSqlite(*this, f);
        }
    }
    try {
        copia.restaurar(db_.get());
    } catch (const FalloSqlite& f) {
        lanzarDesdeSqlite(*this, f);
    }
}

}  // namespace ado::embedded
