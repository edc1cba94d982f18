// Foreign keys as SQLite triggers, and SQL Server's 547 when one fails.
#include "ado/embedded/ForaneasSqlite.h"

#include "ado/embedded/ErroresNativos.h"

namespace ado::embedded::fk {

namespace {

// What a key's trigger raises: the mark, the key's id, the side that failed
// (F: a referencing row without its referenced row; R: a referenced row still
// referenced) and the statement that the trigger fired on.
const QString kMarca = QStringLiteral("\x01K");

QString marca(const ClaveForanea& k, char lado, const char* verbo) {
    return literal(textoMarca(k.id, lado, QLatin1String(verbo)));
}

QString nombreDisparador(qint64 id, char tipo) {
    return citar(QStringLiteral("qx_fk_%1_%2").arg(id).arg(QLatin1Char(tipo)));
}

// "a.x = b.y AND ..." over the key's column pairs; the referenced column comes
// first, so that its collation decides.
QString pares(const QString& padre, const QStringList& colsPadre, const QString& hijo,
              const QStringList& colsHijo) {
    QStringList out;
    for (int i = 0; i < colsPadre.size(); ++i) {
        out << padre + citar(colsPadre[i]) + QStringLiteral(" = ") + hijo + citar(colsHijo[i]);
    }
    return out.join(QStringLiteral(" AND "));
}

QString sinNulos(const QString& fila, const QStringList& cols) {
    QStringList out;
    for (const QString& c : cols) {
        out << fila + citar(c) + QStringLiteral(" IS NOT NULL");
    }
    return out.join(QStringLiteral(" AND "));
}

QString lista(const QStringList& cols) {
    QStringList out;
    for (const QString& c : cols) {
        out << citar(c);
    }
    return out.join(QStringLiteral(", "));
}

// The referencing row `fila` ("NEW." or "qx_h.") has no referenced row.
QString huerfana(const ClaveForanea& k, const QString& fila) {
    return sinNulos(fila, k.columnas) + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM ") +
           citar(k.referida) + QStringLiteral(" AS qx_p WHERE ") +
           pares(QStringLiteral("qx_p."), k.columnasReferidas, fila, k.columnas) +
           QLatin1Char(')');
}

// Rows of the referencing table that point at the referenced row OLD.
QString referentes(const ClaveForanea& k) {
    return pares(QStringLiteral("OLD."), k.columnasReferidas, QString(), k.columnas);
}

QString cambioDeClave(const ClaveForanea& k) {
    QStringList out;
    for (const QString& c : k.columnasReferidas) {
        out << QStringLiteral("OLD.") + citar(c) + QStringLiteral(" IS NOT NEW.") + citar(c);
    }
    return QLatin1Char('(') + out.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

QString defectoSqlite(sqlite3* db, const QString& tabla, const QString& columna) {
    Sentencia s(db, QStringLiteral("SELECT dflt_value FROM pragma_table_info(?1) WHERE name = ?2"));
    s.bind(1, tabla);
    s.bind(2, columna);
    return s.step() && !s.esNulo(0) ? s.texto(0) : QStringLiteral("NULL");
}

// The statement that the referenced side's action runs on the referencing rows.
QString accion(sqlite3* db, const ClaveForanea& k, Accion a, bool alBorrar) {
    const QString donde = QStringLiteral(" WHERE ") + referentes(k) + QLatin1Char(';');
    if (a == Accion::Cascade && alBorrar) {
        return QStringLiteral("DELETE FROM ") + citar(k.tabla) + donde;
    }
    QStringList asignaciones;
    for (int i = 0; i < k.columnas.size(); ++i) {
        QString valor = QStringLiteral("NULL");
        if (a == Accion::Cascade) {
            valor = QStringLiteral("NEW.") + citar(k.columnasReferidas[i]);
        } else if (a == Accion::SetDefault) {
            valor = QLatin1Char('(') + defectoSqlite(db, k.tabla, k.columnas[i]) + QLatin1Char(')');
        }
        asignaciones << citar(k.columnas[i]) + QStringLiteral(" = ") + valor;
    }
    return QStringLiteral("UPDATE ") + citar(k.tabla) + QStringLiteral(" SET ") +
           asignaciones.join(QStringLiteral(", ")) + donde;
}

// A row the key may refuse is left to the end of the statement (qx_fk, see
// ForaneasDiferidas.h): the referencing row by its rowid, a referenced row by
// the key values it had. A new row that refers to another table is refused at
// once: that table does not change under the statement, and SQL Server's plan
// checks such a row as it goes in, before a later row can break anything else.
QString rechazo(const ClaveForanea& k, char lado, const char* verbo) {
    if (lado == 'F' && k.tablaId != k.referidaId) {
        return QStringLiteral("SELECT RAISE(ABORT, ") + marca(k, lado, verbo) +
               QStringLiteral(");");
    }
    QString datos;
    if (lado == 'F') {
        datos = QStringLiteral("NEW.rowid");
    } else {
        QStringList viejos;
        for (const QString& c : k.columnasReferidas) {
            viejos << QStringLiteral("OLD.") + citar(c);
        }
        datos = viejos.join(QStringLiteral(", "));
    }
    return QStringLiteral("SELECT qx_fk(") + marca(k, lado, verbo) + QStringLiteral(", ") + datos +
           QStringLiteral(");");
}

// The referenced side: a delete ('d') or a key update ('a') of a referenced row.
QString disparadorReferida(sqlite3* db, const ClaveForanea& k, bool alBorrar) {
    const Accion a = alBorrar ? k.alBorrar : k.alActualizar;
    QString cabeza = QStringLiteral("CREATE TRIGGER ") + nombreDisparador(k.id, alBorrar ? 'd' : 'a') +
                     (alBorrar ? QStringLiteral(" AFTER DELETE ON ")
                               : QStringLiteral(" AFTER UPDATE OF ") + lista(k.columnasReferidas) +
                                     QStringLiteral(" ON ")) +
                     citar(k.referida) + QStringLiteral(" FOR EACH ROW");
    QStringList cuando;
    if (!alBorrar) {
        cuando << cambioDeClave(k);
    }
    QString cuerpo;
    if (a == Accion::NoAction) {
        cuando << QStringLiteral("EXISTS (SELECT 1 FROM ") + citar(k.tabla) +
                      QStringLiteral(" WHERE ") + referentes(k) + QLatin1Char(')');
        cuerpo = rechazo(k, 'R', alBorrar ? "DELETE" : "UPDATE");
    } else {
        cuerpo = accion(db, k, a, alBorrar);
    }
    if (!cuando.isEmpty()) {
        cabeza += QStringLiteral(" WHEN ") + cuando.join(QStringLiteral(" AND "));
    }
    return cabeza + QStringLiteral(" BEGIN ") + cuerpo + QStringLiteral(" END");
}

QString texto547(const ClaveForanea& k, char lado, const QString& verbo, const QString& base) {
    const bool misma = k.tablaId == k.referidaId;
    const bool foranea = lado == 'F';
    const QString clase = foranea ? (misma ? QStringLiteral("FOREIGN KEY SAME TABLE")
                                           : QStringLiteral("FOREIGN KEY"))
                                  : (misma ? QStringLiteral("SAME TABLE REFERENCE")
                                           : QStringLiteral("REFERENCE"));
    const QString tabla = foranea ? k.referida : k.tabla;
    const QStringList& cols = foranea ? k.columnasReferidas : k.columnas;
    QString t = QStringLiteral("The %1 statement conflicted with the %2 constraint \"%3\". The "
                               "conflict occurred in database \"%4\", table \"dbo.%5\"")
                    .arg(verbo, clase, k.nombre, base, tabla);
    // A key of several columns names none of them.
    if (cols.size() == 1) {
        t += QStringLiteral(", column '%1'").arg(cols.front());
    }
    return t + QLatin1Char('.');
}

}  // namespace

void crearDisparadores(sqlite3* db, const ClaveForanea& k) {
    const QString cuando = QStringLiteral(" FOR EACH ROW WHEN ") + huerfana(k, QStringLiteral("NEW."));
    ejecutarSql(db, QStringLiteral("CREATE TRIGGER ") + nombreDisparador(k.id, 'i') +
                        QStringLiteral(" AFTER INSERT ON ") + citar(k.tabla) + cuando +
                        QStringLiteral(" BEGIN ") + rechazo(k, 'F', "INSERT") +
                        QStringLiteral(" END"));
    ejecutarSql(db, QStringLiteral("CREATE TRIGGER ") + nombreDisparador(k.id, 'u') +
                        QStringLiteral(" AFTER UPDATE OF ") + lista(k.columnas) +
                        QStringLiteral(" ON ") + citar(k.tabla) + cuando +
                        QStringLiteral(" BEGIN ") + rechazo(k, 'F', "UPDATE") +
                        QStringLiteral(" END"));
    ejecutarSql(db, disparadorReferida(db, k, true));
    ejecutarSql(db, disparadorReferida(db, k, false));
}

void quitarDisparadores(sqlite3* db, qint64 id) {
    for (char tipo : {'i', 'u', 'd', 'a'}) {
        ejecutarSql(db, QStringLiteral("DROP TRIGGER IF EXISTS ") + nombreDisparador(id, tipo));
    }
}

QString textoMarca(qint64 id, char lado, const QString& verbo) {
    return kMarca + QString::number(id) + QLatin1Char(':') + QLatin1Char(lado) + QLatin1Char(':') +
           verbo;
}

QString consultaPendiente(const ClaveForanea& k, char lado) {
    QString donde;
    if (lado == 'F') {
        donde = QStringLiteral("qx_h.rowid = ?1");
    } else {
        QStringList iguales;
        for (int i = 0; i < k.columnas.size(); ++i) {
            iguales << QStringLiteral("qx_h.") + citar(k.columnas[i]) +
                           QStringLiteral(" = ?%1").arg(i + 1);
        }
        donde = iguales.join(QStringLiteral(" AND "));
    }
    return QStringLiteral("SELECT 1 FROM ") + citar(k.tabla) + QStringLiteral(" AS qx_h WHERE ") +
           donde + QStringLiteral(" AND ") + huerfana(k, QStringLiteral("qx_h.")) +
           QStringLiteral(" LIMIT 1");
}

void comprobarFilas(Motor& m, const ClaveForanea& k) {
    const QVariant hay = valorSql(m.db(), QStringLiteral("SELECT 1 FROM ") + citar(k.tabla) +
                                              QStringLiteral(" AS qx_h WHERE ") +
                                              huerfana(k, QStringLiteral("qx_h.")) +
                                              QStringLiteral(" LIMIT 1"));
    if (hay.isValid()) {
        lanzarNativo(547, texto547(k, 'F', QStringLiteral("ALTER TABLE"), m.sesion().base));
    }
}

std::optional<Error> errorDeMarca(sqlite3* db, const QString& mensaje, const QString& verbo,
                                  const QString& base) {
    if (!db || !mensaje.startsWith(kMarca)) {
        return std::nullopt;
    }
    const QStringList partes = mensaje.mid(kMarca.size()).split(QLatin1Char(':'));
    if (partes.size() != 3 || partes[1].size() != 1) {
        return std::nullopt;
    }
    std::optional<ClaveForanea> k;
    try {
        k = leer(db, partes[0].toLongLong());
    } catch (const FalloSqlite&) {
    }
    if (!k) {
        return std::nullopt;
    }
    // The statement as sent names the verb; a trigger fired by a cascade names its own.
    const bool dml = verbo == QLatin1String("INSERT") || verbo == QLatin1String("UPDATE") ||
                     verbo == QLatin1String("DELETE");
    return errorNativo(547, texto547(*k, partes[1].at(0).toLatin1(), dml ? verbo : partes[2], base));
}

}  // namespace ado::embedded::fk
