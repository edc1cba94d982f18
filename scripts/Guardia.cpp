#include "scripts/Guardia.h"

#include "platform/Ini.h"
#include "scripts/Lotes.h"
#include "ui/Operador.h"

#include <QCryptographicHash>

namespace scripts {

namespace {

const QString kPrefijoHash = QStringLiteral("sha256:");

QString claveConfigurada() {
    return platform::LeerIni(QString::fromLatin1(kIniClave), QString::fromLatin1(kSeccionClave),
                             QString::fromLatin1(kClaveClave), QStringLiteral("KXPT@"));
}

}  // namespace

bool esLineaDestructiva(const QString& linea) {
    if (!contieneAscii(linea, QLatin1StringView("drop table")) &&
        !contieneAscii(linea, QLatin1StringView("truncate table"))) {
        return false;
    }
    static const char* const kPermitidas[] = {
        "TRUNCATE TABLE AC_VentasFormTStock",
        "TRUNCATE TABLE MA_CUENTAS_SALDOS",
        "DROP TABLE #TTEmp",
    };
    for (const char* p : kPermitidas) {
        if (linea.contains(QLatin1String(p), Qt::CaseInsensitive)) {
            return false;
        }
    }
    return true;
}

bool esClaveBorrado(const QString& respuesta) {
    const QString clave = claveConfigurada();
    if (clave.startsWith(kPrefijoHash, Qt::CaseInsensitive)) {
        const QByteArray hash =
            QCryptographicHash::hash(respuesta.toUpper().toUtf8(), QCryptographicHash::Sha256);
        return QString::fromLatin1(hash.toHex())
                   .compare(clave.mid(kPrefijoHash.size()).trimmed(), Qt::CaseInsensitive) == 0;
    }
    return respuesta.compare(clave, Qt::CaseInsensitive) == 0;
}

bool pasaGuardia(const QString& linea, bool& PermitirBorrado) {
    if (PermitirBorrado || !esLineaDestructiva(linea)) {
        return true;
    }
    // A password box rather than a plain input box: the answer is never echoed.
    const auto respuesta = ui::operador().passwordBox(
        QStringLiteral("Ingresa la Clave para permitir ejecutar este comando..\r\n") + linea,
        QStringLiteral("Atencion"));
    if (!esClaveBorrado(respuesta.value_or(QString()))) {
        ui::operador().msgBox(
            QStringLiteral("SE HA DETECTADO UN COMANDO DE ELIMINACION DE TABLA... NO ESTA "
                           "PERMITIDO LA EJECUCION DE ESTOS COMANDOS...\r\nOPERACION ABORTADA!!!"),
            ui::mb::kOKOnly + ui::mb::kCritical, QStringLiteral("ATENCION!"));
        return false;
    }
    PermitirBorrado = true;
    return true;
}

}  // namespace scripts
