#include "ado/demo/Demo.h"

#include "ado/Connection.h"
#include "ado/embedded/Embebido.h"
#include "ado/embedded/Servidor.h"
#include "platform/RunError.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

namespace ado::demo {

namespace {

// Runs the batches of one database as the administrator, in one transaction, so
// that a failing batch leaves nothing half-made behind it.
void ejecutarLotes(const QString& base, const QString& claveAdmin, const QStringList& lotes) {
    Connection cn;
    cn.Open(cadenaSqlServer(Lanzamiento{kServidor, base, {}, {}}), kAdministrador, claveAdmin);
    cn.BeginTrans();
    for (qsizetype i = 0; i < lotes.size(); ++i) {
        try {
            cn.Execute(lotes[i], nullptr, adExecuteNoRecords);
        } catch (const platform::RunError& e) {
            const QString primera = lotes[i].section(u'\n', 0, 0).trimmed();
            throw platform::RunError(e.number(),
                                     QStringLiteral("%1 (base %2, lote %3: %4)")
                                         .arg(e.description(), base)
                                         .arg(i + 1)
                                         .arg(primera),
                                     e.source(), e.nativeError());
        }
    }
    cn.CommitTrans();
}

}  // namespace

const QString kIdioma = QStringLiteral("Español");

bool existe() {
    return embedded::esServidorLocal(kServidor);
}

Lanzamiento crear(const QString& claveAdmin, const QString& usuarioEstadisticas,
                  const QString& claveEstadisticas, const QString& claveOperador) {
    embedded::crearServidor(kServidor);
    try {
        embedded::crearBase(kServidor, kBase);
        embedded::crearBase(kServidor, kBaseEstadisticas);
        // The family writes dates day first: its logins read them so (SET LANGUAGE).
        embedded::crearLogin(kServidor, kAdministrador, claveAdmin, true, kIdioma);
        embedded::crearLogin(kServidor, usuarioEstadisticas, claveEstadisticas, false, kIdioma);
        embedded::crearLogin(kServidor, kOperador,
                             claveOperador.isEmpty() ? generarClave() : claveOperador, false,
                             kIdioma);
        ejecutarLotes(kBase, claveAdmin, lotesBasePrincipal() << lotePermisosBase(kOperador));
        ejecutarLotes(kBaseEstadisticas, claveAdmin,
                      lotesEstadisticas() << lotePermisosEstadisticas(usuarioEstadisticas));
    } catch (...) {
        // A half-made demo would pass for a finished one on the next run.
        embedded::cortarConexiones(kServidor);
        const QString carpeta = embedded::carpetaServidor(kServidor);
        if (!carpeta.isEmpty()) {
            QDir(carpeta).removeRecursively();
        }
        throw;
    }
    return Lanzamiento{kServidor, kBase, kAdministrador, claveAdmin};
}

Lanzamiento restablecerAdministrador(const QString& claveAdmin) {
    embedded::crearLogin(kServidor, kAdministrador, claveAdmin, true, kIdioma);
    return Lanzamiento{kServidor, kBase, kAdministrador, claveAdmin};
}

Lanzamiento lanzamientoOperador(const QString& claveOperador) {
    return Lanzamiento{kServidor, kBase, kOperador, claveOperador};
}

QString generarClave() {
    // No look-alike characters (0/O, 1/l/I): the password is read off a screen.
    static const QString alfabeto =
        QStringLiteral("abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString clave;
    for (int i = 0; i < 16; ++i) {
        clave += alfabeto.at(QRandomGenerator::system()->bounded(alfabeto.size()));
    }
    return clave;
}

QString archivoLanzamiento() {
    return QDir(embedded::raizDatos()).filePath(QStringLiteral("lanzamiento-DEMO.txt"));
}

void guardarTexto(const QString& ruta, const QString& texto) {
    const auto soloDueno = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile archivo(ruta);
    // Created with the owner's rights only; an existing file is narrowed first.
    if (archivo.exists() && !archivo.setPermissions(soloDueno)) {
        throw platform::RunError(platform::err::kPermissionDenied,
                                 QStringLiteral("No se puede proteger el archivo %1").arg(ruta));
    }
    if (!archivo.open(QIODevice::WriteOnly | QIODevice::Truncate, soloDueno)) {
        throw platform::RunError(platform::err::kPathNotFound,
                                 QStringLiteral("No se puede escribir el archivo %1: %2")
                                     .arg(ruta, archivo.errorString()));
    }
    const QByteArray datos = (texto + u'\n').toUtf8();
    if (archivo.write(datos) != datos.size() || !archivo.flush()) {
        throw platform::RunError(platform::err::kPathNotFound,
                                 QStringLiteral("No se puede escribir el archivo %1: %2")
                                     .arg(ruta, archivo.errorString()));
    }
}

QString archivoLanzamientoOperador() {
    return QDir(embedded::raizDatos()).filePath(QStringLiteral("lanzamiento-DEMO-operador.txt"));
}

std::optional<QString> lanzamientoGuardado() {
    QFile archivo(archivoLanzamiento());
    if (!archivo.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QString texto = QString::fromUtf8(archivo.readAll()).trimmed();
    if (texto.isEmpty()) {
        return std::nullopt;
    }
    return texto;
}

}  // namespace ado::demo
