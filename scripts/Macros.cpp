#include "scripts/Macros.h"

namespace scripts {

QString fechaCorta(const QDate& d) {
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

QString fechaHora(const QDateTime& t) {
    return t.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString SustituirMacros(const QString& lote, const QDateTime& ahora, const QString& baseDatos) {
    // Most batches carry no macro: a single search spares the five replacements.
    if (!lote.contains(QLatin1Char('<'))) {
        return lote;
    }
    const QDate primeroDelMes(ahora.date().year(), ahora.date().month(), 1);
    QString r = lote;
    r.replace(QStringLiteral("<DATE>"), fechaCorta(ahora.date()), Qt::CaseInsensitive);
    r.replace(QStringLiteral("<NOW>"), fechaHora(ahora), Qt::CaseInsensitive);
    r.replace(QStringLiteral("<DATE+YEAR>"), fechaCorta(primeroDelMes.addYears(1)),
              Qt::CaseInsensitive);
    r.replace(QStringLiteral("<DATE-YEAR>"), fechaCorta(primeroDelMes.addYears(-1)),
              Qt::CaseInsensitive);
    r.replace(QStringLiteral("<DATABASE>"), baseDatos.toUpper(), Qt::CaseInsensitive);
    return r;
}

}  // namespace scripts
