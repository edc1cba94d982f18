// "Registrar" of the access dialog: test the connection in the boxes and, when
// it works, append it to the registry.
#include "access/ControlAcceso.h"
#include "ado/Constantes.h"
#include "ui/ReporteErrores.h"
#include "db/DB_Dll.h"
#include "platform/ErrorTrap.h"
#include "platform/Utilidades.h"
#include "ui/Operador.h"

namespace acceso {

namespace {

// Errors passed over silently: a close of a closed connection and the answers
// of the older service-start path ("already running" and its kin).
bool esErrorTolerado(long numero) {
    return numero == ado::adErrObjectClosed || numero == -2147023840 || numero == 1056 ||
           numero == 440 || numero == 20480;
}

void avisoInicioFallido(const platform::RunError& e) {
    ui::operador().msgBox(QStringLiteral("SQL Server start failed.  ") + QLatin1Char('\r') +
                              QStringLiteral("SQL-DMO error:  ") + QString::number(e.number()) +
                              QLatin1Char(' ') + e.description(),
                          ui::mb::kOKOnly);
}
}  // namespace

ResultadoRegistro ControlAcceso::CmdRegistrar() {
    // A hint left in a box is not a value.
    TxtServidor = platform::TrimBlancos(valorDe(TxtServidor, Caja::TxtServidor));
    TxtUserId = platform::TrimBlancos(valorDe(TxtUserId, Caja::TxtUserId));
    TxtUserPassword = platform::TrimBlancos(TxtUserPassword);
    TxtDbName = platform::TrimBlancos(valorDe(TxtDbName, Caja::TxtDbName));

    const QString nombre = nombreRegistro(TxtDbName, TxtServidor);
    bool registrada = false;
    try {
        // The same database and server typed in another case is the same connection.
        if (registro_.buscar(nombre, true)) {
            ui::operador().msgBox(QStringLiteral("La conexion que intenta registrar ya existe "),
                                  ui::mb::kInformation, QStringLiteral("Atencion"));
            return ResultadoRegistro::YaExiste;
        }
    } catch (const platform::RunError& e) {
        ui::AvisoErrorLib(e);
    }
    for (const QString& campo : {nombre, TxtDbName, TxtServidor}) {
        const QString motivo = RegistroBases::motivoCampoInvalido(campo);
        if (!motivo.isEmpty()) {
            ui::operador().msgBox(
                QStringLiteral("No se puede registrar la conexion: \"%1\" %2").arg(campo, motivo),
                ui::mb::kExclamation, QStringLiteral("Atencion"));
            return ResultadoRegistro::DatoInvalido;
        }
    }

    bool sinConexion = false;
    bool existe = false;
    const auto reporter = [&](bool alFinal) {
        return [&, alFinal](const platform::RunError& e) -> int {
            if (esErrorTolerado(e.number())) {
                return platform::kIgnorar;
            }
            avisoInicioFallido(e);
            // Before the registration an error skips to the helper and the list;
            // there, it moves on (repeating the step could loop forever).
            return alFinal ? platform::kIgnorar : platform::kAbortar;
        };
    };

    platform::ErrorTrap(reporter(false))
        .run({
            [&] {
                const QString base = TxtDbName.toUpper();
                existe = ExisteBaseDeDatos(TxtServidor, base, base, base, db::DB_Dll::pSQLOLEDB());
            },
            [&] {
                if (!existe && db_.gOpenFlag) {
                    db_.gCnn->Close();
                }
            },
            [&] {
                if (existe) {
                    return;
                }
                db_.gServidor = TxtServidor;
                db_.gUsuario = TxtUserId;
                db_.gUserPassWord = TxtUserPassword;
                db_.gDBName = TxtDbName;
                db_.OpenServerADODB(false, ado::adUseClient, QString(), true, true);
                if (!db_.gOpenFlag) {
                    sinConexion = true;
                }
            },
            [&] {
                if (sinConexion) {
                    return;  // nothing is registered that could not be reached
                }
                registro_.registrar(nombre, TxtDbName, TxtDbName, TxtDbName, TxtServidor);
                registrada = true;
            },
        });
    if (sinConexion) {
        ui::operador().msgBox(QStringLiteral("NO SE PUDO CONECTAR AL SERVIDOR ") + TxtServidor +
                                  QStringLiteral(" VERIFIQUE EL NOMBRE DE USUARIO Y PASSWORD "
                                                 "INGRESADO"),
                              ui::mb::kInformation, QStringLiteral("AVISO AL OPERADOR"));
        return ResultadoRegistro::SinConexion;
    }

    platform::ErrorTrap(reporter(true))
        .run({
            [&] { iniciarOdbc(); },
            [&] { db_.gCnn->Close(); },
            [&] { llenarlist(); },
        });
    return registrada ? ResultadoRegistro::Registrada : ResultadoRegistro::Error;
}

}  // namespace acceso
