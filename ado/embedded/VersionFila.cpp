#include "ado/embedded/VersionFila.h"

#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/Sqlite.h"
#include "ado/embedded/Traductor.h"

namespace ado::embedded {

namespace {

constexpr qint64 kVersionInicial = 2000;

QString triggerVersion(const QString& tabla, const QString& columna, bool temporal, bool alAlta) {
    const QString t = citar(tabla);
    const QString c = citar(columna);
    const QString nombre =
        citar(QStringLiteral("qx_rv$") + tabla + (alAlta ? QString() : QStringLiteral("$upd")));
    // The row that the statement wrote takes the next value; the trigger's own
    // write changes the column, which the update trigger's WHEN passes over.
    return QStringLiteral(
               "CREATE %1TRIGGER %2 AFTER %3 ON %4 %5BEGIN "
               "UPDATE qx_dbts SET valor = valor + 1; "
               "UPDATE %4 SET %6 = (SELECT qx_version(valor) FROM qx_dbts) "
               "WHERE rowid = new.rowid; END")
        .arg(temporal ? QStringLiteral("TEMP ") : QString(), nombre,
             alAlta ? QStringLiteral("INSERT") : QStringLiteral("UPDATE"), t,
             alAlta ? QString() : QStringLiteral("WHEN new.%1 IS old.%1 ").arg(c), c);
}

void crearContador(sqlite3* db) {
    ejecutarSql(db, QStringLiteral("CREATE TABLE IF NOT EXISTS main.qx_dbts (valor INTEGER NOT "
                                   "NULL)"));
    ejecutarSql(db, QStringLiteral("INSERT INTO main.qx_dbts SELECT %1 WHERE NOT EXISTS (SELECT "
                                   "1 FROM main.qx_dbts)")
                        .arg(kVersionInicial));
}

void fnVersion(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        return sqlite3_result_null(ctx);
    }
    const QByteArray b = bytesVersion(sqlite3_value_int64(argv[0]));
    sqlite3_result_blob(ctx, b.constData(), 8, SQLITE_TRANSIENT);
}

void fnDbts(sqlite3_context* ctx, int, sqlite3_value**) {
    const QByteArray b = ultimaVersion(sqlite3_context_db_handle(ctx));
    sqlite3_result_blob(ctx, b.constData(), 8, SQLITE_TRANSIENT);
}

}  // namespace

QByteArray bytesVersion(qint64 valor) {
    QByteArray b(8, '\0');
    for (int i = 7; i >= 0; --i) {
        b[i] = static_cast<char>(valor & 0xff);
        valor >>= 8;
    }
    return b;
}

void ajustarColumnaVersion(DefColumna& c) {
    if (c.tipo.base != QLatin1String("timestamp")) {
        return;
    }
    if (!c.nulidadDada) {
        c.noNulo = true;
    }
    c.defectoSqlite = QString::fromLatin1(kValorVersionCero);
}

void prepararVersionFila(sqlite3* db, const QString& tabla, const std::vector<DefColumna>& columnas,
                         bool temporal) {
    const DefColumna* version = nullptr;
    for (const DefColumna& c : columnas) {
        if (c.tipo.base != QLatin1String("timestamp")) {
            continue;
        }
        if (version) {
            lanzarNativo(2738, QStringLiteral("A table can only have one timestamp column. "
                                              "Because table '%1' already has one, the column "
                                              "'%2' cannot be added.")
                                   .arg(tabla, c.nombre));
        }
        version = &c;
    }
    if (!version) {
        return;
    }
    crearContador(db);
    for (const bool alAlta : {true, false}) {
        const QString nombre =
            QStringLiteral("qx_rv$") + tabla + (alAlta ? QString() : QStringLiteral("$upd"));
        ejecutarSql(db, QStringLiteral("DROP TRIGGER IF EXISTS ") +
                            (temporal ? QStringLiteral("temp.") : QString()) + citar(nombre));
        ejecutarSql(db, triggerVersion(tabla, version->nombre, temporal, alAlta));
    }
    // Rows already there (a column added by ALTER TABLE) take values in turn.
    const QString t = citar(tabla);
    const QString c = citar(version->nombre);
    const QString sinValor = QStringLiteral("%1 = %2").arg(c, QLatin1String(kValorVersionCero));
    const qint64 filas =
        valorSql(db, QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(t, sinValor))
            .toLongLong();
    if (filas == 0) {
        return;
    }
    ejecutarSql(db, QStringLiteral("UPDATE %1 SET %2 = qx_version((SELECT valor FROM main.qx_dbts) "
                                   "+ (SELECT count(*) FROM %1 x WHERE x.rowid <= %1.rowid)) "
                                   "WHERE %3")
                        .arg(t, c, sinValor));
    ejecutarSql(db, QStringLiteral("UPDATE main.qx_dbts SET valor = valor + %1").arg(filas));
}

void renombrarVersionFila(sqlite3* db, const QString& viejo, const QString& nuevo,
                          const std::vector<DefColumna>& columnas) {
    ejecutarSql(
        db, QStringLiteral("DROP TRIGGER IF EXISTS ") + citar(QStringLiteral("qx_rv$") + viejo));
    ejecutarSql(db, QStringLiteral("DROP TRIGGER IF EXISTS ") +
                        citar(QStringLiteral("qx_rv$") + viejo + QStringLiteral("$upd")));
    prepararVersionFila(db, nuevo, columnas);
}

QByteArray ultimaVersion(sqlite3* db) {
    qint64 valor = kVersionInicial;
    try {
        if (valorSql(db, QStringLiteral("SELECT 1 FROM main.sqlite_schema WHERE name = "
                                        "'qx_dbts'"))
                .isValid()) {
            valor = valorSql(db, QStringLiteral("SELECT valor FROM main.qx_dbts")).toLongLong();
        }
    } catch (const FalloSqlite&) {
    }
    return bytesVersion(valor);
}

void registrarFuncionesVersion(sqlite3* db) {
    sqlite3_create_function_v2(db, "qx_version", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               fnVersion, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "qx_dbts", 0, SQLITE_UTF8, nullptr, fnDbts, nullptr, nullptr,
                               nullptr);
}

}  // namespace ado::embedded
