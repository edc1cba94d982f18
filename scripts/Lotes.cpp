#include "scripts/Lotes.h"

#include "platform/Utilidades.h"

namespace scripts {

namespace {
const QString kFinLinea = QStringLiteral("\r\n");
}

QStringList lineasDe(const QString& texto) {
    QStringList lineas;
    qsizetype inicio = 0;
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = texto.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lineas << texto.mid(inicio, i - inicio);
            if (c == QLatin1Char('\r') && i + 1 < n && texto.at(i + 1) == QLatin1Char('\n')) {
                ++i;
            }
            inicio = i + 1;
        }
    }
    if (inicio < n) {
        lineas << texto.mid(inicio);
    }
    return lineas;
}

void DivisorLotes::agregarLinea(const QString& linea) {
    const QString limpia = linea.trimmed();
    if (limpia.compare(QLatin1String("GO"), Qt::CaseInsensitive) == 0 ||
        limpia == QLatin1String("/")) {
        lotes_ << QString();
    } else if (!limpia.isEmpty()) {
        lotes_.last() += linea + kFinLinea;
    }
}

bool UnidorSentencias::esLineaInsert(const QString& linea) {
    return linea.contains(QLatin1String("INSERT INTO"), Qt::CaseInsensitive) &&
           !linea.contains(QLatin1Char('#'));
}

QString UnidorSentencias::sentenciaInsert(const QString& linea) {
    return linea.mid(linea.indexOf(QLatin1String("INSERT INTO"), 0, Qt::CaseInsensitive));
}

QString UnidorSentencias::unir(const QString& texto) {
    QString r = texto;
    r.remove(QLatin1Char('\r'));
    r.remove(QLatin1Char('\n'));
    return r;
}

std::optional<QString> UnidorSentencias::agregarLinea(const QString& linea) {
    std::optional<QString> terminada;
    if (linea.trimmed().startsWith(QLatin1String("go"), Qt::CaseInsensitive)) {
        // dropped
    } else if (!primeraLinea_ &&
               linea.startsWith(QLatin1String("IF NOT EXISTS"), Qt::CaseInsensitive)) {
        const QString sentencia = unir(actual_);
        if (!sentencia.trimmed().isEmpty()) {
            terminada = sentencia;
        }
        actual_ = linea + kFinLinea;
    } else if (!linea.trimmed().isEmpty()) {
        actual_ += linea + kFinLinea;
    }
    primeraLinea_ = false;
    return terminada;
}

std::optional<QString> UnidorSentencias::terminar() {
    const QString sentencia = unir(actual_);
    actual_.clear();
    if (sentencia.trimmed().isEmpty()) {
        return std::nullopt;
    }
    return sentencia;
}

bool contieneAscii(QStringView texto, QLatin1StringView palabras) {
    return platform::ContieneTexto(texto, palabras);
}

}  // namespace scripts
