#include "access/AccesoDirecto.h"

#include "platform/RunError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace acceso {

namespace {

// The escapes of a desktop-file string value, applied after the Exec quoting.
QString escaparValor(const QString& texto) {
    QString salida;
    for (QChar c : texto) {
        switch (c.unicode()) {
            case '\\':
                salida += QStringLiteral("\\\\");
                break;
            case '\n':
                salida += QStringLiteral("\\n");
                break;
            case '\r':
                salida += QStringLiteral("\\r");
                break;
            case '\t':
                salida += QStringLiteral("\\t");
                break;
            default:
                salida += c;
        }
    }
    return salida;
}

[[noreturn]] void fallo(const QString& motivo) {
    throw platform::RunError(platform::err::kPathNotFound,
                             QStringLiteral("No se pudo crear el acceso directo: %1").arg(motivo),
                             QStringLiteral("CmdLineaComando"));
}

}  // namespace

QString citarExec(const QString& argumento) {
    // Quoting every argument is always allowed and spares deciding which
    // characters are reserved.
    QString citado;
    for (QChar c : argumento) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\')) {
            citado += QLatin1Char('\\');
        }
        citado += c;
        if (c == QLatin1Char('%')) {
            citado += QLatin1Char('%');
        }
    }
    return escaparValor(QLatin1Char('"') + citado + QLatin1Char('"'));
}

QString iconoPrograma(const QString& programa) {
    return QDir(QFileInfo(programa).absolutePath()).filePath(QStringLiteral("Styles/quillon.svg"));
}

QString textoEntradaEscritorio(const QString& programa) {
    return QStringLiteral(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Version=1.0\n"
               "Name=%1\n"
               "Exec=%2\n"
               "Path=%3\n"
               "Icon=%4\n"
               "Terminal=false\n")
        .arg(nombreAccesoDirecto(), citarExec(programa),
             escaparValor(QDir::toNativeSeparators(QFileInfo(programa).absolutePath())),
             escaparValor(QDir::toNativeSeparators(iconoPrograma(programa))));
}

QString crearAccesoDirecto(const QString& carpeta, const QString& programa) {
#ifdef Q_OS_WIN
    // Windows needs a shell link (.lnk), which this build does not write.
    fallo(QStringLiteral("este sistema necesita un acceso directo .lnk"));
#endif
    QString destino = carpeta;
    if (destino.isEmpty()) {
        destino = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    }
    if (destino.isEmpty()) {
        fallo(QStringLiteral("no hay una carpeta de escritorio"));
    }
    if (!QDir().mkpath(destino)) {
        fallo(QStringLiteral("no se pudo crear la carpeta %1").arg(destino));
    }
    const QString objetivo =
        programa.isEmpty() ? QCoreApplication::applicationFilePath() : programa;
    const QString ruta = QDir(destino).filePath(nombreAccesoDirecto() + QStringLiteral(".desktop"));
    QSaveFile archivo(ruta);
    if (!archivo.open(QIODevice::WriteOnly)) {
        fallo(QStringLiteral("%1: %2").arg(ruta, archivo.errorString()));
    }
    archivo.write(textoEntradaEscritorio(objetivo).toUtf8());
    if (!archivo.commit()) {
        fallo(QStringLiteral("%1: %2").arg(ruta, archivo.errorString()));
    }
    // Desktops only start entries that are marked executable.
    QFile::setPermissions(ruta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                    QFile::ExeOther);
    return ruta;
}

}  // namespace acceso
