// ALTER TABLE with SQL Server's rules and messages; what SQLite cannot alter in
// place is done by rebuilding the table.
#include "ado/embedded/Catalogo.h"
#include "ado/embedded/ClavesForaneas.h"
#include "ado/embedded/ColumnasCalculadas.h"
#include "ado/embedded/Ddl.h"
#include "ado/embedded/Definiciones.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/IndicesIncluidos.h"
#include "ado/embedded/Principales.h"
#include "ado/embedded/Traductor.h"
#include "ado/embedded/VersionFila.h"

namespace ado::embedded {

using namespace ddl;

namespace {

bool tablaVacia(Motor& m, const QString& tabla) {
    return !valorSql(m.db(),
                     QStringLiteral("SELECT 1 FROM ") + citar(tabla) + QStringLiteral(" LIMIT 1"))
                .isValid();
}

void agregarColumna(Motor& m, const Objeto& tabla, DefColumna c) {
    if (!c.calculoTsql.isEmpty()) {
        return agregarCalculada(m, tabla, c);
    }
    const bool vacia = tablaVacia(m, tabla.nombre);
    const bool conDefecto = !c.defectoTsql.isEmpty();
    if (c.noNulo && !conDefecto && !c.identidad && c.tipo.base != QLatin1String("timestamp") &&
        !vacia) {
        lanzarNativo(4901,
                     QStringLiteral(
                         "ALTER TABLE only allows columns to be added that can contain nulls, or "
                         "have a DEFAULT definition specified, or the column being added is an "
                         "identity or timestamp column, or alternatively if none of the previous "
                         "conditions are satisfied the table must be empty to allow addition of "
                         "this column. Column '%1' cannot be added to non-empty table '%2' because "
                         "it does not satisfy these conditions.")
                         .arg(c.nombre, tabla.nombre));
    }
    if (c.identidad) {
        lanzarSintaxis(QStringLiteral("IDENTITY"));
    }
    const bool constante = !conDefecto || defectoConstante(c.defectoTsql);
    // SQL Server gives existing rows NULL in a nullable column, its default in a
    // NOT NULL one or when WITH VALUES asks for it.
    const bool conValores = c.noNulo || (c.conValores && conDefecto);
    const bool directo = constante && (conValores ? conDefecto : (!conDefecto || vacia));
    atomico(m.db(), [&] {
        if (directo) {
            ejecutarSql(m.db(), QStringLiteral("ALTER TABLE ") + citar(tabla.nombre) +
                                    QStringLiteral(" ADD COLUMN ") + definicionSqlite(c));
        } else {
            // SQLite's ADD COLUMN refuses a name in use by itself (2705 once
            // translated); a rebuild has to look.
            auto actuales = columnasDe(m, tabla.nombre, tabla.id);
            QStringList origen;
            for (const DefColumna& a : actuales) {
                if (a.nombre.compare(c.nombre, Qt::CaseInsensitive) == 0) {
                    lanzarNativo(2705,
                                 QStringLiteral("Column names in each table must be unique. Column "
                                                "name '%1' in table '%2' is specified more than "
                                                "once.")
                                     .arg(c.nombre, tabla.nombre));
                }
                origen << citar(a.nombre);
            }
            origen << (conValores ? QString() : QStringLiteral("NULL"));
            actuales.push_back(c);
            reconstruir(m, tabla.nombre, tabla.id, actuales, origen);
        }
        registrarColumna(m.db(), tabla.nombre, c.nombre, c.tipo.texto(), false);
        registrarDefecto(m, tabla, c);
    });
}

// The constraints written with a column that ALTER TABLE ADD adds.
void restriccionesDeColumna(Motor& m, const Objeto& tabla, const DefColumna& c) {
    if (c.pk || c.unico) {
        crearClave(m, tabla, c.pk ? QStringLiteral("PK") : QStringLiteral("UQ"), c.nombreClave,
                   {c.nombre});
    }
    if (!c.checkTsql.isEmpty()) {
        agregarCheck(m, tabla, c.nombreCheck, c.checkTsql, c.nombre, true);
    }
    if (c.referencia) {
        fk::crear(m, tabla, c.nombreReferencia, {c.nombre}, *c.referencia, true);
    }
}

// A column that a foreign key uses cannot be dropped or altered: 5074 and 4922.
void exigirSinClave(Motor& m, const Objeto& tabla, const QString& columna, const char* que) {
    if (const auto k = fk::queUsaColumna(m.db(), tabla.id, columna)) {
        throw FalloProveedor{
            {errorNativo(5074, QStringLiteral("The object '%1' is dependent on column '%2'.")
                                   .arg(k->nombre, columna)),
             errorNativo(4922, QStringLiteral("ALTER TABLE %1 %2 failed because one or more "
                                              "objects access this column.")
                                   .arg(QLatin1String(que), columna))}};
    }
}

void agregarDefecto(Motor& m, const Objeto& tabla, const Restriccion& r) {
    auto actuales = columnasDe(m, tabla.nombre, tabla.id);
    QStringList origen;
    DefColumna* destino = nullptr;
    for (DefColumna& a : actuales) {
        origen << citar(a.nombre);
        if (a.nombre.compare(r.columnaDefecto, Qt::CaseInsensitive) == 0)
            destino = &a;
    }
    if (!destino) {
        lanzarNativo(1752,
                     QStringLiteral(
                         "Column '%1' in table '%2' is invalid for creating a default constraint.")
                         .arg(r.columnaDefecto, tabla.nombre));
    }
    if (!destino->nombreDefecto.isEmpty()) {
        lanzarNativo(1781, QStringLiteral("Column already has a DEFAULT bound to it."));
    }
    destino->defectoTsql = r.textoTsql;
    destino->defectoSqlite = traducirTexto(r.textoTsql);
    destino->nombreDefecto = r.nombre;
    const DefColumna copia = *destino;
    reconstruir(m, tabla.nombre, tabla.id, actuales, origen);
    registrarDefecto(m, tabla, copia);
}

void quitarDefectoDeColumna(Motor& m, const Objeto& tabla, const QString& columna) {
    auto actuales = columnasDe(m, tabla.nombre, tabla.id);
    QStringList origen;
    for (DefColumna& a : actuales) {
        origen << citar(a.nombre);
        if (a.nombre.compare(columna, Qt::CaseInsensitive) == 0)
            a.defectoSqlite.clear();
    }
    reconstruir(m, tabla.nombre, tabla.id, actuales, origen);
}

// A foreign key that references the key whose index is `indice`.
std::optional<fk::ClaveForanea> claveQueLaUsa(Motor& m, const Objeto& tabla,
                                              const QString& indice) {
    QStringList cols;
    Sentencia s(m.db(), QStringLiteral("SELECT name FROM pragma_index_info(?1)"));
    s.bind(1, indice);
    while (s.step()) {
        cols << s.texto(0).toCaseFolded();
    }
    for (const fk::ClaveForanea& k : fk::deTabla(m.db(), tabla.id)) {
        QStringList referidas;
        for (const QString& c : k.columnasReferidas) {
            referidas << c.toCaseFolded();
        }
        referidas.sort();
        cols.sort();
        if (k.referidaId == tabla.id && referidas == cols) {
            return k;
        }
    }
    return std::nullopt;
}

void borrarRestriccion(Motor& m, const Objeto& tabla, const QString& nombre) {
    Sentencia s(
        m.db(),
        QStringLiteral(
            "SELECT id, xtype, columna FROM qx_objetos WHERE name = ?1 AND parent_obj = ?2"));
    s.bind(1, nombre);
    s.bind(2, tabla.id);
    if (!s.step()) {
        throw FalloProveedor{
            {errorNativo(3728, QStringLiteral("'%1' is not a constraint.").arg(nombre)),
             errorNativo(3727, QStringLiteral("Could not drop constraint. See previous errors."))}};
    }
    const qint64 id = s.entero(0);
    const QString xtype = s.texto(1);
    const QString columna = s.texto(2);
    s.reset();
    if (xtype == QLatin1String("PK") || xtype == QLatin1String("UQ")) {
        if (const auto k = claveQueLaUsa(m, tabla, nombre)) {
            throw FalloProveedor{
                {errorNativo(3725, QStringLiteral("The constraint '%1' is being referenced by "
                                                  "table '%2', foreign key constraint '%3'.")
                                       .arg(nombre, k->tabla, k->nombre)),
                 errorNativo(3727, QStringLiteral("Could not drop constraint. See previous "
                                                  "errors."))}};
        }
        ejecutarSql(m.db(), QStringLiteral("DROP INDEX IF EXISTS ") + citar(nombre));
    } else if (xtype == QLatin1String("F")) {
        fk::borrar(m.db(), id);
    } else if (xtype == QLatin1String("D")) {
        quitarDefectoDeColumna(m, tabla, columna);
    } else if (xtype == QLatin1String("C")) {
        borrarObjeto(m.db(), id);
        auto actuales = columnasDe(m, tabla.nombre, tabla.id);
        QStringList origen;
        for (const DefColumna& a : actuales)
            origen << citar(a.nombre);
        reconstruir(m, tabla.nombre, tabla.id, actuales, origen);
        return;
    }
    borrarObjeto(m.db(), id);
}

// SQL Server refuses to drop or change a column a computed column reads, and
// to drop one a CHECK constraint names.
void exigirSinCalculada(Motor& m, const Objeto& tabla, const QString& columna, const char* que) {
    QString clase = QStringLiteral("column");
    QString dependiente = calculadaQueUsa(m.db(), tabla.id, columna);
    if (dependiente.isEmpty() && qstrcmp(que, "DROP COLUMN") == 0) {
        clase = QStringLiteral("object");
        dependiente = restriccionQueUsa(m.db(), tabla.id, columna);
    }
    if (!dependiente.isEmpty()) {
        throw FalloProveedor{
            {errorNativo(5074, QStringLiteral("The %1 '%2' is dependent on column '%3'.")
                                   .arg(clase, dependiente, columna)),
             errorNativo(4922, QStringLiteral("ALTER TABLE %1 %2 failed because one or more "
                                              "objects access this column.")
                                   .arg(QLatin1String(que), columna))}};
    }
}

void borrarColumna(Motor& m, const Objeto& tabla, const QString& columna) {
    exigirSinClave(m, tabla, columna, "DROP COLUMN");
    exigirSinCalculada(m, tabla, columna, "DROP COLUMN");
    auto actuales = columnasDe(m, tabla.nombre, tabla.id);
    std::vector<DefColumna> quedan;
    QStringList origen;
    bool hallada = false;
    for (const DefColumna& a : actuales) {
        if (a.nombre.compare(columna, Qt::CaseInsensitive) == 0) {
            hallada = true;
            if (!a.nombreDefecto.isEmpty()) {
                throw FalloProveedor{
                    {errorNativo(5074,
                                 QStringLiteral("The object '%1' is dependent on column '%2'.")
                                     .arg(a.nombreDefecto, a.nombre)),
                     errorNativo(4922, QStringLiteral("ALTER TABLE DROP COLUMN %1 failed because "
                                                      "one or more objects access this column.")
                                           .arg(a.nombre))}};
            }
            continue;
        }
        quedan.push_back(a);
        origen << citar(a.nombre);
    }
    if (!hallada) {
        lanzarNativo(
            4924,
            QStringLiteral(
                "ALTER TABLE DROP COLUMN failed because column '%1' does not exist in table '%2'.")
                .arg(columna, tabla.nombre));
    }
    if (const QString indice = indiceQueIncluye(m.db(), tabla.id, columna); !indice.isEmpty()) {
        throw FalloProveedor{
            {errorNativo(5074, QStringLiteral("The index '%1' is dependent on column '%2'.")
                                   .arg(indice, columna)),
             errorNativo(4922, QStringLiteral("ALTER TABLE DROP COLUMN %1 failed because one or "
                                              "more objects access this column.")
                                   .arg(columna))}};
    }
    if (quedan.empty()) {
        lanzarNativo(4923, QStringLiteral(
                               "ALTER TABLE DROP COLUMN failed because '%1' is the only data "
                               "column in table '%2'. A table must have at least one data column.")
                               .arg(columna, tabla.nombre));
    }
    try {
        reconstruir(m, tabla.nombre, tabla.id, quedan, origen);
    } catch (const FalloSqlite& f) {
        throw FalloProveedor{
            {errorNativo(
                 5074,
                 QStringLiteral("The index or trigger is dependent on column '%1'.").arg(columna)),
             errorNativo(4922, QStringLiteral("ALTER TABLE DROP COLUMN %1 failed because one or "
                                              "more objects access this column.")
                                   .arg(columna))}};
    }
    borrarColumnas(m.db(), tabla.nombre, columna);
    olvidarCalculada(m.db(), tabla.id, columna);
}

// SQL Server refuses to change a column that a default, a check or an index
// uses (5074, then 4922); an index lets its column only grow in length.
void exigirSinDependientes(Motor& m, const Objeto& tabla, const DefColumna& actual,
                           const DefColumna& nueva) {
    QString dependiente = actual.nombreDefecto;
    QString clase = QStringLiteral("object");
    if (dependiente.isEmpty()) {
        dependiente = restriccionQueUsa(m.db(), tabla.id, actual.nombre);
    }
    const bool crece = actual.tipo.base == nueva.tipo.base &&
                       actual.tipo.precision == nueva.tipo.precision &&
                       actual.tipo.escala == nueva.tipo.escala &&
                       (nueva.tipo.largo == actual.tipo.largo ||
                        (actual.tipo.largo > 0 &&
                         (nueva.tipo.largo == 0 || nueva.tipo.largo >= actual.tipo.largo)));
    if (dependiente.isEmpty() && !crece) {
        Sentencia s(m.db(), QStringLiteral("SELECT l.name FROM pragma_index_list(?1) l JOIN "
                                           "pragma_index_info(l.name) c WHERE c.name = ?2 "
                                           "COLLATE NOCASE"));
        s.bind(1, tabla.nombre);
        s.bind(2, actual.nombre);
        if (s.step()) {
            dependiente = nombreLogicoIndice(s.texto(0));
        } else {
            dependiente = indiceQueIncluye(m.db(), tabla.id, actual.nombre);
        }
        clase = QStringLiteral("index");
    }
    if (!dependiente.isEmpty()) {
        throw FalloProveedor{
            {errorNativo(5074, QStringLiteral("The %1 '%2' is dependent on column '%3'.")
                                   .arg(clase, dependiente, actual.nombre)),
             errorNativo(4922, QStringLiteral("ALTER TABLE ALTER COLUMN %1 failed because one or "
                                              "more objects access this column.")
                                   .arg(actual.nombre))}};
    }
}

void cambiarColumna(Motor& m, const Objeto& tabla, const DefColumna& nueva) {
    exigirSinClave(m, tabla, nueva.nombre, "ALTER COLUMN");
    exigirSinCalculada(m, tabla, nueva.nombre, "ALTER COLUMN");
    auto actuales = columnasDe(m, tabla.nombre, tabla.id);
    QStringList origen;
    bool hallada = false;
    bool identidad = false;
    for (DefColumna& a : actuales) {
        origen << citar(a.nombre);
        if (a.nombre.compare(nueva.nombre, Qt::CaseInsensitive) == 0) {
            hallada = true;
            if (!a.calculoTsql.isEmpty()) {
                lanzarNativo(4928, QStringLiteral("Cannot alter column '%1' because it is "
                                                  "'COMPUTED'.")
                                       .arg(a.nombre));
            }
            exigirSinDependientes(m, tabla, a, nueva);
            // The old values become the new type's as SQL Server converts them, or fail.
            const TipoSql& t = nueva.tipo;
            if (t.conocido() && !t.esTexto() && !t.esBinario() && !a.identidad) {
                origen.last() = QStringLiteral("qx_a(") + literal(t.texto()) +
                                QStringLiteral(", ") + citar(a.nombre) + QLatin1Char(')');
            }
            identidad = a.identidad;  // ALTER COLUMN keeps IDENTITY; it cannot add or drop it
            a.tipo = nueva.tipo;
            a.noNulo = nueva.noNulo;
        }
    }
    if (!hallada) {
        lanzarNativo(
            4924,
            QStringLiteral(
                "ALTER TABLE ALTER COLUMN failed because column '%1' does not exist in table '%2'.")
                .arg(nueva.nombre, tabla.nombre));
    }
    try {
        reconstruir(m, tabla.nombre, tabla.id, actuales, origen);
    } catch (const FalloSqlite& f) {
        lanzarDesdeSqlite(m, f, QStringLiteral("UPDATE"), tabla.nombre);
    }
    registrarColumna(m.db(), tabla.nombre, nueva.nombre, nueva.tipo.texto(), identidad);
}

}  // namespace

void ejecutarAlter(Motor& m, const Lote& l, const Nodo& n) {
    const auto& t = l.tokens;
    int i = n.desde + 1;
    if (i < n.hasta && t[i].es("LOGIN")) {
        return alterarLoginSql(m, l, n);
    }
    if (i + 1 < n.hasta && t[i].es("SERVER") && t[i + 1].es("ROLE")) {
        return alterarRolServidorSql(m, l, n);
    }
    if (i < n.hasta && t[i].es("ROLE")) {
        return alterarRolSql(m, l, n);
    }
    if (i < n.hasta && t[i].es("TRIGGER")) {
        return alterarDisparador(m, l, n);
    }
    if (!(i < n.hasta && t[i].es("TABLE"))) {
        lanzarSintaxis(i < n.hasta ? t[i].texto : t[n.desde].texto);
    }
    ++i;
    const QString nombre = leerNombreObjeto(t, i, n.hasta);
    if (nombre.startsWith(QLatin1Char('#'))) {
        // Temporary tables have no catalogue rows to rebuild from; saying so
        // beats 4902, which would tell a script the table is missing.
        lanzarNoSoportado(QStringLiteral("ALTER TABLE on the temporary table %1").arg(nombre));
    }
    const Objeto tabla = tablaExistente(m, nombre);
    // WITH CHECK / WITH NOCHECK: whether the rows already there are checked.
    std::optional<bool> comprobar;
    if (i + 1 < n.hasta && t[i].es("WITH") && (t[i + 1].es("CHECK") || t[i + 1].es("NOCHECK"))) {
        comprobar = t[i + 1].es("CHECK");
        i += 2;
    }
    if (i >= n.hasta)
        lanzarSintaxis(t[n.hasta - 1].texto);
    if ((t[i].es("ENABLE") || t[i].es("DISABLE")) && i + 1 < n.hasta && t[i + 1].es("TRIGGER")) {
        return habilitarDisparadores(m, l, n);
    }
    if ((t[i].es("NOCHECK") || t[i].es("CHECK")) && i + 1 < n.hasta && t[i + 1].es("CONSTRAINT")) {
        const bool habilitar = t[i].es("CHECK");
        QStringList nombres;
        for (i += 2; i < n.hasta; ++i) {
            if (!t[i].simbolo(','))
                nombres << t[i].texto;
        }
        if (nombres.isEmpty())
            lanzarSintaxis(t[n.hasta - 1].texto);
        atomico(m.db(), [&] {
            cambiarComprobacion(m, tabla, nombres, habilitar, comprobar.value_or(false));
        });
        m.esquemaCambiado();
        return;
    }
    if (t[i].es("ADD")) {
        ++i;
        while (i < n.hasta) {
            const int fin = finElemento(l, i, n.hasta);
            if (empiezaRestriccion(l, i)) {
                Restriccion r = leerRestriccion(l, i, fin);
                if (i != fin)
                    lanzarSintaxis(t[i].texto);
                atomico(m.db(), [&] {
                    if (r.clase == QLatin1String("D")) {
                        agregarDefecto(m, tabla, r);
                    } else if (r.clase == QLatin1String("PK") || r.clase == QLatin1String("UQ")) {
                        crearClave(m, tabla, r.clase, r.nombre, r.columnas);
                    } else if (r.clase == QLatin1String("F")) {
                        fk::crear(m, tabla, r.nombre, r.columnas, r.referencia,
                                  comprobar.value_or(true));
                    } else if (r.clase == QLatin1String("C")) {
                        agregarCheck(m, tabla, r.nombre, r.textoTsql, QString(),
                                     comprobar.value_or(true));
                    }
                });
            } else {
                DefColumna c = leerColumna(l, i, fin);
                if (i != fin)
                    lanzarSintaxis(t[i].texto);
                try {
                    atomico(m.db(), [&] {
                        agregarColumna(m, tabla, c);
                        restriccionesDeColumna(m, tabla, c);
                        prepararVersionFila(m.db(), tabla.nombre,
                                            columnasDe(m, tabla.nombre, tabla.id));
                    });
                } catch (const FalloSqlite& f) {
                    lanzarDesdeSqlite(m, f, QString(), tabla.nombre);
                }
            }
            i = fin + 1;
        }
        m.esquemaCambiado();
        return;
    }
    if (t[i].es("DROP")) {
        ++i;
        // "DROP CONSTRAINT a, COLUMN b, c": each item is what the last keyword named.
        bool columna = false;
        while (i < n.hasta) {
            if (t[i].simbolo(',')) {
                ++i;
                continue;
            }
            if (t[i].es("COLUMN") || t[i].es("CONSTRAINT")) {
                columna = t[i++].es("COLUMN");
                if (i >= n.hasta)
                    lanzarSintaxis(t[i - 1].texto);
            }
            const QString objeto = t[i++].texto;
            atomico(m.db(), [&] {
                if (columna) {
                    borrarColumna(m, tabla, objeto);
                } else {
                    borrarRestriccion(m, tabla, objeto);
                }
            });
        }
        m.esquemaCambiado();
        return;
    }
    if (t[i].es("ALTER") && i + 1 < n.hasta && t[i + 1].es("COLUMN")) {
        i += 2;
        DefColumna c = leerColumna(l, i, n.hasta);
        atomico(m.db(), [&] { cambiarColumna(m, tabla, c); });
        m.esquemaCambiado();
        return;
    }
    lanzarSintaxis(t[i].texto);
}

}  // namespace ado::embedded
