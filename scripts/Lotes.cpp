#include "scripts/Lotes.h"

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
    const qsizetype n = palabras.size();
    if (n == 0) {
        return true;
    }
    // Run on every line and batch of a script: positions whose first character
    // cannot match, case bit set, are passed over before the full comparison.
    const char16_t primero = static_cast<char16_t>(palabras[0].unicode()) | 0x20;
    const QChar* d = texto.data();
    for (qsizetype i = 0; i + n <= texto.size(); ++i) {
        if ((d[i].unicode() | 0x20) != primero) {
            continue;
        }
        qsizetype k = 0;
        while (k < n) {
            const char16_t c = texto[i + k].unicode();
            const char16_t minuscula = c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c;
            if (minuscula != static_cast<char16_t>(palabras[k].unicode())) {
                break;
            }
            ++k;
        }
        if (k == n) {
            return true;
        }
    }
    return false;
}

}  // namespace scripts
