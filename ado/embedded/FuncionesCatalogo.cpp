// The functions that read the catalogue (OBJECT_ID, COL_LENGTH, OBJECTPROPERTY...)
// and describe the server (SERVERPROPERTY, DB_ID, @@SPID...), as SQL Server
// answers them: NULL for an object, column or property it does not know.
#include "ado/embedded/FuncionesSql.h"
#include "ado/embedded/Identidad.h"
#include "ado/embedded/Sqlite.h"
#include "ado/embedded/TemporalesGlobales.h"
#include "ado/embedded/Tipos.h"
#include "ado/embedded/TiposSistema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <atomic>
#include <optional>

namespace ado::embedded {

using namespace sql;

namespace {

constexpr const char* kVersionProducto = "15.0.2000.5";

// Runs a catalogue look-up inside a function callback: no exception may cross
// into SQLite, so a failure becomes the function's error.
template <class F>
void consultar(sqlite3_context* ctx, F&& f) {
    try {
        f(sqlite3_context_db_handle(ctx));
    } catch (const FalloSqlite& e) {
        const QString m = e.mensaje;
        sqlite3_result_error16(ctx, m.utf16(), static_cast<int>(m.size() * 2));
        sqlite3_result_error_code(ctx, e.codigo);
    } catch (...) {
        sqlite3_result_error_nomem(ctx);
    }
}

// The parts of a name as SQL Server reads it: "[dbo].[A.B]" is dbo and A.B.
QStringList partes(const QString& nombre) {
    QStringList out;
    QString actual;
    const QString s = nombre.trimmed();
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('[') || c == QLatin1Char('"')) {
            const QChar cierre = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"');
            for (++i; i < s.size(); ++i) {
                if (s[i] == cierre) {
                    if (i + 1 < s.size() && s[i + 1] == cierre) {
                        actual += cierre;
                        ++i;
                        continue;
                    }
                    break;
                }
                actual += s[i];
            }
        } else if (c == QLatin1Char('.')) {
            out << actual;
            actual.clear();
        } else {
            actual += c;
        }
    }
    out << actual;
    return out;
}

// The object a name in a database stands for: only dbo's (or no schema) are
// the engine's; another database than the current one is not looked into.
std::optional<QString> nombreLocal(sqlite3_context* ctx, const QString& nombre) {
    const QStringList p = partes(nombre);
    if (p.size() > 3 || p.last().isEmpty()) {
        return std::nullopt;
    }
    if (p.size() >= 2 && !p[p.size() - 2].isEmpty() &&
        p[p.size() - 2].compare(QLatin1String("dbo"), Qt::CaseInsensitive) != 0) {
        return std::nullopt;
    }
    if (p.size() == 3 && !p[0].isEmpty() && !p.last().startsWith(QLatin1Char('#')) &&
        p[0].compare(sesionDe(ctx)->base, Qt::CaseInsensitive) != 0) {
        return std::nullopt;
    }
    return p.last();
}

QX_FN(fnObjectId) {
    if (nulo(argv[0]) || (argc > 1 && nulo(argv[1]))) {
        return sqlite3_result_null(ctx);
    }
    const auto n = nombreLocal(ctx, arg(argv[0]));
    if (!n) {
        return sqlite3_result_null(ctx);
    }
    const QString tipo = argc > 1 ? arg(argv[1]).trimmed().toUpper() : QString();
    consultar(ctx, [&](sqlite3* db) {
        if (n->startsWith(QLatin1Char('#'))) {
            // A temporary table: SQL Server's ids for them are negative; global
            // ones are numbered apart from the session's own.
            Sentencia s(db, QStringLiteral("SELECT rowid FROM ") + esquemaTemporal(*n) +
                                QStringLiteral(".sqlite_schema WHERE type = 'table' AND name = ?1 "
                                               "COLLATE NOCASE"));
            s.bind(1, *n);
            if (s.step() && (tipo.isEmpty() || tipo == QLatin1String("U"))) {
                return sqlite3_result_int64(
                    ctx, (esTemporalGlobal(*n) ? -1000000000 : -1000) - s.entero(0));
            }
            return sqlite3_result_null(ctx);
        }
        Sentencia s(db, QStringLiteral("SELECT id FROM qx_objetos WHERE name = ?1 AND "
                                       "(?2 IS NULL OR xtype = ?2) ORDER BY id LIMIT 1"));
        s.bind(1, *n);
        s.bind(2, tipo.isEmpty() ? QVariant() : QVariant(tipo));
        if (s.step()) {
            sqlite3_result_int64(ctx, s.entero(0));
        } else {
            sqlite3_result_null(ctx);
        }
    });
}

QX_FN(fnObjectName) {
    if (nulo(argv[0])) {
        return sqlite3_result_null(ctx);
    }
    const qint64 id = sqlite3_value_int64(argv[0]);
    const bool esquema = sqlite3_user_data(ctx) != nullptr;
    consultar(ctx, [&](sqlite3* db) {
        Sentencia s(db, QStringLiteral("SELECT name FROM qx_objetos WHERE id = ?1"));
        s.bind(1, id);
        if (!s.step()) {
            return sqlite3_result_null(ctx);
        }
        resultado(ctx, esquema ? QStringLiteral("dbo") : s.texto(0));
    });
}

const char* const kEsquemas[] = {"dbo", "guest", "INFORMATION_SCHEMA", "sys"};

QX_FN(fnSchemaId) {
    if (argc == 0) {
        return sqlite3_result_int(ctx, 1);
    }
    const QString n = arg(argv[0]);
    for (int i = 0; i < 4; ++i) {
        if (!nulo(argv[0]) && n.compare(QLatin1String(kEsquemas[i]), Qt::CaseInsensitive) == 0) {
            return sqlite3_result_int(ctx, i + 1);
        }
    }
    sqlite3_result_null(ctx);
}

QX_FN(fnSchemaName) {
    const int id = argc == 0 ? 1 : sqlite3_value_int(argv[0]);
    if ((argc > 0 && nulo(argv[0])) || id < 1 || id > 4) {
        return sqlite3_result_null(ctx);
    }
    resultado(ctx, QString::fromLatin1(kEsquemas[id - 1]));
}

// A column of a table or view: its position, declared type, nullability and
// identity; nothing when either is unknown.
struct ColumnaCatalogo {
    int id = 0;
    QString nombre;
    QString tipo;
    bool nulos = true;
    bool identidad = false;
    bool calculada = false;
};

std::optional<ColumnaCatalogo> columnaDe(sqlite3* db, qint64 objeto, const QVariant& columna,
                                         const QVariant& posicion = QVariant()) {
    Sentencia s(db, QStringLiteral(
                        "SELECT p.cid + 1, p.name, coalesce(c.tipo, p.type), p.\"notnull\", "
                        "coalesce(c.identidad, 0), p.hidden >= 2 FROM qx_objetos o "
                        "JOIN pragma_table_xinfo(o.name) p "
                        "LEFT JOIN qx_columnas c ON c.tabla = o.name AND c.columna = p.name "
                        "WHERE o.id = ?1 AND o.xtype IN ('U','V') AND (p.name = ?2 COLLATE QXCI OR "
                        "p.cid + 1 = ?3)"));
    s.bind(1, objeto);
    s.bind(2, columna);
    s.bind(3, posicion);
    if (!s.step()) {
        return std::nullopt;
    }
    ColumnaCatalogo c{static_cast<int>(s.entero(0)),
                      s.texto(1),
                      s.texto(2),
                      s.entero(3) == 0,
                      s.entero(4) != 0,
                      s.entero(5) != 0};
    c.nulos = c.nulos && !c.identidad;
    return c;
}

std::optional<qint64> idTabla(sqlite3_context* ctx, sqlite3* db, const QString& nombre) {
    const auto n = nombreLocal(ctx, nombre);
    if (!n) {
        return std::nullopt;
    }
    Sentencia s(db,
                QStringLiteral("SELECT id FROM qx_objetos WHERE name = ?1 AND xtype IN ('U','V')"));
    s.bind(1, *n);
    if (!s.step()) {
        return std::nullopt;
    }
    return s.entero(0);
}

QX_FN(fnColLength) {
    if (nulo(argv[0]) || nulo(argv[1])) {
        return sqlite3_result_null(ctx);
    }
    consultar(ctx, [&](sqlite3* db) {
        const auto t = idTabla(ctx, db, arg(argv[0]));
        const auto c = t ? columnaDe(db, *t, arg(argv[1])) : std::nullopt;
        if (!c) {
            return sqlite3_result_null(ctx);
        }
        sqlite3_result_int(ctx, tipoColumna(c->tipo).largo);
    });
}

QX_FN(fnColName) {
    if (nulo(argv[0]) || nulo(argv[1])) {
        return sqlite3_result_null(ctx);
    }
    consultar(ctx, [&](sqlite3* db) {
        const auto c =
            columnaDe(db, sqlite3_value_int64(argv[0]), QVariant(), sqlite3_value_int64(argv[1]));
        if (!c) {
            return sqlite3_result_null(ctx);
        }
        resultado(ctx, c->nombre);
    });
}

QX_FN(fnColumnProperty) {
    if (nulo(argv[0]) || nulo(argv[1]) || nulo(argv[2])) {
        return sqlite3_result_null(ctx);
    }
    const QString p = arg(argv[2]).trimmed().toLower();
    consultar(ctx, [&](sqlite3* db) {
        const auto c = columnaDe(db, sqlite3_value_int64(argv[0]), arg(argv[1]));
        if (!c) {
            return sqlite3_result_null(ctx);
        }
        const TipoColumna t = tipoColumna(c->tipo);
        if (p == QLatin1String("allowsnull"))
            return sqlite3_result_int(ctx, c->nulos ? 1 : 0);
        if (p == QLatin1String("isidentity"))
            return sqlite3_result_int(ctx, c->identidad ? 1 : 0);
        if (p == QLatin1String("columnid"))
            return sqlite3_result_int(ctx, c->id);
        if (p == QLatin1String("iscomputed"))
            return sqlite3_result_int(ctx, c->calculada ? 1 : 0);
        if (p == QLatin1String("precision")) {
            // Characters for text types, as SQL Server's COLUMNPROPERTY gives them.
            const bool unicode = t.id == 231 || t.id == 239;
            const int largo = t.largo < 0 ? -1 : (unicode ? t.largo / 2 : t.largo);
            return sqlite3_result_int(ctx, t.precision > 0 || !t.texto ? t.precision : largo);
        }
        if (p == QLatin1String("scale"))
            return t.precision > 0 ? sqlite3_result_int(ctx, t.escala) : sqlite3_result_null(ctx);
        if (p == QLatin1String("charmaxlen")) {
            if (!t.texto && t.id != 165 && t.id != 173)
                return sqlite3_result_null(ctx);
            const bool unicode = t.id == 231 || t.id == 239;
            return sqlite3_result_int(ctx, t.largo < 0 ? -1 : (unicode ? t.largo / 2 : t.largo));
        }
        if (esUnoDe(p, {"isrowguidcol", "isfulltextindexed", "isidnotforrepl", "issparse",
                        "iscolumnset", "isxmlindexable", "isdeterministic", "isprecise",
                        "systemdataaccess", "userdataaccess"}))
            return sqlite3_result_int(ctx, 0);
        sqlite3_result_null(ctx);
    });
}

// OBJECTPROPERTY's properties that ask for an object's type.
struct PropiedadTipo {
    const char* propiedad;
    const char* tipos;  // xtypes, separated by commas
};
constexpr PropiedadTipo kPropiedadesTipo[] = {
    {"isusertable", "U"},
    {"istable", "U"},
    {"isview", "V"},
    {"istrigger", "TR"},
    {"isprocedure", "P"},
    {"isprimarykey", "PK"},
    {"isuniquecnst", "UQ"},
    {"isdefaultcnst", "D"},
    {"isdefault", ""},
    {"ischeckcnst", "C"},
    {"isforeignkey", "F"},
    {"isconstraint", "PK,UQ,D,C,F"},
    {"isscalarfunction", "FN"},
    {"isinlinefunction", "IF"},
    {"istablefunction", "TF"},
    {"isrule", ""},
    {"issystemtable", ""},
    {"ismsshipped", ""},
    {"isexecuted", "P,FN,TR,V"},
    {"isextendedproc", ""},
    {"isreplproc", ""},
};

// TableHasX: whether the table owns an object of that type.
struct PropiedadTabla {
    const char* propiedad;
    const char* sql;  // ?1: the table's id
};
constexpr PropiedadTabla kPropiedadesTabla[] = {
    {"tablehasprimarykey", "SELECT 1 FROM qx_objetos WHERE parent_obj = ?1 AND xtype = 'PK'"},
    {"tablehasuniquecnst", "SELECT 1 FROM qx_objetos WHERE parent_obj = ?1 AND xtype = 'UQ'"},
    {"tablehasdefaultcnst", "SELECT 1 FROM qx_objetos WHERE parent_obj = ?1 AND xtype = 'D'"},
    {"tablehascheckcnst", "SELECT 1 FROM qx_objetos WHERE parent_obj = ?1 AND xtype = 'C'"},
    {"tablehasforeignkey", "SELECT 1 FROM qx_objetos WHERE parent_obj = ?1 AND xtype = 'F'"},
    {"tablehastrigger", "SELECT 1 FROM qx_objetos WHERE parent_obj = ?1 AND xtype = 'TR'"},
    {"tablehasinserttrigger", "SELECT 1 FROM qx_objetos WHERE parent_obj = ?1 AND xtype = 'TR'"},
    {"tablehasidentity",
     "SELECT 1 FROM qx_objetos o JOIN qx_columnas c ON c.tabla = o.name "
     "WHERE o.id = ?1 AND c.identidad <> 0"},
    {"tablehasindex", "SELECT 1 FROM \"sys.indexes\" WHERE object_id = ?1 AND index_id > 0"},
    {"isindexed", "SELECT 1 FROM \"sys.indexes\" WHERE object_id = ?1 AND index_id > 0"},
    {"tablehasclustindex", "SELECT 1 WHERE 0"},
    {"tablehasnonclustindex",
     "SELECT 1 FROM \"sys.indexes\" WHERE object_id = ?1 AND index_id > 0"},
    {"tablehastextimage",
     "SELECT 1 FROM \"sys.columns\" WHERE object_id = ?1 AND system_type_id IN (34, 35, 99)"},
    {"tablehasvardecimalstorageformat", "SELECT 1 WHERE 0"},
    {"tablehastimestamp",
     "SELECT 1 FROM \"sys.columns\" WHERE object_id = ?1 AND system_type_id = 189"},
};

QX_FN(fnObjectProperty) {
    if (nulo(argv[0]) || nulo(argv[1])) {
        return sqlite3_result_null(ctx);
    }
    const QString p = arg(argv[1]).trimmed().toLower();
    const qint64 id = sqlite3_value_int64(argv[0]);
    consultar(ctx, [&](sqlite3* db) {
        Sentencia s(db, QStringLiteral("SELECT upper(xtype), parent_obj FROM qx_objetos "
                                       "WHERE id = ?1"));
        s.bind(1, id);
        if (!s.step()) {
            return sqlite3_result_null(ctx);
        }
        const QString xtype = s.texto(0);
        if (p == QLatin1String("ownerid") || p == QLatin1String("schemaid"))
            return sqlite3_result_int(ctx, 1);
        if (p == QLatin1String("isanstrigger") || p == QLatin1String("execisinserttrigger") ||
            p == QLatin1String("execisupdatetrigger")) {
            return sqlite3_result_int(ctx, xtype == QLatin1String("TR") ? 1 : 0);
        }
        for (const PropiedadTipo& t : kPropiedadesTipo) {
            if (p == QLatin1String(t.propiedad)) {
                const QStringList tipos = QString::fromLatin1(t.tipos).split(QLatin1Char(','));
                return sqlite3_result_int(ctx, tipos.contains(xtype) ? 1 : 0);
            }
        }
        for (const PropiedadTabla& t : kPropiedadesTabla) {
            if (p == QLatin1String(t.propiedad)) {
                if (xtype != QLatin1String("U")) {
                    return sqlite3_result_null(ctx);
                }
                Sentencia q(db, QString::fromLatin1(t.sql));
                if (sqlite3_bind_parameter_count(q.get()) > 0) {
                    q.bind(1, id);
                }
                return sqlite3_result_int(ctx, q.step() ? 1 : 0);
            }
        }
        sqlite3_result_null(ctx);
    });
}

QX_FN(fnIndexProperty) {
    if (nulo(argv[0]) || nulo(argv[1]) || nulo(argv[2])) {
        return sqlite3_result_null(ctx);
    }
    const QString p = arg(argv[2]).trimmed().toLower();
    consultar(ctx, [&](sqlite3* db) {
        Sentencia s(db, QStringLiteral("SELECT index_id, is_unique FROM \"sys.indexes\" "
                                       "WHERE object_id = ?1 AND name = ?2"));
        s.bind(1, sqlite3_value_int64(argv[0]));
        s.bind(2, arg(argv[1]));
        if (!s.step()) {
            return sqlite3_result_null(ctx);
        }
        if (p == QLatin1String("indexid"))
            return sqlite3_result_int64(ctx, s.entero(0));
        if (p == QLatin1String("isunique"))
            return sqlite3_result_int64(ctx, s.entero(1));
        if (esUnoDe(p, {"isclustered", "isdisabled", "ishypothetical", "isstatistics",
                        "isautostatistics", "isfulltextkey", "ispadindex", "isrowlockdisallowed",
                        "ispagelockdisallowed", "indexfillfactor"}))
            return sqlite3_result_int(ctx, 0);
        if (p == QLatin1String("indexdepth"))
            return sqlite3_result_int(ctx, 1);
        sqlite3_result_null(ctx);
    });
}

QX_FN(fnTypeId) {
    const TipoSistema* t = nulo(argv[0]) ? nullptr : tipoSistema(partes(arg(argv[0])).last());
    if (!t) {
        return sqlite3_result_null(ctx);
    }
    sqlite3_result_int(ctx, t->usuario);
}

QX_FN(fnTypeName) {
    const TipoSistema* t = nulo(argv[0]) ? nullptr : tipoSistemaPorId(sqlite3_value_int(argv[0]));
    if (!t) {
        return sqlite3_result_null(ctx);
    }
    resultado(ctx, QString::fromLatin1(t->nombre));
}

QX_FN(fnColTipo) {
    const TipoColumna t = tipoColumna(arg(argv[0]));
    const int valores[] = {t.id, t.usuario, t.largo, t.precision, t.escala, t.texto ? 1 : 0};
    const int k = sqlite3_value_int(argv[1]);
    sqlite3_result_int(ctx, k >= 0 && k < 6 ? valores[k] : 0);
}

// The databases of the server: master is 1, the others follow by name from 5
// (2 to 4 are SQL Server's tempdb, model and msdb, which have no files here).
struct Base {
    QString nombre;
    int id;
    QString creada;
};

std::vector<Base> basesDelServidor(sqlite3* db) {
    const char* archivo = sqlite3_db_filename(db, "main");
    std::vector<Base> out;
    if (!archivo || !*archivo) {
        return out;
    }
    const QDir carpeta = QFileInfo(QFile::decodeName(archivo)).absoluteDir();
    const QFileInfoList archivos = carpeta.entryInfoList({QStringLiteral("*.sqlite")}, QDir::Files,
                                                         QDir::Name | QDir::IgnoreCase);
    int siguiente = 5;
    for (const QFileInfo& f : archivos) {
        const QString nombre = f.completeBaseName();
        const bool master = nombre.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0;
        out.push_back({nombre, master ? 1 : siguiente++,
                       f.birthTime().isValid()
                           ? f.birthTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                           : f.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))});
    }
    return out;
}

QX_FN(fnBases) {
    consultar(ctx, [&](sqlite3* db) {
        QJsonArray a;
        for (const Base& b : basesDelServidor(db)) {
            a.append(QJsonObject{{QStringLiteral("name"), b.nombre},
                                 {QStringLiteral("id"), b.id},
                                 {QStringLiteral("crdate"), b.creada}});
        }
        resultado(ctx, QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact)));
    });
}

QX_FN(fnDbId) {
    const QString nombre = argc == 0 ? sesionDe(ctx)->base : arg(argv[0]);
    if (argc > 0 && nulo(argv[0])) {
        return sqlite3_result_null(ctx);
    }
    consultar(ctx, [&](sqlite3* db) {
        for (const Base& b : basesDelServidor(db)) {
            if (b.nombre.compare(nombre.trimmed(), Qt::CaseInsensitive) == 0) {
                return sqlite3_result_int(ctx, b.id);
            }
        }
        sqlite3_result_null(ctx);
    });
}

QX_FN(fnDbName) {
    if (nulo(argv[0])) {
        return sqlite3_result_null(ctx);
    }
    const int id = sqlite3_value_int(argv[0]);
    consultar(ctx, [&](sqlite3* db) {
        for (const Base& b : basesDelServidor(db)) {
            if (b.id == id) {
                return resultado(ctx, b.nombre);
            }
        }
        sqlite3_result_null(ctx);
    });
}

QX_FN(fnServerProperty) {
    const QString p = nulo(argv[0]) ? QString() : arg(argv[0]).trimmed().toLower();
    Sesion* s = sesionDe(ctx);
    if (p == QLatin1String("productversion"))
        return resultado(ctx, QString::fromLatin1(kVersionProducto));
    if (p == QLatin1String("productmajorversion"))
        return resultado(ctx, QStringLiteral("15"));
    if (p == QLatin1String("productlevel"))
        return resultado(ctx, QStringLiteral("RTM"));
    if (p == QLatin1String("edition"))
        return resultado(ctx, QStringLiteral("Express Edition (64-bit)"));
    if (p == QLatin1String("engineedition"))
        return sqlite3_result_int(ctx, 4);
    if (p == QLatin1String("collation"))
        return resultado(ctx, QString::fromLatin1(kColacionServidor));
    if (p == QLatin1String("servername") || p == QLatin1String("machinename"))
        return resultado(
            ctx, p == QLatin1String("servername") ? s->servidor : QSysInfo::machineHostName());
    if (p == QLatin1String("instancename"))
        return sqlite3_result_null(ctx);
    if (esUnoDe(p, {"isclustered", "isfulltextinstalled", "isintegratedsecurityonly",
                    "issingleuser", "ishadrenabled"}))
        return sqlite3_result_int(ctx, 0);
    sqlite3_result_null(ctx);
}

QX_FN(fnDatabasePropertyEx) {
    if (nulo(argv[0]) || nulo(argv[1])) {
        return sqlite3_result_null(ctx);
    }
    const QString base = arg(argv[0]).trimmed();
    const QString p = arg(argv[1]).trimmed().toLower();
    consultar(ctx, [&](sqlite3* db) {
        bool existe = false;
        for (const Base& b : basesDelServidor(db)) {
            existe = existe || b.nombre.compare(base, Qt::CaseInsensitive) == 0;
        }
        if (!existe) {
            return sqlite3_result_null(ctx);
        }
        if (p == QLatin1String("collation"))
            return resultado(ctx, QString::fromLatin1(kColacionServidor));
        if (p == QLatin1String("status"))
            return resultado(ctx, QStringLiteral("ONLINE"));
        if (p == QLatin1String("recovery"))
            return resultado(ctx, QStringLiteral("SIMPLE"));
        if (p == QLatin1String("updateability"))
            return resultado(ctx, QStringLiteral("READ_WRITE"));
        if (p == QLatin1String("useraccess"))
            return resultado(ctx, QStringLiteral("MULTI_USER"));
        if (p == QLatin1String("version"))
            return sqlite3_result_int(ctx, 904);
        if (esUnoDe(p, {"isautoclose", "isautoshrink", "isinstandby", "isfulltextenabled"}))
            return sqlite3_result_int(ctx, 0);
        if (esUnoDe(p, {"isautocreatestatistics", "isautoupdatestatistics"}))
            return sqlite3_result_int(ctx, 1);
        sqlite3_result_null(ctx);
    });
}

QX_FN(fnHostName) {
    resultado(ctx, QSysInfo::machineHostName());
}

QX_FN(fnAppName) {
    const QString app = QCoreApplication::applicationName();
    resultado(ctx, app.isEmpty() ? QStringLiteral("quillon") : app);
}

QX_FN(fnSpid) {
    sqlite3_result_int(ctx, sesionDe(ctx)->spid);
}

// IDENT_CURRENT('T'): the identity value last given in that table (its seed, 1,
// while empty); NULL for a table without an identity column.
QX_FN(fnIdentCurrent) {
    if (nulo(argv[0])) {
        return sqlite3_result_null(ctx);
    }
    consultar(ctx, [&](sqlite3* db) {
        const auto n = nombreLocal(ctx, arg(argv[0]));
        if (!n) {
            return sqlite3_result_null(ctx);
        }
        Sentencia s(db, QStringLiteral("SELECT o.name, o.id FROM qx_objetos o JOIN qx_columnas c "
                                       "ON c.tabla = o.name WHERE o.name = ?1 AND o.xtype = 'U' "
                                       "AND c.identidad <> 0"));
        s.bind(1, *n);
        if (!s.step()) {
            return sqlite3_result_null(ctx);
        }
        sqlite3_result_int64(ctx, identidadActual(db, s.texto(0), s.entero(1)));
    });
}

// IDENT_SEED (`semilla`) and IDENT_INCR: numbers grow by one here (other
// increments are refused); the seed is the table's.
void semillaOIncremento(sqlite3_context* ctx, sqlite3_value** argv, bool semilla) {
    if (nulo(argv[0])) {
        return sqlite3_result_null(ctx);
    }
    consultar(ctx, [&](sqlite3* db) {
        const auto t = idTabla(ctx, db, arg(argv[0]));
        Sentencia s(db, QStringLiteral("SELECT 1 FROM qx_objetos o JOIN qx_columnas c ON "
                                       "c.tabla = o.name WHERE o.id = ?1 AND c.identidad <> 0"));
        s.bind(1, t ? QVariant(*t) : QVariant());
        if (!s.step()) {
            return sqlite3_result_null(ctx);
        }
        sqlite3_result_int64(ctx, semilla ? semillaIdentidad(db, *t) : 1);
    });
}

QX_FN(fnIdentSeed) {
    Q_UNUSED(argc);
    semillaOIncremento(ctx, argv, true);
}

QX_FN(fnIdentIncr) {
    Q_UNUSED(argc);
    semillaOIncremento(ctx, argv, false);
}

void crear(sqlite3* db, const char* nombre, int n, void* datos,
           void (*f)(sqlite3_context*, int, sqlite3_value**), bool determinista = false) {
    const int flags = SQLITE_UTF16 | (determinista ? SQLITE_DETERMINISTIC : 0);
    sqlite3_create_function_v2(db, nombre, n, flags, datos, f, nullptr, nullptr, nullptr);
}

}  // namespace

void sql::registrarFuncionesCatalogo(sqlite3* db, Sesion* sesion) {
    static std::atomic<int> siguienteSpid{51};  // below 51 are SQL Server's own sessions
    if (sesion->spid == 0) {
        sesion->spid = siguienteSpid++;
    }
    crear(db, "object_id", 1, sesion, fnObjectId);
    crear(db, "object_id", 2, sesion, fnObjectId);
    crear(db, "object_name", 1, nullptr, fnObjectName);
    crear(db, "object_name", 2, nullptr, fnObjectName);
    static int esquema = 1;
    crear(db, "object_schema_name", 1, &esquema, fnObjectName);
    crear(db, "object_schema_name", 2, &esquema, fnObjectName);
    crear(db, "schema_id", 0, nullptr, fnSchemaId, true);
    crear(db, "schema_id", 1, nullptr, fnSchemaId, true);
    crear(db, "schema_name", 0, nullptr, fnSchemaName, true);
    crear(db, "schema_name", 1, nullptr, fnSchemaName, true);
    crear(db, "col_length", 2, sesion, fnColLength);
    crear(db, "col_name", 2, nullptr, fnColName);
    crear(db, "columnproperty", 3, nullptr, fnColumnProperty);
    crear(db, "objectproperty", 2, nullptr, fnObjectProperty);
    crear(db, "indexproperty", 3, nullptr, fnIndexProperty);
    crear(db, "type_id", 1, nullptr, fnTypeId, true);
    crear(db, "type_name", 1, nullptr, fnTypeName, true);
    crear(db, "qx_col_tipo", 2, nullptr, fnColTipo, true);
    crear(db, "qx_bases", 0, nullptr, fnBases);
    crear(db, "db_id", 0, sesion, fnDbId);
    crear(db, "db_id", 1, sesion, fnDbId);
    crear(db, "db_name", 1, sesion, fnDbName);
    crear(db, "serverproperty", 1, sesion, fnServerProperty);
    crear(db, "databasepropertyex", 2, sesion, fnDatabasePropertyEx);
    crear(db, "host_name", 0, nullptr, fnHostName);
    crear(db, "app_name", 0, nullptr, fnAppName);
    crear(db, "qx_spid", 0, sesion, fnSpid);
    crear(db, "ident_current", 1, sesion, fnIdentCurrent);
    crear(db, "ident_seed", 1, sesion, fnIdentSeed);
    crear(db, "ident_incr", 1, sesion, fnIdentIncr);
}

}  // namespace ado::embedded
