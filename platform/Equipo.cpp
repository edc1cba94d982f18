#include "platform/Equipo.h"

#include "platform/RunError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

QString rutaEjecutable() {
    if (QCoreApplication::instance()) {
        return QCoreApplication::applicationFilePath();
    }
    // Before the application object exists (static set-up, some tools).
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

}  // namespace

QString NombreEquipo() {
    QString nombre = QSysInfo::machineHostName();
    // A fully qualified host name carries the domain; the workstation is its first label.
    const qsizetype punto = nombre.indexOf(QLatin1Char('.'));
    if (punto > 0) {
        nombre.truncate(punto);
    }
    return nombre;
}

QString NombreUsuarioWindows() {
#ifdef Q_OS_UNIX
    // The account the process runs as, not whatever the environment claims.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name) {
        return QString::fromLocal8Bit(pw->pw_name);
    }
#endif
    for (const char* var : {"USERNAME", "USER", "LOGNAME"}) {
        const QString v = QString::fromLocal8Bit(qgetenv(var));
        if (!v.isEmpty()) {
            return v;
        }
    }
    return {};
}

QString CarpetaTrabajo() {
    const QString datos = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString carpeta = QDir(datos).filePath(QStringLiteral("quillon/trabajo"));
    if (QDir().mkpath(carpeta) && QFileInfo(carpeta).isWritable()) {
        return carpeta;
    }
    // Without a usable home the system's temporary folder still takes logs.
    return QDir::tempPath();
}

void AbrirConAplicacion(const QString& ruta, int modo) {
    // The caller may have quoted a path with blanks for a command line; the
    // argument list below needs the bare path.
    QString limpia = ruta.trimmed();
    limpia.remove(QLatin1Char('"'));
    if (!QFileInfo::exists(limpia)) {
        throw RunError(err::kFileNotFound, QStringLiteral("No se encontró el archivo"), limpia);
    }
    // The desktop's opener starts the associated program; it takes the path as
    // one argument, so no shell ever reads it. A hidden start (mode 0) is not
    // something the desktop offers: the program opens as it chooses.
#if defined(Q_OS_WIN)
    const QString opener = QStringLiteral("explorer.exe");
    const QStringList args{QDir::toNativeSeparators(limpia)};
#elif defined(Q_OS_MACOS)
    const QString opener = QStringLiteral("open");
    const QStringList args =
        modo == 0 ? QStringList{QStringLiteral("-g"), limpia} : QStringList{limpia};
#else
    const QString opener = QStringLiteral("xdg-open");
    const QStringList args{limpia};
#endif
    if (!QProcess::startDetached(opener, args)) {
        throw RunError(err::kFileNotFound,
                       QStringLiteral("No hay un programa para abrir el archivo"), limpia);
    }
}

QString carpetaPrograma() {
    return QFileInfo(rutaEjecutable()).absolutePath();
}

QString nombreEjecutable() {
    return QFileInfo(rutaEjecutable()).completeBaseName();
}

}  // namespace platform
