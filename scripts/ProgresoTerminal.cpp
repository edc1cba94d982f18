#include "scripts/ProgresoTerminal.h"

#include "platform/TextoPlano.h"

#include <unistd.h>
#include <QRegularExpression>
#include <algorithm>

namespace scripts {

namespace {
constexpr int kAnchoBarra = 20;
constexpr qint64 kIntervaloMs = 100;
}  // namespace

ProgresoTerminal::ProgresoTerminal(std::FILE* salida, int ancho, bool forzar)
    : salida_(salida), ancho_(ancho) {
    activo_ = forzar || ::isatty(::fileno(salida)) == 1;
    if (ancho_ <= 0) {
        ancho_ = qEnvironmentVariableIntValue("COLUMNS");
        if (ancho_ <= 20) {
            ancho_ = 80;
        }
    }
}

ProgresoTerminal::~ProgresoTerminal() {
    terminar();
}

QString ProgresoTerminal::linea(long actual, long total, const QString& texto, int ancho) {
    QString l;
    if (total > 0) {
        const long hecho = std::clamp(actual, 0L, total);
        const int llenos = static_cast<int>(hecho * kAnchoBarra / total);
        l = QLatin1Char('[') + QString(llenos, QLatin1Char('#')) +
            QString(kAnchoBarra - llenos, QLatin1Char(' ')) + QStringLiteral("] ") +
            QStringLiteral("%1%").arg(hecho * 100 / total, 3) + QLatin1Char(' ');
    }
    l += texto;
    l.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The text may come from any file: nothing in it may drive the terminal.
    l = platform::textoImprimible(l);
    // One character short of the width, so the cursor never wraps to a new line.
    return l.left(std::max(1, ancho - 1));
}

void ProgresoTerminal::avance(long actual, long total, int) {
    actual_ = actual;
    total_ = total;
    dibujar(false);
}

void ProgresoTerminal::pintar(double, const QString& texto) {
    texto_ = texto;
    dibujar(false);
}

void ProgresoTerminal::dibujar(bool siempre) {
    if (!activo_) {
        return;
    }
    if (!siempre && reloj_.isValid() && reloj_.elapsed() < kIntervaloMs) {
        return;
    }
    reloj_.start();
    // The bar carries the real percentage; the status box's own one is dropped
    // (here, as most texts given are never drawn).
    static const QRegularExpression kPorcentaje(QStringLiteral(" \\d+%$"));
    QString texto = texto_;
    texto.remove(kPorcentaje);
    const QByteArray l = linea(actual_, total_, texto, ancho_).toUtf8();
    std::fputs("\r\x1b[K", salida_);
    std::fwrite(l.constData(), 1, static_cast<std::size_t>(l.size()), salida_);
    std::fflush(salida_);
    dibujado_ = true;
}

void ProgresoTerminal::terminar() {
    if (activo_ && dibujado_) {
        std::fputs("\r\x1b[K", salida_);
        std::fflush(salida_);
        dibujado_ = false;
    }
}

}  // namespace scripts
