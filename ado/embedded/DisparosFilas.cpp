// The provider's own row writes (a recordset's new and changed rows) on a
// table with triggers: run as the T-SQL statement they stand for, with the
// values bound as variables (never part of the text), so that the table's
// triggers run as they do for any statement.
#include "ado/embedded/ConexionEmbebida.h"

namespace ado::embedded {

namespace {

QString entreCorchetes(const QString& nombre) {
    return QLatin1Char('[') + QString(nombre).replace(QLatin1Char(']'), QStringLiteral("]]")) +
           QLatin1Char(']');
}

}  // namespace

QVariant ConexionEmbebida::escribirConDisparadores(const QString& tabla,
                                                   const QStringList& columnas,
                                                   const std::vector<QVariant>& valores,
                                                   const QVariant& localizador) {
    ValoresLote enlazados;
    QStringList nombres;
    QStringList marcas;
    for (qsizetype i = 0; i < columnas.size() && i < static_cast<qsizetype>(valores.size()); ++i) {
        const QString variable = QStringLiteral("@qx_valor%1").arg(i);
        enlazados.push_back({variable, valores[static_cast<std::size_t>(i)]});
        nombres << entreCorchetes(columnas[i]);
        marcas << variable;
    }
    QString sql;
    if (localizador.isNull()) {
        sql = QStringLiteral("INSERT INTO ") + entreCorchetes(tabla) +
              (nombres.isEmpty() ? QStringLiteral(" DEFAULT VALUES")
                                 : QStringLiteral(" (") + nombres.join(QStringLiteral(", ")) +
                                       QStringLiteral(") VALUES (") +
                                       marcas.join(QStringLiteral(", ")) + QLatin1Char(')'));
    } else {
        QStringList sets;
        for (qsizetype i = 0; i < nombres.size(); ++i) {
            sets << nombres[i] + QStringLiteral(" = ") + marcas[i];
        }
        sql = QStringLiteral("UPDATE ") + entreCorchetes(tabla) + QStringLiteral(" SET ") +
              sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE rowid = @qx_fila");
        enlazados.push_back({QStringLiteral("@qx_fila"), localizador});
    }
    filaEscrita_ = QVariant();
    ejecutarConValores(sql, enlazados, 0);
    return localizador.isNull() ? filaEscrita_ : localizador;
}

}  // namespace ado::embedded
