#include "ado/odbc/SentenciasOdbc.h"

#include <QRegularExpression>

namespace ado::odbc {

namespace {

QStringList partesNombre(const QString& nombre) {
    QStringList partes;
    QString actual;
    QChar cierre;
    for (const QChar c : nombre.trimmed()) {
        if (!cierre.isNull()) {
            actual += c;
            if (c == cierre) {
                cierre = QChar();
            }
        } else if (c == QLatin1Char('[')) {
            cierre = QLatin1Char(']');
            actual += c;
        } else if (c == QLatin1Char('"')) {
            cierre = QLatin1Char('"');
            actual += c;
        } else if (c == QLatin1Char('.')) {
            partes << actual;
            actual.clear();
        } else {
            actual += c;
        }
    }
    partes << actual;
    return partes;
}

QString sinCitas(QString p) {
    p = p.trimmed();
    if (p.size() >= 2 && ((p.startsWith(QLatin1Char('[')) && p.endsWith(QLatin1Char(']'))) ||
                          (p.startsWith(QLatin1Char('"')) && p.endsWith(QLatin1Char('"'))))) {
        const QChar q = p.back();
        p = p.mid(1, p.size() - 2);
        p.replace(QString(2, q), QString(q));
    }
    return p;
}

QString citarParte(const QString& parte, Dialecto d) {
    const QString p = sinCitas(parte);
    if (d == Dialecto::SqlServer || d == Dialecto::Access || d == Dialecto::Sqlite) {
        QString e = p;
        e.replace(QLatin1Char(']'), QLatin1String("]]"));
        return QLatin1Char('[') + e + QLatin1Char(']');
    }
    // Oracle folds unquoted names to upper case; quoting a plain name would make
    // it case-sensitive and miss TA_USUARIOS written as ta_usuarios.
    static const QRegularExpression simple(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*$"));
    if (simple.match(p).hasMatch()) {
        return p;
    }
    QString e = p;
    e.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + e + QLatin1Char('"');
}

// The statement with string literals and the inside of parentheses blanked out
// (same length), so keywords are only found at the statement's own level.
QString nivelSuperior(const QString& sql) {
    QString s = sql;
    int profundidad = 0;
    bool comilla = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (comilla) {
            if (c == QLatin1Char('\'')) {
                comilla = false;
            } else {
                s[i] = QLatin1Char(' ');
            }
            continue;
        }
        if (c == QLatin1Char('\'')) {
            comilla = true;
        } else if (c == QLatin1Char('(')) {
            if (profundidad++ > 0) {
                s[i] = QLatin1Char(' ');
            }
        } else if (c == QLatin1Char(')')) {
            if (--profundidad > 0) {
                s[i] = QLatin1Char(' ');
            }
        } else if (profundidad > 0) {
            s[i] = QLatin1Char(' ');
        }
    }
    return s;
}

}  // namespace

Dialecto dialectoDe(const QString& dbms) {
    if (dbms.contains(QLatin1String("SQL Server"), Qt::CaseInsensitive)) {
        return Dialecto::SqlServer;
    }
    if (dbms.contains(QLatin1String("SQLite"), Qt::CaseInsensitive)) {
        return Dialecto::Sqlite;
    }
    if (dbms.contains(QLatin1String("Access"), Qt::CaseInsensitive) ||
        dbms.contains(QLatin1String("MDB"), Qt::CaseInsensitive)) {
        return Dialecto::Access;
    }
    if (dbms.contains(QLatin1String("Oracle"), Qt::CaseInsensitive)) {
        return Dialecto::Oracle;
    }
    return Dialecto::Otro;
}

QStringList partesSinCitas(const QString& nombre) {
    QStringList partes;
    for (const QString& p : partesNombre(nombre)) {
        partes << sinCitas(p);
    }
    return partes;
}

QString nombreCitado(const QString& nombre, Dialecto d) {
    QStringList partes;
    for (const QString& p : partesNombre(nombre)) {
        partes << citarParte(p, d);
    }
    return partes.join(QLatin1Char('.'));
}

QString tablaUnica(const QString& sql) {
    static const QRegularExpression forma(
        QStringLiteral(
            R"(^\s*SELECT\s+(.*?)\s+FROM\s+)"
            R"(((?:\[[^\]]*\]|"[^"]*"|[\w#$@]+)(?:\s*\.\s*(?:\[[^\]]*\]|"[^"]*"|[\w#$@]+))*))"
            R"((\s+(?:AS\s+)?([\w#$@]+))?)"
            R"((\s*WITH\s*\(\s*\))?)"
            R"((\s+(?:WHERE|ORDER\s+BY)\b.*)?\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression otraCosa(
        QStringLiteral(
            R"(\b(UNION|GROUP\s+BY|HAVING|INTERSECT|EXCEPT|JOIN|INTO|FOR|DISTINCT)\b|;\s*\S)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression palabraReservada(
        QStringLiteral(
            "^(WHERE|ORDER|GROUP|JOIN|INNER|LEFT|RIGHT|FULL|CROSS|UNION|WITH|HAVING|ON)$"),
        QRegularExpression::CaseInsensitiveOption);

    const QString nivel = nivelSuperior(sql);
    const auto m = forma.match(nivel);
    if (!m.hasMatch()) {
        return {};
    }
    if (m.captured(1).contains(QLatin1Char('(')) || otraCosa.match(nivel).hasMatch()) {
        return {};
    }
    if (m.hasCaptured(4) && palabraReservada.match(m.captured(4)).hasMatch()) {
        return {};
    }
    return sql.mid(m.capturedStart(2), m.capturedLength(2)).trimmed();
}

QString sentenciaInsert(const QString& tabla, const QStringList& columnas, Dialecto d) {
    QStringList nombres;
    QStringList marcas;
    for (const QString& c : columnas) {
        nombres << nombreCitado(c, d);
        marcas << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(nombreCitado(tabla, d), nombres.join(QLatin1String(", ")),
             marcas.join(QLatin1String(", ")));
}

namespace {

QString condicionClaves(const std::vector<ClaveFila>& claves, Dialecto d) {
    QStringList condiciones;
    for (const auto& [nombre, nulo] : claves) {
        condiciones << nombreCitado(nombre, d) +
                           (nulo ? QLatin1String(" IS NULL") : QLatin1String(" = ?"));
    }
    return condiciones.join(QLatin1String(" AND "));
}

}  // namespace

QString sentenciaLeerFila(const QString& tabla, const QStringList& columnas,
                          const std::vector<ClaveFila>& claves, Dialecto d) {
    QStringList nombres;
    for (const QString& c : columnas) {
        nombres << nombreCitado(c, d);
    }
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3")
        .arg(nombres.join(QLatin1String(", ")), nombreCitado(tabla, d), condicionClaves(claves, d));
}

QString sentenciaUpdate(const QString& tabla, const QStringList& columnas,
                        const std::vector<ClaveFila>& claves, Dialecto d, bool unaFila) {
    QStringList asignaciones;
    for (const QString& c : columnas) {
        asignaciones << nombreCitado(c, d) + QLatin1String(" = ?");
    }
    const QString tope =
        unaFila && d == Dialecto::SqlServer ? QStringLiteral("TOP (1) ") : QString();
    return QStringLiteral("UPDATE %1%2 SET %3 WHERE %4")
        .arg(tope, nombreCitado(tabla, d), asignaciones.join(QLatin1String(", ")),
             condicionClaves(claves, d));
}

}  // namespace ado::odbc
