#include "access/ControlAcceso.h"

#include "access/AccesoDirecto.h"
#include "ado/Constantes.h"
#include "ui/ReporteErrores.h"
#include "db/DB_Dll.h"
#include "db/TextosSQL.h"
#include "platform/ErrorTrap.h"
#include "platform/Utilidades.h"
#include "ui/Operador.h"

#include <QFileInfo>
#include <QProcess>

namespace acceso {

namespace {}  // namespace

QString hintDe(Caja caja) {
    switch (caja) {
        case Caja::TxtUserId:
            return QStringLiteral("Ingrese el usuario");
        case Caja::TxtDbName:
            return QStringLiteral("ingrese el nombre de la base de datos");
        case Caja::TxtServidor:
            return QStringLiteral("ingrese el nombre del servidor e instancia");
        default:
            return {};
    }
}

bool MensajeInicial(QString& texto, Caja caja) {
    const QString hint = hintDe(caja);
    const QString recortado = platform::TrimBlancos(texto);
    if (recortado.isEmpty() || recortado == hint) {
        texto = hint;
        return true;
    }
    return false;
}

QString valorDe(const QString& texto, Caja caja) {
    const QString hint = hintDe(caja);
    return (!hint.isEmpty() && platform::TrimBlancos(texto) == hint) ? QString() : texto;
}

Orden ordenOdbc(const QString& carpeta, const QString& servidor, const QString& base) {
    const QString programa =
        ejecutableLocal(platform::BarraFinal(carpeta) + QStringLiteral("ODBC.exe"));
    if (!QFileInfo(programa).isFile()) {
        return {};
    }
    return Orden{
        programa,
        {QStringLiteral("Server=") + servidor + QStringLiteral(";DB=") + base + QLatin1Char(';')}};
}

ControlAcceso::ControlAcceso(RegistroBases registro, db::DB_Dll& db, IniciadorProcesos& iniciador)
    : registro_(std::move(registro)), db_(db), iniciador_(iniciador) {}

ControlAcceso::ControlAcceso() : ControlAcceso(RegistroBases(), db::principal()) {}

void ControlAcceso::llenarlist() {
    QStringList nombres;
    platform::ErrorTrap trap(ui::reporteAvisoError(QStringLiteral("FormLoad")));
    trap.run({
        [&] {
            lstBases.clear();
            lstBasesIndice = -1;
        },
        [&] {
            if (registro_.existe()) {
                nombres = registro_.nombres();
            }
        },
        [&] {
            lstBases = nombres;
            if (!lstBases.isEmpty()) {
                seleccionar(0);
            }
        },
    });
}

bool ControlAcceso::DatosBase(const QString& Nombre) {
    try {
        const auto entrada = registro_.buscar(Nombre);
        if (!entrada) {
            return false;
        }
        servidorGuardado = entrada->servidor;
        baseGuardada = entrada->baseDeDatos;
        usuarioGuardado = entrada->usuario;
        passwordGuardado = entrada->password;
        return true;
    } catch (const platform::RunError& e) {
        ui::AvisoErrorLib(e);
        return false;
    }
}

void ControlAcceso::seleccionar(int indice) {
    if (indice < 0 || indice >= lstBases.size()) {
        return;
    }
    lstBasesIndice = indice;
    AsignarDatosBase();
}

void ControlAcceso::AsignarDatosBase() {
    if (lstBasesIndice < 0 || lstBasesIndice >= lstBases.size()) {
        return;
    }
    DatosBase(platform::TrimBlancos(lstBases[lstBasesIndice]));
    QString servidor = servidorGuardado;
    const int dosPuntos = servidor.indexOf(QLatin1Char(':'));
    if (dosPuntos >= 0) {
        TxtPuerto = servidor.mid(dosPuntos + 1);
        servidor = platform::TrimBlancos(servidor.left(dosPuntos)).toUpper();
    }
    TxtServidor = servidor;
    TxtUserId.clear();
    TxtUserPassword.clear();
    TxtDbName = baseGuardada;
}

bool ControlAcceso::ExisteBaseDeDatos(const QString& Servidor, const QString& Dbname,
                                      const QString& Usuario, const QString& Password,
                                      const QString& Proveedor) {
    const auto cerrar = [this] {
        try {
            if (db_.gCnn->State() == ado::adStateOpen) {
                db_.gCnn->Close();
            }
        } catch (const platform::RunError&) {
        }
    };
    if (db_.gOpenFlag) {
        cerrar();
    }
    // Built as the database class builds its own, so a value holding ";" stays
    // one value; only the provider is the caller's.
    QString cadena = db::textos::cadenaSqlServer(Servidor, Dbname, Usuario, Password, QString());
    cadena = QStringLiteral("PROVIDER=") + Proveedor + cadena.mid(cadena.indexOf(QLatin1Char(';')));
    bool abierta = false;
    try {
        db_.gCnn->Open(cadena, {}, {});
        abierta = true;
    } catch (const platform::RunError&) {
    }
    cerrar();
    return abierta;
}

bool ControlAcceso::EjecutarCmdRegDB(const QString& Archivo, QString& ErrDevuelto) {
    const QStringList partes = QProcess::splitCommand(Archivo);
    try {
        if (partes.isEmpty()) {
            throw platform::RunError(platform::err::kInvalidCall, QStringLiteral("Orden vacia"));
        }
        iniciador_.ejecutarYEsperar(Orden{partes.first(), partes.mid(1)},
                                    Ventana::MinimizadaConFoco);
        return true;
    } catch (const platform::RunError&) {
        ErrDevuelto = QStringLiteral("Error al ejecutar el comando");
        return false;
    }
}

void ControlAcceso::iniciarOdbc() {
    // The helper lives beside the registry, which is the program folder unless
    // someone pointed the registry elsewhere.
    const Orden orden =
        ordenOdbc(QFileInfo(registro_.ruta()).absolutePath(), TxtServidor, TxtDbName);
    if (!orden.programa.isEmpty()) {
        iniciador_.iniciar(orden, Ventana::MinimizadaSinFoco);
    }
}

QString ControlAcceso::CmdLineaComando(const QString& carpeta) {
    try {
        return crearAccesoDirecto(carpeta);
    } catch (const platform::RunError& e) {
        ui::operador().msgBox(e.description(), ui::mb::kExclamation, QStringLiteral("Atencion"));
        return {};
    }
}

void ControlAcceso::escribir(const db::CamposAcceso& campos) {
    TxtDbName = campos.TxtDbName;
    TxtServidor = campos.TxtServidor;
    TxtUserId = campos.TxtUserId;
    TxtUserPassword = campos.TxtUserPassword;
    CboPlataformaDB = campos.CboPlataformaDB;
}

db::CamposAcceso ControlAcceso::leer() const {
    db::CamposAcceso campos;
    campos.TxtDbName = valorDe(TxtDbName, Caja::TxtDbName);
    campos.TxtServidor = valorDe(TxtServidor, Caja::TxtServidor);
    campos.TxtUserId = valorDe(TxtUserId, Caja::TxtUserId);
    campos.TxtUserPassword = TxtUserPassword;
    campos.CboPlataformaDB = CboPlataformaDB;
    return campos;
}

}  // namespace acceso
