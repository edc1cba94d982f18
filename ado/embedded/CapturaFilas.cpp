// Capturing the rows of one write statement (see CapturaFilas.h).
#include "ado/embedded/CapturaFilas.h"

#include "ado/embedded/Funciones.h"

namespace ado::embedded {

namespace {

QString tablaCaptura(qint64 id) {
    return QStringLiteral("temp.\"qx$cap$%1\"").arg(id);
}

QString disparadorCaptura(qint64 id, char verbo, int modo) {
    return QStringLiteral("\"qx$cap$%1$%2%3\"").arg(id).arg(QLatin1Char(verbo)).arg(modo);
}

QString prefijadas(const QStringList& columnas, const QString& prefijo) {
    QStringList out;
    for (const QString& c : columnas) {
        out << prefijo + citar(c);
    }
    return out.join(QStringLiteral(", "));
}

bool esTexto(const QString& tipo) {
    const QString t = tipo.toUpper();
    return t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT")) ||
           t.startsWith(QLatin1String("SYSNAME")) || t.startsWith(QLatin1String("XML")) ||
           t.startsWith(QLatin1String("UNIQUEIDENTIFIER"));
}

// One capture trigger: the row's old and/or new values into the capture table.
QString disparadorSql(const Objeto& o, const QStringList& columnas, char verbo, int modo) {
    const bool vista = o.xtype == QLatin1String("V");
    const QString momento = vista ? QStringLiteral("INSTEAD OF")
                            : modo == 1 ? QStringLiteral("BEFORE")
                                        : QStringLiteral("AFTER");
    const QString evento = verbo == 'I'   ? QStringLiteral("INSERT")
                           : verbo == 'U' ? QStringLiteral("UPDATE")
                                          : QStringLiteral("DELETE");
    // A temp trigger's statements may not name a schema: the capture table is
    // the only one of its name.
    const QString destino = tablaCaptura(o.id).mid(5) + QStringLiteral(" (\"qx$lado\", \"qx$fila\", ") +
                            prefijadas(columnas, QString()) + QStringLiteral(") VALUES (");
    // A view's rows have no rowid, nor has a row before it is inserted.
    auto fila = [&](const char* lado) {
        const bool sinFila = vista || (modo == 1 && verbo == 'I');
        return sinFila ? QStringLiteral("NULL") : QString::fromLatin1(lado) + QStringLiteral(".rowid");
    };
    QString cuerpo;
    if (verbo != 'I') {
        cuerpo += QStringLiteral("INSERT OR IGNORE INTO ") + destino + QStringLiteral("'d', ") +
                  fila("OLD") + QStringLiteral(", ") + prefijadas(columnas, QStringLiteral("OLD.")) +
                  QStringLiteral("); ");
    }
    if (verbo != 'D') {
        cuerpo += QStringLiteral("INSERT OR IGNORE INTO ") + destino + QStringLiteral("'i', ") +
                  fila("NEW") + QStringLiteral(", ") + prefijadas(columnas, QStringLiteral("NEW.")) +
                  QStringLiteral("); ");
    }
    if (modo == 1 && !vista) {
        cuerpo += QStringLiteral("SELECT RAISE(IGNORE); ");  // the row is described, not written
    }
    return QStringLiteral("CREATE TEMP TRIGGER ") + disparadorCaptura(o.id, verbo, modo) +
           QLatin1Char(' ') + momento + QLatin1Char(' ') + evento + QStringLiteral(" ON main.") +
           citar(o.nombre) + QStringLiteral(" FOR EACH ROW WHEN qx_captura(%1, '%2', %3) BEGIN ")
                                 .arg(o.id)
                                 .arg(QLatin1Char(verbo))
                                 .arg(modo) +
           cuerpo + QStringLiteral("END");
}

std::vector<std::pair<char, int>> disparadoresDe(const Objeto& o) {
    std::vector<std::pair<char, int>> out;
    const bool vista = o.xtype == QLatin1String("V");
    for (char v : {'I', 'U', 'D'}) {
        out.push_back({v, 1});
        if (!vista) {
            out.push_back({v, 0});
        }
    }
    return out;
}

}  // namespace

QStringList definicionesColumnas(sqlite3* db, const QString& tabla, QStringList* nombres) {
    QStringList defs;
    Sentencia s(db, QStringLiteral("SELECT name, type FROM pragma_table_xinfo(?1, 'main')"));
    s.bind(1, tabla);
    while (s.step()) {
        const QString nombre = s.texto(0);
        const QString tipo = s.texto(1);
        QString def = citar(nombre) + QLatin1Char(' ') + tipo;
        if (esTexto(tipo)) {
            def += QStringLiteral(" COLLATE ") + QString::fromLatin1(kColacion);
        }
        defs << def;
        if (nombres) {
            *nombres << nombre;
        }
    }
    return defs;
}

void CapturaFilas::instalar(sqlite3* db) {
    hechas_.clear();
    sqlite3_create_function_v2(db, "qx_captura", 3, SQLITE_UTF8, this, &funcionCaptura, nullptr,
                               nullptr, nullptr);
}

void CapturaFilas::funcionCaptura(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto* c = static_cast<const CapturaFilas*>(sqlite3_user_data(ctx));
    const auto* verbo = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const qint64 tabla = sqlite3_value_int64(argv[0]);
    const int modo = sqlite3_value_int(argv[2]);
    bool si = c->modo_ >= 0 && tabla == c->tabla_ && verbo && verbo[0] == c->verbo_ &&
              modo == c->modo_;
    for (const Cambio& k : c->cascadas_) {
        si = si || (modo == 0 && verbo && k.first == tabla && k.second == verbo[0]);
    }
    sqlite3_result_int(ctx, si ? 1 : 0);
}

QStringList CapturaFilas::preparar(sqlite3* db, const Objeto& o) {
    QStringList columnas;
    const QStringList defs = definicionesColumnas(db, o.nombre, &columnas);
    const QString firma = o.xtype + QLatin1Char('|') + o.nombre + QLatin1Char('|') +
                          defs.join(QLatin1Char(','));
    const auto disparadores = disparadoresDe(o);
    QStringList nombres{QStringLiteral("qx$cap$%1").arg(o.id), QStringLiteral("qx$i$%1").arg(o.id),
                        QStringLiteral("qx$d$%1").arg(o.id)};
    for (const auto& [verbo, modo] : disparadores) {
        nombres << disparadorCaptura(o.id, verbo, modo).mid(1).chopped(1);
    }
    int presentes = 0;
    {
        Sentencia s(db, QStringLiteral("SELECT count(*) FROM temp.sqlite_schema WHERE name IN "
                                       "(SELECT value FROM json_each(?1))"));
        s.bind(1, QStringLiteral("[\"") + nombres.join(QStringLiteral("\",\"")) +
                      QStringLiteral("\"]"));
        s.step();
        presentes = static_cast<int>(s.entero(0));
    }
    auto it = hechas_.find(o.id);
    if (it != hechas_.end() && it->second.firma == firma && presentes == nombres.size()) {
        ejecutarSql(db, QStringLiteral("DELETE FROM ") + tablaCaptura(o.id));
        return columnas;
    }
    for (char verbo : {'I', 'U', 'D'}) {
        for (int modo : {0, 1}) {
            ejecutarSql(db, QStringLiteral("DROP TRIGGER IF EXISTS temp.") +
                                disparadorCaptura(o.id, verbo, modo));
        }
    }
    ejecutarSql(db, QStringLiteral("DROP TABLE IF EXISTS ") + tablaCaptura(o.id) +
                        QStringLiteral("; DROP TABLE IF EXISTS ") + insertados(o.id) +
                        QStringLiteral("; DROP TABLE IF EXISTS ") + borrados(o.id));
    ejecutarSql(db, QStringLiteral("CREATE TEMP TABLE ") + tablaCaptura(o.id).mid(5) +
                        QStringLiteral(" (\"qx$n\" INTEGER PRIMARY KEY, \"qx$lado\" TEXT, "
                                       "\"qx$fila\" INTEGER, ") +
                        prefijadas(columnas, QString()) +
                        QStringLiteral(", UNIQUE (\"qx$lado\", \"qx$fila\"))"));
    const QString definicion = QStringLiteral(" (") + defs.join(QStringLiteral(", ")) + QLatin1Char(')');
    ejecutarSql(db, QStringLiteral("CREATE TEMP TABLE ") + insertados(o.id).mid(5) + definicion);
    ejecutarSql(db, QStringLiteral("CREATE TEMP TABLE ") + borrados(o.id).mid(5) + definicion);
    for (const auto& [verbo, modo] : disparadores) {
        ejecutarSql(db, disparadorSql(o, columnas, verbo, modo));
    }
    hechas_[o.id] = Hecha{firma};
    return columnas;
}

CapturaFilas::Activa::Activa(CapturaFilas& c, qint64 tabla, char verbo, bool enLugarDe,
                             std::vector<Cambio> cascadas)
    : c_(c), tabla_(c.tabla_), verbo_(c.verbo_), modo_(c.modo_), cascadas_(std::move(cascadas)) {
    c.tabla_ = tabla;
    c.verbo_ = verbo;
    c.modo_ = enLugarDe ? 1 : 0;
    std::swap(c.cascadas_, cascadas_);
}

CapturaFilas::Activa::~Activa() {
    c_.tabla_ = tabla_;
    c_.verbo_ = verbo_;
    c_.modo_ = modo_;
    std::swap(c_.cascadas_, cascadas_);
}

long CapturaFilas::volcar(sqlite3* db, const Objeto& o, char verbo, bool enLugarDe) {
    const QStringList columnas = [&] {
        QStringList n;
        definicionesColumnas(db, o.nombre, &n);
        return n;
    }();
    const QString lista = prefijadas(columnas, QString());
    const QString captura = tablaCaptura(o.id);
    ejecutarSql(db, QStringLiteral("DELETE FROM ") + insertados(o.id) +
                        QStringLiteral("; DELETE FROM ") + borrados(o.id));
    const QString llenarBorrados = QStringLiteral("INSERT INTO ") + borrados(o.id) +
                                   QStringLiteral(" SELECT ") + lista + QStringLiteral(" FROM ") +
                                   captura +
                                   QStringLiteral(" WHERE \"qx$lado\" = 'd' ORDER BY \"qx$n\"");
    // After the change a table's rows are read back: what its own row
    // triggers wrote (a rowversion) is part of them.
    const bool releer = !enLugarDe && o.xtype == QLatin1String("U");
    const QString llenarInsertados =
        QStringLiteral("INSERT INTO ") + insertados(o.id) + QStringLiteral(" SELECT ") +
        (releer ? prefijadas(columnas, QStringLiteral("t.")) + QStringLiteral(" FROM ") + captura +
                      QStringLiteral(" c JOIN main.") + citar(o.nombre) +
                      QStringLiteral(" t ON t.rowid = c.\"qx$fila\" WHERE c.\"qx$lado\" = 'i' "
                                     "ORDER BY c.\"qx$n\"")
                : lista + QStringLiteral(" FROM ") + captura +
                      QStringLiteral(" WHERE \"qx$lado\" = 'i' ORDER BY \"qx$n\""));
    // The set of the statement's own verb goes last: @@ROWCOUNT, read at the
    // start of a trigger, is its count.
    if (verbo == 'D') {
        ejecutarSql(db, llenarInsertados);
        ejecutarSql(db, llenarBorrados);
    } else {
        ejecutarSql(db, llenarBorrados);
        ejecutarSql(db, llenarInsertados);
    }
    return sqlite3_changes(db);
}

QString CapturaFilas::insertados(qint64 tabla) {
    return QStringLiteral("temp.\"qx$i$%1\"").arg(tabla);
}

QString CapturaFilas::borrados(qint64 tabla) {
    return QStringLiteral("temp.\"qx$d$%1\"").arg(tabla);
}

}  // namespace ado::embedded
