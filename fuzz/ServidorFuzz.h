#pragma once

// A local server on tmpfs for the targets that run SQL: "FUZZ", with database
// "Gestion" and the administrator login "admin" / "clave". Its files go back to
// their first state on demand, so what one input created does not stay for
// ever (the targets restore them every so many inputs: opening a connection
// costs a password hash, too much to pay for each input).
#include "ado/embedded/Embebido.h"
#include "fuzz/EntradaFuzz.h"

namespace fuzz {

inline const QString kServidor = QStringLiteral("FUZZ");
inline const QString kBase = QStringLiteral("Gestion");

inline void copiarCarpeta(const QString& desde, const QString& hacia) {
    QDir(hacia).removeRecursively();
    QDir().mkpath(hacia);
    QFile::setPermissions(hacia, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const QString& f : QDir(desde).entryList(QDir::Files)) {
        if (!QFile::copy(QDir(desde).filePath(f), QDir(hacia).filePath(f))) {
            qFatal("cannot copy %s", qPrintable(f));
        }
    }
}

inline QString carpetaServidor() {
    return QDir(carpeta()).filePath(QStringLiteral("datos/") + kServidor);
}

inline QString carpetaLimpia() {
    return QDir(carpeta()).filePath(QStringLiteral("limpio"));
}

// Makes the server the first time; puts its first files back every other time.
// No connection to it may be open.
inline void servidorLimpio() {
    static const bool creado = [] {
        carpeta();  // the private data root, before anything is made in it
        ado::embedded::crearServidor(kServidor);
        ado::embedded::crearBase(kServidor, kBase);
        ado::embedded::crearLogin(kServidor, QStringLiteral("admin"), QStringLiteral("clave"),
                                  true);
        copiarCarpeta(carpetaServidor(), carpetaLimpia());
        return true;
    }();
    (void)creado;
    copiarCarpeta(carpetaLimpia(), carpetaServidor());
}

}  // namespace fuzz
