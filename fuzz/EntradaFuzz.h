#pragma once

// What the targets share: the input as text or as arguments, and a private
// folder for the readers that take a file (on tmpfs when the system has one, so
// millions of runs do not wear a disk), removed when the process ends.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace fuzz {

inline QByteArray bytes(const uint8_t* datos, size_t largo) {
    return QByteArray(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(largo));
}

inline QString texto(const uint8_t* datos, size_t largo) {
    return QString::fromUtf8(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(largo));
}

// The input's first `n` lines as arguments and the rest whole: lets one input
// choose both what a reader is asked and what it reads.
inline QStringList partir(const QByteArray& entrada, int n) {
    QStringList partes;
    qsizetype desde = 0;
    for (int i = 0; i < n; ++i) {
        const qsizetype fin = entrada.indexOf('\n', desde);
        if (fin < 0) {
            partes << QString::fromUtf8(entrada.mid(desde));
            desde = entrada.size();
            continue;
        }
        partes << QString::fromUtf8(entrada.mid(desde, fin - desde));
        desde = fin + 1;
    }
    partes << QString::fromUtf8(entrada.mid(desde));
    return partes;
}

// Also the home, settings, temporary and data folders of the process, so that
// no input reaches the user's own settings or servers.
inline const QString& carpeta() {
    static QTemporaryDir dir(QDir("/dev/shm").exists()
                                 ? QStringLiteral("/dev/shm/quillon-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/quillon-fuzz-XXXXXX"));
    static const QString ruta = [] {
        const QString r = dir.path();
        for (const char* sub : {"home", "config", "tmp", "datos"}) {
            QDir(r).mkpath(QString::fromLatin1(sub));
        }
        qputenv("HOME", QFile::encodeName(r + QStringLiteral("/home")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(r + QStringLiteral("/config")));
        qputenv("QUILLON_CONFIG", QFile::encodeName(r + QStringLiteral("/config")));
        qputenv("TEMP", QFile::encodeName(r + QStringLiteral("/tmp")));
        qputenv("TMPDIR", QFile::encodeName(r + QStringLiteral("/tmp")));
        qputenv("QUILLON_DATOS", QFile::encodeName(r + QStringLiteral("/datos")));
        return r;
    }();
    return ruta;
}

// Writes `contenido` to `nombre` in the private folder; its path.
inline QString archivo(const QString& nombre, const QByteArray& contenido) {
    const QString ruta = QDir(carpeta()).filePath(nombre);
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(contenido) != contenido.size()) {
        qFatal("cannot write the fuzz input to %s", qPrintable(ruta));
    }
    return ruta;
}

}  // namespace fuzz
