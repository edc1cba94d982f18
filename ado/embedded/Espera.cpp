// WAITFOR DELAY and WAITFOR TIME: the batch waits, and stays cancellable all
// the while: the command's time limit, a client's cancel (a TDS attention) and
// the client leaving end the wait as they end any statement.
#include "ado/embedded/ConexionEmbebida.h"
#include "ado/embedded/ErroresNativos.h"

#include <QRegularExpression>
#include <QTime>
#include <optional>
#include <thread>

namespace ado::embedded {

namespace {

using std::chrono::milliseconds;

// "hh:mm[:ss[.mmm]]", as WAITFOR reads its time; a datetime's own time too.
std::optional<QTime> leerHora(const QVariant& valor) {
    if (valor.typeId() == QMetaType::QDateTime) {
        return valor.toDateTime().time();
    }
    if (valor.typeId() == QMetaType::QTime) {
        return valor.toTime();
    }
    static const QRegularExpression forma(
        QStringLiteral(R"(^\s*(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,3}))?)?\s*$)"));
    const QString texto = valor.toString();
    const auto m = forma.match(texto);
    if (m.hasMatch()) {
        const int fraccion = m.captured(4).leftJustified(3, QLatin1Char('0')).toInt();
        const QTime t(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                      fraccion);
        return t.isValid() ? std::optional<QTime>(t) : std::nullopt;
    }
    // A date and time as a string ("1900-01-01 00:00:05"): its time of day.
    const QDateTime d = leerFechaSql(texto);
    return d.isValid() ? std::optional<QTime>(d.time()) : std::nullopt;
}

}  // namespace

void ConexionEmbebida::correrEspera(const Lote& lote, const Nodo& n) {
    const bool hastaHora = lote.tokens[n.desde + 1].es("TIME");
    const QVariant valor = evaluar(lote, n.desde + 2, n.hasta);
    if (valor.isNull()) {
        return;  // nothing to wait for
    }
    const std::optional<QTime> hora = leerHora(valor);
    if (!hora) {
        lanzarNativo(148, QStringLiteral("Incorrect time syntax in time string '%1' used with "
                                         "WAITFOR.")
                              .arg(valor.toString()));
    }
    qint64 espera = hora->msecsSinceStartOfDay();
    if (hastaHora) {
        // The next time the clock shows that time: today, or tomorrow once past.
        const qint64 ahora = QTime::currentTime().msecsSinceStartOfDay();
        espera = espera > ahora ? espera - ahora : espera + 24 * 3600 * 1000 - ahora;
    }
    const auto fin = std::chrono::steady_clock::now() + milliseconds(espera);
    for (;;) {
        comprobarLimite();  // a time-out or a cancel ends the wait with its error
        const auto ahora = std::chrono::steady_clock::now();
        if (ahora >= fin) {
            return;
        }
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(fin - ahora, milliseconds(20)));
    }
}

}  // namespace ado::embedded
