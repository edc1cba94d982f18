#include "ado/embedded/Identidad.h"

#include "ado/embedded/Catalogo.h"
#include "ado/embedded/Sqlite.h"

namespace ado::embedded {
namespace {

constexpr const char* kOpcionSemilla = "SEMILLA_IDENTIDAD";

bool haySecuencias(sqlite3* db, const QString& esquema) {
    return valorSql(db, QStringLiteral("SELECT 1 FROM %1.sqlite_schema WHERE name = "
                                       "'sqlite_sequence'")
                            .arg(esquema))
        .isValid();
}

// The counter: the next row gets `valor` + 1. Only tables made AUTOINCREMENT
// read it; for older tables the row is harmless.
void fijarContador(sqlite3* db, const QString& esquema, const QString& tabla, qint64 valor) {
    if (!haySecuencias(db, esquema)) {
        return;
    }
    ejecutarSql(db, QStringLiteral("DELETE FROM %1.sqlite_sequence WHERE name = %2")
                        .arg(esquema, literal(tabla)));
    ejecutarSql(db, QStringLiteral("INSERT INTO %1.sqlite_sequence(name, seq) VALUES (%2, %3)")
                        .arg(esquema, literal(tabla))
                        .arg(valor));
}

// A temporary table has no catalogue rows: its seed waits beside the counters
// under a name no table can have.
QString marcaSemilla(const QString& tabla) {
    return QStringLiteral("qx$semilla$") + tabla;
}

qint64 semillaTemporal(sqlite3* db, const QString& tabla) {
    if (!haySecuencias(db, QStringLiteral("temp"))) {
        return 1;
    }
    const QVariant v = valorSql(
        db, QStringLiteral("SELECT seq FROM temp.sqlite_sequence WHERE name = ?1"),
        marcaSemilla(tabla));
    return v.isValid() && !v.isNull() ? v.toLongLong() : 1;
}

}  // namespace

void prepararIdentidad(sqlite3* db, const QString& esquema, const QString& tabla, qint64 idTabla,
                       qint64 semilla) {
    if (idTabla == 0 && haySecuencias(db, esquema)) {
        ejecutarSql(db, QStringLiteral("DELETE FROM %1.sqlite_sequence WHERE name = %2")
                            .arg(esquema, literal(marcaSemilla(tabla))));
    }
    if (semilla == 1) {
        return;  // SQLite's own start
    }
    fijarContador(db, esquema, tabla, semilla - 1);
    if (idTabla == 0) {
        fijarContador(db, esquema, marcaSemilla(tabla), semilla);
    }
    if (idTabla > 0) {
        guardarOpcion(db, idTabla, QString::fromLatin1(kOpcionSemilla), semilla);
    }
}

qint64 semillaIdentidad(sqlite3* db, qint64 idTabla) {
    const QVariant v = leerOpcion(db, idTabla, QString::fromLatin1(kOpcionSemilla));
    return v.isValid() && !v.isNull() ? v.toLongLong() : 1;
}

qint64 identidadActual(sqlite3* db, const QString& tabla, qint64 idTabla) {
    const qint64 semilla = semillaIdentidad(db, idTabla);
    QVariant v;
    if (haySecuencias(db, QStringLiteral("main"))) {
        v = valorSql(db, QStringLiteral("SELECT seq FROM main.sqlite_sequence WHERE name = ?1"),
                     tabla);
    }
    if (!v.isValid() || v.isNull()) {
        v = valorSql(db, QStringLiteral("SELECT max(rowid) FROM ") + citar(tabla));
    }
    return v.isValid() && !v.isNull() && v.toLongLong() >= semilla ? v.toLongLong() : semilla;
}

void reiniciarIdentidad(sqlite3* db, const QString& esquema, const QString& tabla,
                        qint64 idTabla) {
    fijarContador(db, esquema, tabla,
                  (idTabla > 0 ? semillaIdentidad(db, idTabla) : semillaTemporal(db, tabla)) - 1);
}

ContadorIdentidad::ContadorIdentidad(sqlite3* db, const QString& tabla) : db_(db), tabla_(tabla) {
    if (haySecuencias(db, QStringLiteral("main"))) {
        const QVariant v = valorSql(
            db, QStringLiteral("SELECT seq FROM main.sqlite_sequence WHERE name = ?1"), tabla);
        hay_ = v.isValid() && !v.isNull();
        valor_ = v.toLongLong();
    }
}

void ContadorIdentidad::restaurar() {
    if (!hay_) {
        return;
    }
    const QVariant ahora = valorSql(
        db_, QStringLiteral("SELECT seq FROM main.sqlite_sequence WHERE name = ?1"), tabla_);
    if (ahora.isValid() && !ahora.isNull() && ahora.toLongLong() >= valor_) {
        return;
    }
    fijarContador(db_, QStringLiteral("main"), tabla_, valor_);
}

}  // namespace ado::embedded
