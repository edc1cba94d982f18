#include "scripts/Lotes.h"

#include "platform/Utilidades.h"

namespace scripts {

namespace {
const QString kFinLinea = QStringLiteral("\r\n");
}

namespace {

bool cierraLote(const QString& limpia) {
    return limpia.compare(QLatin1String("GO"), Qt::CaseInsensitive) == 0 ||
           limpia == QLatin1String("/");
}

}  // namespace

void agregarLineaDeLote(QString& lote, const QString& linea) {
    lote += linea + kFinLinea;
}

std::optional<Lote> CortadorLotes::agregarLinea(const QString& linea, qint64 inicio, qint64 fin) {
    const QString limpia = linea.trimmed();
    if (cierraLote(limpia)) {
        Lote cerrado = std::move(actual_);
        actual_ = Lote{cerrado.indice + 1, {}, 0, 0};
        conLineas_ = false;
        return cerrado;
    }
    if (!limpia.isEmpty()) {
        if (!conLineas_) {
            actual_.inicio = inicio;
            conLineas_ = true;
        }
        agregarLineaDeLote(actual_.texto, linea);
        actual_.fin = fin;
    }
    return std::nullopt;
}

Lote CortadorLotes::terminar() {
    Lote ultimo = std::move(actual_);
    actual_ = Lote{ultimo.indice + 1, {}, 0, 0};
    conLineas_ = false;
    return ultimo;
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
