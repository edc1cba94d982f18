#include "ado/demo/Guion.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

namespace ado::demo {

QStringList partirEnLotes(const QString& guion) {
    static const QRegularExpression go(QStringLiteral(R"(^\s*GO\s*$)"),
                                       QRegularExpression::CaseInsensitiveOption);
    QStringList lotes;
    QStringList actual;
    const QStringList lineas = guion.split(u'\n');
    for (const QString& linea : lineas) {
        if (go.match(linea).hasMatch()) {
            const QString lote = actual.join(QStringLiteral("\r\n")).trimmed();
            if (!lote.isEmpty()) {
                lotes << lote;
            }
            actual.clear();
        } else {
            actual << linea;
        }
    }
    const QString resto = actual.join(QStringLiteral("\r\n")).trimmed();
    if (!resto.isEmpty()) {
        lotes << resto;
    }
    return lotes;
}

QString literal(const QVariant& valor) {
    if (valor.isNull() || !valor.isValid()) {
        return QStringLiteral("NULL");
    }
    switch (valor.typeId()) {
        case QMetaType::Bool:
            return valor.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        case QMetaType::Int:
        case QMetaType::LongLong:
            return QString::number(valor.toLongLong());
        case QMetaType::Double:
            return QString::number(valor.toDouble(), 'f', 2);
        case QMetaType::QDate:
            // yyyymmdd reads the same under any language and DATEFORMAT.
            return QLatin1Char('\'') + valor.toDate().toString(QStringLiteral("yyyyMMdd")) +
                   QLatin1Char('\'');
        case QMetaType::QDateTime:
            return QLatin1Char('\'') +
                   valor.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
                   QLatin1Char('\'');
        default: {
            QString t = valor.toString();
            t.replace(QLatin1Char('\''), QStringLiteral("''"));
            return QStringLiteral("N'") + t + QLatin1Char('\'');
        }
    }
}

QString inserciones(const QString& tabla, const QStringList& columnas,
                    const std::vector<std::vector<QVariant>>& filas) {
    const QString cabeza = QStringLiteral("INSERT INTO %1 (%2) VALUES (")
                               .arg(tabla, columnas.join(QStringLiteral(", ")));
    QStringList lineas;
    for (const auto& fila : filas) {
        QStringList valores;
        for (const QVariant& v : fila) {
            valores << literal(v);
        }
        lineas << cabeza + valores.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return lineas.join(QStringLiteral("\r\n"));
}

}  // namespace ado::demo
