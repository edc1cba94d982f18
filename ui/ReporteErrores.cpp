#include "ui/ReporteErrores.h"

#include "platform/ArchivoPrivado.h"
#include "platform/ArchivoTexto.h"
#include "platform/Equipo.h"
#include "platform/Utilidades.h"
#include "ui/Operador.h"

#include <QDir>
#include <QFile>

namespace ui {

namespace {

const QString kNombreLog = QStringLiteral("QXERR.LOG");

QString lineaAhora(const QString& rutina, const QString& mensaje, int resultado) {
    return LineaLogErrores(QDateTime::currentDateTime(), rutina, mensaje, resultado);
}

}  // namespace

QString MensajeError(const platform::RunError& e) {
    return QStringLiteral("Ha ocurrido el Siguiente Error (%1) %2")
        .arg(QString::number(e.number()), platform::TrimBlancos(e.description()));
}

QString TextoRutina(const QString& rutina) {
    return rutina.isEmpty() ? QString() : QStringLiteral(" - ") + rutina;
}

QString TituloError(const platform::RunError& e, const QString& rutina, int variante) {
    return e.source() + TextoRutina(rutina) +
           QStringLiteral(" Aviso al operador!!! - %1 ").arg(variante);
}

QString CaptionRespuesta(int resultado) {
    switch (resultado) {
        case ui::kAbort:
            return QStringLiteral("Abortar");
        case ui::kRetry:
            return QStringLiteral("Reintentar");
        case ui::kIgnore:
            return QStringLiteral("Ignorar");
        case ui::kCancel:
            return QStringLiteral("Cancelar");
        case ui::kYes:
            return QStringLiteral("Sí");
        case ui::kNo:
            return QStringLiteral("No");
        default:
            return {};
    }
}

QString LineaLogErrores(const QDateTime& cuando, const QString& rutina, const QString& mensaje,
                        int resultado) {
    return cuando.toString(QStringLiteral("MM-dd-yyyy HH:mm:ss")) + QStringLiteral(" Rutina: ") +
           platform::TrimBlancos(TextoRutina(rutina)) + QStringLiteral(" Mensaje ") +
           platform::TrimBlancos(mensaje) + QStringLiteral(" Respondió : ") +
           CaptionRespuesta(resultado) + QStringLiteral("\r\n");
}

QString RutaLogAvisoError() {
    // TEMP is the one tested and TMP the one read, as the family's programs always did.
    QString carpeta;
    if (!qEnvironmentVariable("TEMP").isEmpty()) {
        carpeta = platform::TrimBlancos(qEnvironmentVariable("TMP"));
    }
    if (carpeta.isEmpty()) {
        carpeta = platform::CarpetaTrabajo();
    }
    return platform::BarraFinal(carpeta) + kNombreLog;
}

QString RutaLogTratamiento(const QString& gLogErr) {
    if (!gLogErr.isEmpty()) {
        return gLogErr;
    }
    // Never beside the program: its installation folder is shared by every user
    // (and a log there would hold one user's failed SQL for all to read).
    return platform::BarraFinal(platform::CarpetaTrabajo()) + kNombreLog;
}

bool AnotarEnLog(const QString& ruta, const QString& linea) {
    try {
        platform::agregarTextoPrivado(ruta, linea);
        return true;
    } catch (const platform::RunError&) {
        return false;
    }
}

int AvisoError(const platform::RunError& e, int botones, const QString& rutina) {
    // The log is opened before asking, so it exists afterwards even when nothing
    // is written; a log that cannot be opened only loses the line.
    const QString ruta = RutaLogAvisoError();
    bool abierto = true;
    try {
        QFile log;
        platform::abrirPrivadoParaAgregar(log, ruta);
    } catch (const platform::RunError&) {
        abierto = false;
    }
    if (e.number() == 0) {
        return 0;
    }
    const int resultado =
        ui::operador().msgBox(MensajeError(e), botones, TituloError(e, rutina, 2));
    if (abierto) {
        AnotarEnLog(ruta, lineaAhora(rutina, MensajeError(e), resultado));
    }
    return resultado;
}

int TratamientoErroresEn(const platform::RunError& e, int botones, const QString& rutina,
                         const QString& gLogErr) {
    if (e.number() == 0) {
        return 0;
    }
    const int resultado =
        ui::operador().msgBox(MensajeError(e), botones, TituloError(e, rutina, 5));
    const QString linea = lineaAhora(rutina, MensajeError(e), resultado);
    AnotarEnLog(RutaLogTratamiento(gLogErr), linea);
    return resultado;
}

QString MensajeErrorLib(const platform::RunError& e, const QString& rutina) {
    QString texto = QStringLiteral("Se produjo el error %1:\n%2")
                        .arg(QString::number(e.number()), platform::TrimBlancos(e.description()));
    if (e.nativeError() != 0) {
        texto += QStringLiteral("\nError nativo: %1").arg(e.nativeError());
    }
    if (!e.source().isEmpty()) {
        texto += QStringLiteral("\nOrigen: ") + e.source();
    }
    if (!rutina.isEmpty()) {
        texto += QStringLiteral("\nRutina: ") + rutina;
    }
    return texto;
}

int AvisoErrorLib(const platform::RunError& e, int botones, const QString& rutina) {
    if (e.number() == 0) {
        return 0;
    }
    const int resultado = ui::operador().msgBox(MensajeErrorLib(e, rutina), botones,
                                                QStringLiteral("Aviso al Operador"));
    AnotarEnLog(RutaLogAvisoError(), lineaAhora(rutina, MensajeError(e), resultado));
    return resultado;
}

platform::Reporter reporteAvisoError(const QString& rutina) {
    return [rutina](const platform::RunError& e) { return AvisoError(e, 18, rutina); };
}

platform::Reporter reporteAvisoErrorLib(const QString& rutina) {
    return [rutina](const platform::RunError& e) { return AvisoErrorLib(e, 18, rutina); };
}

platform::Reporter reporteTratamientoErrores(const QString& rutina,
                                             std::function<QString()> archivoLog) {
    return [rutina, archivoLog = std::move(archivoLog)](const platform::RunError& e) {
        return TratamientoErroresEn(e, 18, rutina, archivoLog ? archivoLog() : QString());
    };
}

}  // namespace ui
