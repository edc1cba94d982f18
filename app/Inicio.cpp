#include "app/Inicio.h"

#include "app/Auditoria.h"
#include "app/ClavesPredeterminadas.h"
#include "app/Configuracion.h"
#include "app/Globales.h"
#include "app/MascaraConsultas.h"
#include "db/DB_Dll.h"
#include "platform/Equipo.h"
#include "platform/ErrorTrap.h"
#include "platform/Ini.h"
#include "platform/Utilidades.h"

#include <QCoreApplication>
#include <cmath>
#include <QDir>
#include <QStandardPaths>

namespace app {

namespace {

QString sinBarras(const QString& v) {
    return platform::Reemplazar(v, QStringLiteral("|"), QString());
}

}  // namespace

namespace {

bool esBlancoAscii(QChar c) {
    return c == QLatin1Char(' ') || (c >= QLatin1Char('\t') && c <= QLatin1Char('\r'));
}

// Where the value of `nombre` begins: just after the first place where the
// name (in any case) is followed by blanks and "=", so "@Usuario" is never
// read out of "@UsuarioLogeado". -1 when the name has no value.
qsizetype inicioValor(const QString& texto, const QString& nombre) {
    for (qsizetype i = texto.indexOf(nombre, 0, Qt::CaseInsensitive); i >= 0;
         i = texto.indexOf(nombre, i + 1, Qt::CaseInsensitive)) {
        qsizetype j = i + nombre.size();
        while (j < texto.size() && esBlancoAscii(texto[j])) {
            ++j;
        }
        if (j < texto.size() && texto[j] == QLatin1Char('=')) {
            return i + nombre.size();
        }
    }
    return -1;
}

}  // namespace

QString ValorParametro(const QString& texto, const QString& nombre, const QString& porDefecto) {
    // Searched by hand: a regular expression per name cost more than the rest
    // of reading the launch text.
    const qsizetype desde = inicioValor(texto, nombre);
    if (desde < 0) {
        return porDefecto;
    }
    const qsizetype fin = texto.indexOf(QLatin1Char(';'), desde);
    const QString valor = texto.mid(desde, fin < 0 ? -1 : fin - desde);
    return platform::TrimBlancos(platform::Reemplazar(valor, QStringLiteral("=")));
}

ParametrosLanzamiento LeerParametros(const QString& texto) {
    ParametrosLanzamiento p;
    p.ParametroAdicional = ValorParametro(texto, QStringLiteral("@ParametroAdicional"), {});
    p.Menu = ValorParametro(texto, QStringLiteral("@Menu"), {});
    p.Server = ValorParametro(texto, QStringLiteral("@Server"), {});
    p.DbName = ValorParametro(texto, QStringLiteral("@DbName"), {});
    p.Usuario = ValorParametro(texto, QStringLiteral("@Usuario"), {});
    p.Password = ValorParametro(texto, QStringLiteral("@Password"), {});
    p.UsuarioLogeado = ValorParametro(texto, QStringLiteral("@UsuarioLogeado"), {});
    p.Caja = ValorParametro(texto, QStringLiteral("@Caja"), QStringLiteral("1"));
    return p;
}

QString SeccionBaseDeDatos() {
    return platform::NombreEquipo().toUpper() + QStringLiteral("|") +
           platform::NombreUsuarioWindows().toUpper() + QStringLiteral("BaseDeDatos");
}

QString TextoDesdeIni() {
    const QString seccion = SeccionBaseDeDatos();
    const QString servidor =
        sinBarras(platform::LeerIni(kArchivoIni, seccion, QStringLiteral("Servidor"), QString()));
    const QString base =
        sinBarras(platform::LeerIni(kArchivoIni, seccion, QStringLiteral("DbName"), QString()));
    // Only a missing key falls back: a key written empty is an empty login.
    const QString usuario =
        sinBarras(credencialIni(seccion, QStringLiteral("Usuario"), usuarioPredeterminado(), true));
    const QString clave = sinBarras(
        credencialIni(seccion, QStringLiteral("UserPassWord"), clavePredeterminada(), true));
    return QStringLiteral("@server=") + servidor + QStringLiteral("; @dbname= ") + base +
           QStringLiteral("; @usuario= ") + usuario + QStringLiteral("; @Password= ") + clave +
           QStringLiteral("; @ParametroAdicional=; @Caja=1;kxpt@");
}

QString ClaveEquipo() {
    QString clave = platform::NombreEquipo().toUpper() + QStringLiteral("|") +
                    platform::NombreUsuarioWindows().toUpper();
    if (platform::TrimBlancos(clave).size() > 50) {
        clave = clave.left(50);
    }
    return clave;
}

QString NombreServidor(const QString& servidor) {
    QString s = servidor;
    const qsizetype barra = s.indexOf(QLatin1Char('/'));
    if (barra >= 0) {
        s = s.mid(barra + 1);
    }
    const qsizetype dosPuntos = s.indexOf(QLatin1Char(':'));
    if (dosPuntos >= 0) {
        s = s.left(dosPuntos);
    }
    return s;
}

QString LineaDeComandos() {
    if (!QCoreApplication::instance()) {
        return {};
    }
    return QCoreApplication::arguments().mid(1).join(QLatin1Char(' '));
}

QString CarpetaDatos() {
    QString carpeta = QString::fromLocal8Bit(qgetenv("QUILLON_DATOS"));
    if (carpeta.isEmpty()) {
        carpeta = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                      .filePath(QStringLiteral("quillon"));
    }
    QDir().mkpath(carpeta);
    return platform::BarraFinal(carpeta);
}

namespace {

db::DB_Dll& cargarLogin(const ParametrosLanzamiento& p) {
    db::DB_Dll& base = db::principal();
    base.gUsuario = p.Usuario;
    base.gDBName = p.DbName;
    base.gUserPassWord = p.Password;
    base.gServidor = NombreServidor(p.Server);
    return base;
}

}  // namespace

bool AbrirConexionDesdeTexto(const QString& texto) {
    const ParametrosLanzamiento p = LeerParametros(texto);
    db::DB_Dll& base = cargarLogin(p);
    base.OpenServerADODB(false, ado::adUseClient, QString(), true, false);
    const bool abierta = base.gOpenFlag && base.gCnn->State() == ado::adStateOpen;
    // A silent open takes every login for an administrator once TA_USUARIOS
    // exists; the command line must still send a common login through the
    // restricted views, so the flag is read as a shown open would read it.
    if (abierta && !platform::TrimBlancos(base.gDBName).isEmpty() &&
        base.ExisteTablaDB(QStringLiteral("TA_USUARIOS"))) {
        base.leerAdministrador(true);
    }
    return abierta;
}

bool AbrirConexionPrincipal(const QString& texto, const QString& CadenaConexion, int TipoCursor) {
    const ParametrosLanzamiento p = LeerParametros(texto);
    inicio().gParametroAdicional = p.ParametroAdicional;
    inicio().gMenu = p.Menu;
    inicio().gUsuarioLogeado = p.UsuarioLogeado;
    inicio().gCaja = p.Caja;
    db::DB_Dll& base = cargarLogin(p);
    const bool pedir =
        platform::TrimBlancos(p.Server).isEmpty() || platform::TrimBlancos(p.Usuario).isEmpty();
    base.OpenServerADODB(pedir, TipoCursor, CadenaConexion, true, true);
    return base.gOpenFlag;
}

void AbrirEstadisticas() {
    db::DB_Dll& est = db::estadisticas();
    bool abierta = false;
    // Until the key is read the time-out is the default one: a value that cannot
    // be read at all (an overflow) leaves it so, and the key as it was.
    double tiempo = 360;
    // An unreachable statistics server leaves the time-out at 360 and nothing else.
    const platform::ErrorTrap trap([](const platform::RunError&) { return platform::kIgnorar; });
    trap.run({
        [] { inicio().gTiempoSQL = 360; },
        [&] {
            if (est.gCnn->State() == ado::adStateOpen) {
                est.gCnn->Close();
            }
        },
        [&] {
            est.gProveedor = db::DB_Dll::pSQLOLEDB();
            est.gServidor = db::principal().gServidor;
            est.gDBName = kBaseEstadisticas;
            est.gUsuario = usuarioEstadisticas();
            est.gUserPassWord = claveEstadisticas();
            est.OpenServerADODB(false, ado::adUseClient, QString(), true, false);
            abierta = est.gOpenFlag;
        },
        [&] {
            if (abierta) {
                est.gCnn->setDefaultDatabase(kBaseEstadisticas);
            }
        },
        [&] {
            if (abierta) {
                QString aux;
                tiempo = std::nearbyint(
                    platform::ValorNumerico(CfgQX(QStringLiteral("TimeOut"), aux)));
            }
        },
        [&] {
            if (abierta && tiempo == 0) {
                GrabaCfgQX(QStringLiteral("TimeOut"), 0, QString(), true,
                           QStringLiteral("BaseDeDatos"), true);
            }
        },
        // A time-out the connection cannot take (0, negative, beyond a 16-bit
        // count of seconds) is the default one.
        [&] { inicio().gTiempoSQL = tiempo >= 1 && tiempo <= 32767 ? static_cast<int>(tiempo) : 360; },
    });
}

bool InicioSistema(bool DesdeIni, const QString& Parametros, const QString& CadenaConexion,
                   int TipoCursor) {
    db::DB_Dll& base = db::principal();
    QString texto;
    bool yaAbierta = false;
    bool sinConexion = false;
    bool terminado = false;
    // An invalid call is passed over; any other error ends start-up quietly.
    const platform::ErrorTrap trap([](const platform::RunError& e) {
        return e.number() == platform::err::kInvalidCall ? platform::kIgnorar : platform::kAbortar;
    });
    auto activo = [&] { return !yaAbierta && !sinConexion; };
    trap.run({
        [] {
            if (inicio().gCarpetaPrograma.isEmpty()) {
                inicio().gCarpetaPrograma = platform::BarraFinal(platform::carpetaPrograma());
            }
        },
        [] {
            configuracion().gColorLetra = 0;
            configuracion().gColorFondo = 16777215;
        },
        [&] { texto = Parametros.isEmpty() ? LineaDeComandos() : Parametros; },
        [&] {
            if (DesdeIni && platform::TrimBlancos(texto).isEmpty()) {
                texto = TextoDesdeIni();
            }
        },
        [] { inicio().gClaveEquipo = ClaveEquipo(); },
        [] {
            inicio().gBarrasPlanas = platform::ValorNumerico(platform::LeerIni(
                kArchivoIni, inicio().gClaveEquipo, QStringLiteral("FlatToolbars"), QStringLiteral("1")));
        },
        [&] { yaAbierta = base.gOpenFlag; },
        [&] {
            if (activo()) {
                sinConexion = !AbrirConexionPrincipal(texto, CadenaConexion, TipoCursor);
            }
        },
        [&] {
            if (activo()) {
                AbrirEstadisticas();
            }
        },
        [&] {
            if (activo()) {
                inicio().gUsuarioLogeado = base.gUsuario;
                base.gCnn->CommandTimeout = inicio().gTiempoSQL;
                base.gCnn->setIsolationLevel(ado::adXactReadUncommitted);
            }
        },
        [&] {
            if (!sinConexion && base.gDBName.isEmpty()) {
                RegistrarAcceso(QString());
                terminado = true;
            }
        },
        [&] {
            if (!sinConexion && !terminado) {
                base.gCnn->setDefaultDatabase(base.gDBName);
            }
        },
        [&] {
            if (!sinConexion && !terminado) {
                AjustesConsultas& c = ajustesConsultas();
                c.gCnnString = base.gConnString;
                c.gUsarMascarasConsultas = true;
                c.gRutaMascaraConsultas = CarpetaDatos() + QStringLiteral("consultas.qxd");
            }
        },
        [&] {
            if (!sinConexion && !terminado &&
                !ExisteArchivo(ajustesConsultas().gRutaMascaraConsultas)) {
                CrearMascaraConsultas(ajustesConsultas().gRutaMascaraConsultas);
            }
        },
        [&] {
            if (!sinConexion && !terminado) {
                base.gCnn->setDefaultDatabase(base.gDBName);
                if (!base.gDBName.isEmpty()) {
                    CargarConfiguracion(inicio().gCarpetaPrograma);
                }
            }
        },
        [&] {
            if (!sinConexion && !terminado) {
                RegistrarAcceso(QString());
            }
        },
    });
    return !sinConexion && base.gOpenFlag;
}

}  // namespace app
