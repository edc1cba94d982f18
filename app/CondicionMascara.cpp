// The condition field of a lookup mask is appended to the lookup's SELECT after
// " WHERE ": it must stay one search condition, whatever the file holds.
#include "app/MascaraConsultas.h"

#include <QSet>

namespace app {

namespace {

// Words that begin another statement (a batch needs no ";" between two).
const QSet<QString>& palabrasDeSentencia() {
    static const QSet<QString> s = {
        "ALTER",    "BACKUP",     "BEGIN",    "BULK",       "CHECKPOINT", "CLOSE",  "COMMIT",
        "CREATE",   "DBCC",       "DEALLOCATE", "DECLARE",  "DELETE",     "DENY",   "DISABLE",
        "DROP",     "ENABLE",     "EXEC",     "EXECUTE",    "FETCH",      "GO",     "GOTO",
        "GRANT",    "IF",         "INSERT",   "KILL",       "MERGE",      "OPEN",   "PRINT",
        "RAISERROR", "READTEXT",  "RECONFIGURE", "RESTORE", "RETURN",     "REVERT", "REVOKE",
        "ROLLBACK", "SAVE",       "SET",      "SETUSER",    "SHUTDOWN",   "TRUNCATE", "UPDATE",
        "UPDATETEXT", "USE",      "WAITFOR",  "WHILE",      "WRITETEXT",  "INTO",   "OPENROWSET",
        "OPENDATASOURCE", "OPENQUERY", "THROW"};
    return s;
}

// Words that end the condition when they stand outside parentheses.
const QSet<QString>& palabrasDeClausula() {
    static const QSet<QString> s = {"UNION", "EXCEPT", "INTERSECT", "ORDER", "GROUP", "HAVING",
                                    "FROM",  "WHERE",  "SELECT",    "OPTION", "FOR",  "COMPUTE"};
    return s;
}

bool letraDeNombre(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@') ||
           c == QLatin1Char('#') || c == QLatin1Char('$');
}

// The index just past the quoted text that opens at `i` (closed by `cierre`,
// doubled inside); -1 when it is never closed.
qsizetype finCitado(const QString& s, qsizetype i, QChar cierre) {
    for (qsizetype j = i + 1; j < s.size(); ++j) {
        if (s[j] == cierre) {
            if (j + 1 < s.size() && s[j + 1] == cierre) {
                ++j;
                continue;
            }
            return j + 1;
        }
    }
    return -1;
}

}  // namespace

QString MotivoCondicionInvalida(const QString& condicion) {
    int nivel = 0;
    for (qsizetype i = 0; i < condicion.size();) {
        const QChar c = condicion[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            const QChar cierre = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            const qsizetype fin = finCitado(condicion, i, cierre);
            if (fin < 0) {
                return QStringLiteral("tiene un texto o un nombre sin cerrar");
            }
            i = fin;
            continue;
        }
        if (c == QLatin1Char(';')) {
            return QStringLiteral("tiene un separador de sentencias (;)");
        }
        const QStringView dos = QStringView(condicion).mid(i, 2);
        if (dos == QLatin1String("--") || dos == QLatin1String("/*") ||
            dos == QLatin1String("*/")) {
            return QStringLiteral("tiene un comentario (%1)").arg(dos.toString());
        }
        if (c == QLatin1Char('(')) {
            ++nivel;
        } else if (c == QLatin1Char(')') && --nivel < 0) {
            return QStringLiteral("cierra un parentesis que no abrio");
        }
        if (letraDeNombre(c)) {
            qsizetype fin = i;
            while (fin < condicion.size() && letraDeNombre(condicion[fin])) {
                ++fin;
            }
            const QString palabra = condicion.mid(i, fin - i).toUpper();
            if (palabrasDeSentencia().contains(palabra)) {
                return QStringLiteral("tiene otra sentencia (%1)").arg(palabra);
            }
            if (nivel == 0 && palabrasDeClausula().contains(palabra)) {
                return QStringLiteral("sigue despues de la condicion (%1)").arg(palabra);
            }
            i = fin;
            continue;
        }
        ++i;
    }
    if (nivel != 0) {
        return QStringLiteral("deja un parentesis sin cerrar");
    }
    return {};
}

}  // namespace app
