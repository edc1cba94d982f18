#include "ado/embedded/EscrituraTipada.h"

#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/EscrituraDesde.h"
#include "ado/embedded/TemporalesGlobales.h"
#include "ado/embedded/Tipos.h"
#include "ado/embedded/Traductor.h"

namespace ado::embedded {

namespace {

// Text and binary values are kept as sent: their length checks refuse what
// does not fit, and SQLite's affinity turns a number into its text.
bool necesitaConversion(const TipoSql& t) {
    return t.conocido() && !t.esTexto() && !t.esBinario();
}

[[noreturn]] void versionExplicita() {
    lanzarNativo(273, QStringLiteral("Cannot insert an explicit value into a timestamp column. Use "
                                     "INSERT with a column list to exclude the timestamp column, "
                                     "or insert a DEFAULT into the timestamp column."));
}

const ColumnaTipada* buscar(const std::vector<ColumnaTipada>& cols, const QString& nombre) {
    for (const ColumnaTipada& c : cols) {
        if (c.nombre.compare(nombre, Qt::CaseInsensitive) == 0) {
            return &c;
        }
    }
    return nullptr;
}

// Whether a literal of signature `firma` (see Lote::firmas) is stored as it is
// bound in a column of type `tipo`: a whole number within the type's digits, a
// decimal within its scale, into a number column. Such a value needs no qx_a.
bool literalDelTipo(const QString& firma, const QString& tipo) {
    if (firma.isEmpty() || (firma[0] != QLatin1Char('i') && firma[0] != QLatin1Char('d'))) {
        return false;
    }
    const auto punto = firma.indexOf(QLatin1Char('.'));
    const int enteros = QStringView(firma).mid(1, punto < 0 ? -1 : punto - 1).toInt();
    const int decimales = punto < 0 ? 0 : QStringView(firma).mid(punto + 1).toInt();
    const TipoSql t = leerTipo(tipo);
    if (t.base == QLatin1String("float")) {
        return true;
    }
    if (esUnoDe(t.base, {"money", "smallmoney"})) {
        return decimales <= 4 && enteros <= (t.base == QLatin1String("money") ? 14 : 5);
    }
    if (esUnoDe(t.base, {"decimal", "numeric"})) {
        return decimales <= t.escala && enteros <= t.precision - t.escala;
    }
    const int digitos = t.base == QLatin1String("bigint")     ? 18
                        : t.base == QLatin1String("int")      ? 9
                        : t.base == QLatin1String("smallint") ? 4
                        : t.base == QLatin1String("tinyint")  ? 2
                                                              : -1;
    return decimales == 0 && punto < 0 && enteros <= digitos;
}

QString envolver(const ColumnaTipada* c, const QString& expresion) {
    if (!c || c->tipo.isEmpty()) {
        return expresion;
    }
    return QStringLiteral("qx_a(") + literal(c->tipo) + QStringLiteral(", ") + expresion +
           QLatin1Char(')');
}

// The signature of the batch's literal bound as `parametro` ("?N").
QString firma(const Lote& l, const Token& parametro) {
    const int k = parametro.texto.mid(1).toInt() - 1;
    return k >= 0 && k < static_cast<int>(l.firmas.size()) ? l.firmas[static_cast<std::size_t>(k)]
                                                           : QString();
}

// INSERT ... SELECT: the query's values converted as VALUES's are, through a
// common table expression named by position; nothing when every column the
// query gives already has its target's type (a copy between like tables).
std::optional<QString> insercionSelect(sqlite3* db, const QString& tabla,
                                       const QStringList& nombres,
                                       const std::vector<const ColumnaTipada*>& destino,
                                       const QString& consulta, bool explicitas) {
    QStringList valores;
    QStringList origen;
    bool convierte = false;
    try {
        Sentencia s(db, consulta);
        if (s.columnas() != static_cast<int>(destino.size())) {
            return std::nullopt;  // the plain statement reports the mismatch
        }
        for (int k = 0; k < s.columnas(); ++k) {
            const ColumnaTipada* c = destino[static_cast<std::size_t>(k)];
            const QString nombre = QStringLiteral("c") + QString::number(k + 1);
            origen << nombre;
            const char* decl = sqlite3_column_decltype(s.get(), k);
            const bool igual = !c || c->tipo.isEmpty() ||
                               (decl && leerTipo(QString::fromUtf8(decl)).texto() == c->tipo);
            valores << (igual ? nombre : envolver(c, nombre));
            convierte = convierte || !igual;
        }
    } catch (const FalloSqlite&) {
        return std::nullopt;
    }
    if (!convierte) {
        // Values of the columns' types go in as they are; an implicit list that
        // left identity or timestamp columns out must still be written.
        if (!explicitas) {
            return std::nullopt;
        }
        return QStringLiteral("INSERT INTO ") + citar(tabla) + QStringLiteral(" (") +
               nombres.join(QStringLiteral(", ")) + QStringLiteral(") ") + consulta;
    }
    return QStringLiteral("WITH qx_origen(") + origen.join(QStringLiteral(", ")) +
           QStringLiteral(") AS (") + consulta + QStringLiteral(") INSERT INTO ") + citar(tabla) +
           QStringLiteral(" (") + nombres.join(QStringLiteral(", ")) + QStringLiteral(") SELECT ") +
           valores.join(QStringLiteral(", ")) + QStringLiteral(" FROM qx_origen");
}

std::optional<QString> insercion(CacheColumnas& cache, sqlite3* db, const Lote& l, const Nodo& n) {
    const auto& t = l.tokens;
    int i = n.desde + 1;
    if (i < n.hasta && t[i].es("INTO")) {
        ++i;
    }
    const QString tabla = leerNombreObjeto(t, i, n.hasta);
    if (tabla.isEmpty()) {
        return std::nullopt;
    }
    const std::vector<ColumnaTipada>& cols = cache.de(db, tabla);
    if (cols.empty()) {
        return std::nullopt;
    }
    std::vector<const ColumnaTipada*> destino;
    QStringList nombres;
    const bool listaDada = i < n.hasta && t[i].simbolo('(');
    if (listaDada) {
        const int c = cierreParentesis(t, i, n.hasta);
        for (int k = i + 1; k < c; ++k) {
            if (t[k].simbolo(',')) {
                continue;
            }
            destino.push_back(buscar(cols, t[k].texto));
            if (destino.back() && destino.back()->version) {
                versionExplicita();
            }
            nombres << citar(t[k].texto);
        }
        i = c + 1;
    } else {
        // SQL Server's implicit list leaves the identity and timestamp columns out.
        for (const ColumnaTipada& c : cols) {
            if (!c.identidad && !c.version) {
                destino.push_back(&c);
                nombres << citar(c.nombre);
            }
        }
    }
    if (i < n.hasta &&
        (t[i].es("SELECT") || (t[i].simbolo('(') && i + 1 < n.hasta && t[i + 1].es("SELECT")))) {
        return insercionSelect(db, tabla, nombres, destino, traducir(t, i, n.hasta).sql,
                               !listaDada && destino.size() != cols.size());
    }
    if (!(i < n.hasta && t[i].es("VALUES"))) {
        return std::nullopt;
    }
    QStringList filas;
    int k = i + 1;
    while (k < n.hasta) {
        if (!t[k].simbolo('(')) {
            lanzarSintaxis(t[k].texto);
        }
        const int c = cierreParentesis(t, k, n.hasta);
        QStringList valores;
        int desde = k + 1;
        std::size_t col = 0;
        while (desde <= c) {
            const int fin = buscarEnNivel(t, desde, c, [&](int x) { return t[x].simbolo(','); });
            if (fin == desde) {
                lanzarSintaxis(t[fin].texto);
            }
            // A literal alone (the common case) needs no translator.
            const bool solo = fin == desde + 1 && t[desde].clase == Clase::Variable &&
                              t[desde].texto.startsWith(QLatin1Char('?'));
            const QString v = solo ? t[desde].texto : traducir(t, desde, fin).sql;
            const ColumnaTipada* c = col < destino.size() ? destino[col] : nullptr;
            // A literal already of the column's type is stored as bound.
            const bool directo = c && fin == desde + 1 && t[desde].clase == Clase::Variable &&
                                 t[desde].texto.startsWith(QLatin1Char('?')) &&
                                 literalDelTipo(firma(l, t[desde]), c->tipo);
            valores << (directo ? v : envolver(c, v));
            ++col;
            desde = fin + 1;
        }
        if (col != destino.size() && !listaDada) {
            lanzarNativo(213, QStringLiteral("Column name or number of supplied values does not "
                                             "match table definition."));
        }
        if (col != destino.size()) {
            lanzarNativo(col > destino.size() ? 110 : 109,
                         col > destino.size()
                             ? QStringLiteral("There are fewer columns in the INSERT statement "
                                              "than values specified in the VALUES clause. The "
                                              "number of values in the VALUES clause must match "
                                              "the number of columns specified in the INSERT "
                                              "statement.")
                             : QStringLiteral("There are more columns in the INSERT statement "
                                              "than values specified in the VALUES clause. The "
                                              "number of values in the VALUES clause must match "
                                              "the number of columns specified in the INSERT "
                                              "statement."));
        }
        filas << QLatin1Char('(') + valores.join(QStringLiteral(", ")) + QLatin1Char(')');
        k = c + 1;
        if (k < n.hasta && t[k].simbolo(',')) {
            ++k;
        } else if (k < n.hasta) {
            lanzarSintaxis(t[k].texto);
        }
    }
    return QStringLiteral("INSERT INTO ") + citar(tabla) + QStringLiteral(" (") +
           nombres.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ") +
           filas.join(QStringLiteral(", "));
}

std::optional<QString> actualizacion(CacheColumnas& cache, sqlite3* db, const Lote& l,
                                     const Nodo& n) {
    const auto& t = l.tokens;
    int i = n.desde + 1;
    const QString tabla = leerNombreObjeto(t, i, n.hasta);
    if (tabla.isEmpty() || !(i < n.hasta && t[i].es("SET"))) {
        return std::nullopt;  // an alias or a hint: the plain translation
    }
    const std::vector<ColumnaTipada>& cols = cache.de(db, tabla);
    if (cols.empty()) {
        return std::nullopt;
    }
    const int set = i;
    const int finSet = buscarEnNivel(t, set + 1, n.hasta, [&](int x) {
        return t[x].es("FROM") || t[x].es("WHERE") || t[x].es("OPTION");
    });
    QStringList asignaciones;
    int desde = set + 1;
    while (desde < finSet) {
        const int fin = buscarEnNivel(t, desde, finSet, [&](int x) { return t[x].simbolo(','); });
        int igual = desde;
        int c = desde;
        QString columna = leerNombreObjeto(t, c, fin);
        igual = c;
        if (columna.isEmpty() || igual >= fin || !t[igual].simbolo('=') || igual + 1 >= fin) {
            return std::nullopt;  // "@v = col = x" and other forms: the plain translation
        }
        if (const ColumnaTipada* c = buscar(cols, columna); c && c->version) {
            lanzarNativo(272, QStringLiteral("Cannot update a timestamp column."));
        }
        asignaciones << citar(columna) + QStringLiteral(" = ") +
                            envolver(buscar(cols, columna), traducir(t, igual + 1, fin).sql);
        desde = fin + 1;
    }
    QString sql = traducir(t, n.desde, set + 1).sql + QLatin1Char(' ') +
                  asignaciones.join(QStringLiteral(", "));
    if (finSet < n.hasta) {
        sql += QLatin1Char(' ') + traducir(t, finSet, n.hasta).sql;
    }
    return sql;
}

}  // namespace

std::vector<ColumnaTipada> columnasTipadas(sqlite3* db, const QString& tabla) {
    std::vector<ColumnaTipada> out;
    const bool temporal = tabla.startsWith(QLatin1Char('#'));
    // A table (not a view) of the database: SQLite answers from the schema it
    // holds, without compiling a statement.
    const QByteArray nombre = tabla.toUtf8();
    if (!temporal &&
        sqlite3_table_column_metadata(db, "main", nombre.constData(), nullptr, nullptr, nullptr,
                                      nullptr, nullptr, nullptr) != SQLITE_OK) {
        return out;
    }
    try {
        // The pragma compiles into a short fixed program, far cheaper to prepare
        // after each schema change than a query over its table-valued form.
        Sentencia s(db, (temporal ? QStringLiteral("PRAGMA ") + esquemaTemporal(tabla) +
                                        QStringLiteral(".table_info(")
                                  : QStringLiteral("PRAGMA main.table_info(")) +
                            literal(tabla) + QLatin1Char(')'));
        while (s.step()) {
            ColumnaTipada c;
            c.nombre = s.texto(1);
            const QString tipo = s.texto(2);
            c.identidad = s.entero(5) != 0 && tipo == QLatin1String("INTEGER");
            c.version = leerTipo(tipo).base == QLatin1String("timestamp");
            if (!c.identidad) {
                c.declarado = leerTipo(tipo).texto();
                c.tipo = necesitaConversion(leerTipo(tipo)) ? c.declarado : QString();
            }
            out.push_back(c);
        }
    } catch (const FalloSqlite&) {
        return {};  // no readable table: the values go as they are
    }
    return out;
}

QString marcaTipada(const std::vector<ColumnaTipada>& tabla, const QString& columna) {
    return envolver(buscar(tabla, columna), QStringLiteral("?"));
}

std::optional<QString> escrituraTipada(CacheColumnas& cache, sqlite3* db, const Lote& lote,
                                       const Nodo& n) {
    const Token& verbo = lote.tokens[n.desde];
    if (verbo.es("INSERT")) {
        return insercion(cache, db, lote, n);
    }
    if (verbo.es("UPDATE")) {
        if (auto desde = actualizacionDesde(cache, db, lote, n)) {
            return desde;
        }
        return actualizacion(cache, db, lote, n);
    }
    if (verbo.es("DELETE")) {
        return borradoDesde(lote, n);
    }
    return std::nullopt;
}

void CacheColumnas::comprobar(sqlite3* db, quint64 generacion) {
    if (!versionEsquema_ || sqlite3_db_handle(versionEsquema_->get()) != db) {
        versionEsquema_ =
            Sentencia(db, QStringLiteral("PRAGMA schema_version"), Sentencia::Vida::Larga);
    }
    versionEsquema_->step();
    const std::pair<quint64, qint64> version{generacion, versionEsquema_->entero(0)};
    versionEsquema_->reset();
    if (version != version_) {
        tablas_.clear();
        version_ = version;
    }
}

const std::vector<ColumnaTipada>& CacheColumnas::de(sqlite3* db, const QString& tabla) {
    if (tabla.startsWith(QLatin1Char('#'))) {
        temporal_ =
            columnasTipadas(db, tabla);  // temp tables change apart from the schema's version
        return temporal_;
    }
    const QString clave = tabla.toCaseFolded();
    auto it = tablas_.find(clave);
    if (it == tablas_.end()) {
        it = tablas_.emplace(clave, columnasTipadas(db, tabla)).first;
    }
    return it->second;
}

QString CacheColumnas::tipoDeclarado(sqlite3* db, const QStringList& tablas,
                                     const QString& columna) {
    for (const QString& t : tablas) {
        if (const ColumnaTipada* c = buscar(de(db, t), columna)) {
            return c->declarado;
        }
    }
    return QString();
}

}  // namespace ado::embedded
