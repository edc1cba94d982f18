// Opening, rebuilding and re-opening the connection of a DB_Dll.
#include "db/DB_Dll.h"
#include "db/DialogoAcceso.h"
#include "db/TextosSQL.h"
#include "platform/Equipo.h"
#include "platform/ErrorTrap.h"
#include "platform/Utilidades.h"
#include "ui/Operador.h"

namespace db {

namespace {

const QString kProveedorOracle = QStringLiteral("OraOLEDB.Oracle.1");

void cerrarSinError(ado::Connection& c) {
    try {
        c.Close();
    } catch (const platform::RunError&) {
    }
}

}  // namespace

void DB_Dll::armarCadena() {
    if (gServidor.contains(QLatin1Char('#'))) {
        gConnString = textos::cadenaOracle(gDBName, gUsuario, gUserPassWord);
        return;
    }
    gConnString.clear();
    gConnString += textos::cadenaSqlServer(gServidor, gDBName, gUsuario, gUserPassWord, gExtended);
}

bool DB_Dll::pedirParametros() {
    DialogoAcceso* d = dialogoAcceso();
    if (!d) {
        gOpenFlag = false;
        throw platform::RunError(
            kSinDialogoAcceso,
            QStringLiteral("Faltan los datos de conexion (servidor o usuario) y no hay dialogo "
                           "de acceso para pedirlos: indique @Server, @DbName, @Usuario y "
                           "@Password"),
            QStringLiteral("OpenServerADODB"));
    }
    d->cargar();
    d->escribir({gDBName, gServidor, gUsuario, gUserPassWord, 0});
    d->mostrarModal();
    if (d->Aceptar()) {
        gOpenFlag = true;
        const CamposAcceso c = d->leer();
        gDBName = c.TxtDbName;
        gServidor = c.TxtServidor;
        gUsuario = c.TxtUserId;
        gUserPassWord = c.TxtUserPassword;
        if (c.CboPlataformaDB > 0) {
            gProveedor = kProveedorOracle;
            if (!gServidor.contains(QLatin1Char('#'))) {
                gServidor += QLatin1Char('#');
            }
        } else {
            gProveedor = pSQLOLEDB();
        }
    } else {
        gOpenFlag = false;
    }
    d->descargar();
    return gOpenFlag;
}

void DB_Dll::OpenServerADODB(bool PideParametrosSQL, int lCursor, const QString& ConnString,
                             bool ValidaAdmin, bool MuestraError) {
    bool fin = false;
    bool reabierto = false;  // the close-and-retry of an open connection, once per call

    // What the operator (or silence) decides about a failed step.
    auto decidir = [&](const platform::RunError& e) -> int {
        auto cerrarYRepetir = [&]() {
            reabierto = true;
            cerrarSinError(*gCnn);
            return platform::kReintentar;
        };
        if (!MuestraError) {
            if (e.number() == ado::adErrObjectOpen && !reabierto) {
                return cerrarYRepetir();
            }
            gOpenFlag = false;
            return platform::kAbortar;
        }
        if (const ado::Error* error = gCnn->errors().primerError()) {
            const QString texto = textos::mensajeErrorConexion(
                *error, platform::nombreEjecutable(), gServidor, gUsuario);
            const int r = ui::operador().msgBox(texto, ui::mb::kYesNo + ui::mb::kCritical,
                                                textos::kTituloErrorConexion);
            if (r != ui::kYes) {
                gOpenFlag = false;
                return platform::kAbortar;
            }
            gCnn->errors().Clear();
            if (DialogoAcceso* d = dialogoAcceso()) {
                d->ocultar();
            }
            try {
                if (!pedirParametros()) {
                    return platform::kAbortar;
                }
            } catch (const platform::RunError& sinDialogo) {
                ui::operador().msgBox(sinDialogo.description(), ui::mb::kOKOnly,
                                      platform::nombreEjecutable());
                return platform::kAbortar;
            }
            armarCadena();
            return platform::kReintentar;
        }
        if (e.number() == ado::adErrObjectOpen && !reabierto) {
            return cerrarYRepetir();
        }
        ui::operador().msgBox(e.description(), ui::mb::kOKOnly, platform::nombreEjecutable());
        // A failure must not read as a connection: the flag only stays true when
        // the connection really is open.
        if (gCnn->State() != ado::adStateOpen) {
            gOpenFlag = false;
        }
        return platform::kAbortar;
    };

    const platform::ErrorTrap trap(decidir, platform::Honra::SoloReintentar);
    trap.run({
        [&] {
            gOpenFlag = true;
            if (gProveedor.isEmpty()) {
                gProveedor = pSQLOLEDB();
            }
        },
        [&] {
            if (platform::TrimBlancos(ConnString).isEmpty()) {
                armarCadena();
            } else {
                gConnString = ConnString;
            }
        },
        [&] {
            if (PideParametrosSQL) {
                if (!pedirParametros()) {
                    fin = true;
                    return;
                }
                armarCadena();
            }
        },
        [&] {
            if (fin) {
                return;
            }
            gCnn->CursorLocation = lCursor;
            gCnn->Open(gConnString, QString(), QString());
        },
        [&] {
            if (!fin && !ValidaAdmin) {
                gEsAdmin = true;
                fin = true;
            }
        },
        [&] {
            if (!fin && !platform::TrimBlancos(gDBName).isEmpty()) {
                gCnn->setDefaultDatabase(gDBName);
            } else {
                fin = true;
            }
        },
        [&] {
            if (fin || !ExisteTablaDB(QStringLiteral("TA_USUARIOS"))) {
                return;
            }
            if (!MuestraError) {
                gEsAdmin = true;
                return;
            }
            leerAdministrador(false);
        },
    });
}

void DB_Dll::leerAdministrador(bool IgnoraError) {
    const QString admin =
        DatosTabla(QStringLiteral("ta_usuarios"), gUsuario, QStringLiteral("Administrador"),
                   QStringLiteral("nombre"), ado::adBSTR, QString(), true, IgnoraError);
    gEsAdmin = platform::ValorNumerico(admin) == 1;
}

void DB_Dll::ReintentaConectar() {
    auto decidir = [this](const platform::RunError& e) -> int {
        if (e.number() == ado::adErrObjectClosed) {
            return platform::kIgnorar;  // closing what was already closed
        }
        gOpenFlag = false;
        if (e.number() == ado::kProviderFailure) {
            return platform::kAbortar;  // the server cannot be reached: say nothing
        }
        return TratamientoErrores(e, 18, QStringLiteral("AbrirRecordset"));
    };
    const platform::ErrorTrap trap(decidir);
    trap.run({
        [this] { gOpenFlag = false; },
        [this] { gCnn->CommandTimeout = 5; },
        [this] { gCnn->Close(); },
        // The object's own login: for the statistics object the main login would be
        // the wrong one.
        [this] { gCnn->Open(gCnn->ConnectionString, gUsuario, gUserPassWord); },
        [this] { gOpenFlag = true; },
    });
}

void DB_Dll::OpenLocalADODB(const QString& ConnString, const QString& CadenaID,
                            const QString& CadenaPWD) {
    QString clausulaClave;  // the database password clause, kept for the rest of the call
    bool cancelado = false;

    auto elegirArchivo = [&]() {
        CmdDlg.Titulo = QStringLiteral("Buscar Base de Datos");
        CmdDlg.Filtro = QStringLiteral("Base de Datos de Microsoft Access |*.MDB");
        CmdDlg.MostrarAbrir();
        if (CmdDlg.Cancelado) {
            cancelado = true;
            return;
        }
        gDBName = CmdDlg.NombreArchivo;
    };

    auto decidir = [&](const platform::RunError& e) -> int {
        if (const ado::Error* error = gCnn->errors().primerError()) {
            const QString estado = error->SQLState;
            if (estado == QLatin1String("3024") || estado == QLatin1String("3051") ||
                estado == QLatin1String("3044")) {
                elegirArchivo();
                return cancelado ? platform::kAbortar : platform::kReintentar;
            }
            if (estado == QLatin1String("3031")) {
                QString clave;
                if (gIgnoraPassWord.toBool()) {
                    clausulaClave = textos::clausulaClaveAccess(gUserPassWord);
                } else {
                    const auto r = ui::operador().passwordBox(
                        QStringLiteral("ingrese el password:"), QStringLiteral("Password Access"));
                    clausulaClave =
                        QStringLiteral(" ") + textos::clausulaClaveAccess(r.value_or(QString()));
                }
                return platform::kReintentar;
            }
        }
        ui::operador().msgBox(QString::number(e.number()) + QStringLiteral("  ") + e.description(),
                              ui::mb::kCritical, platform::nombreEjecutable());
        return platform::kAbortar;
    };

    // One step: a retry starts the member again from the file check.
    const platform::ErrorTrap trap(decidir, platform::Honra::SoloReintentar);
    trap.run({[&] {
        if (platform::TrimBlancos(gDBName).isEmpty()) {
            elegirArchivo();
            if (cancelado) {
                return;
            }
        }
        QString cadena = ConnString.isEmpty()
                             ? textos::cadenaAccess(gProveedor, gDBName, CadenaID, gUsuario,
                                                    CadenaPWD, gUserPassWord, gExtended)
                             : ConnString;
        cadena += clausulaClave;
        gConnString = cadena;
        gCnn->Open(cadena, QString(), QString());
    }});
}

}  // namespace db
