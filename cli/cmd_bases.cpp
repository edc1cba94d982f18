// quillon bases listar | registrar, quillon lanzar: the connection registry and
// the program launcher without windows.
#include "access/ControlAcceso.h"
#include "access/Lanzador.h"
#include "access/RegistroBases.h"
#include "app/Globales.h"
#include "app/Inicio.h"
#include "cli/Comandos.h"
#include "db/DB_Dll.h"
#include "platform/Equipo.h"

namespace cli {

namespace {

struct OpcionesBases {
    std::string registro;
    std::string servidor;
    std::string base;
    std::string usuario;
    std::string clave;
    std::string programa;
    std::string parametro;
    std::string conexion;
};

acceso::RegistroBases registroDe(const OpcionesBases& o) {
    return acceso::RegistroBases(q(o.registro));
}

void listar(const OpcionesBases& o) {
    for (const acceso::EntradaBase& e : registroDe(o).leer()) {
        if (!e.nombre.isEmpty()) {
            imprimir(e.nombre + QLatin1Char('\t') + e.baseDeDatos + QLatin1Char('\t') + e.servidor);
        }
    }
}

void registrar(const OpcionesBases& o) {
    QString clave = q(o.clave);
    if (o.clave.empty()) {
        clave = qEnvironmentVariable("QUILLON_CLAVE");
    }
    const OperadorSinVentana operador;  // no second try without someone to type

    acceso::ControlAcceso control(registroDe(o), db::principal());
    control.TxtServidor = q(o.servidor);
    control.TxtDbName = q(o.base);
    control.TxtUserId = q(o.usuario);
    control.TxtUserPassword = clave;
    const acceso::ResultadoRegistro r = control.CmdRegistrar();
    operador.imprimirMostrados();
    if (r != acceso::ResultadoRegistro::Registrada) {
        throw Fallo(
            QStringLiteral("la conexion no se registro en %1").arg(control.registro().ruta()));
    }
    imprimir(acceso::nombreRegistro(control.TxtDbName, control.TxtServidor));
}

void lanzar(const OpcionesBases& o) {
    acceso::ValoresLanzamiento valores;
    if (!o.conexion.empty() || qEnvironmentVariableIsSet("QUILLON_CONEXION")) {
        const app::ParametrosLanzamiento p = app::LeerParametros(textoConexion(o.conexion));
        valores = {p.Server, p.DbName, p.Usuario, p.Password, p.Usuario, app::inicio().gCaja};
    }
    OperadorSinVentana operador;
    operador.guion.respuestaPorDefecto(ui::kIgnore);  // a failed start goes on to its notice

    QString parametro = q(o.parametro);
    qint64 pid = 0;
    acceso::MenuExes(q(o.programa), parametro, pid, valores, platform::carpetaPrograma(),
                     acceso::iniciadorDelSistema());
    operador.imprimirMostrados();
    if (pid == 0) {
        throw Fallo(QStringLiteral("no se pudo iniciar %1").arg(q(o.programa)));
    }
    imprimir(QString::number(pid));
}

}  // namespace

void registrarBases(CLI::App& app) {
    auto o = std::make_shared<OpcionesBases>();
    const std::string ayudaRegistro =
        "Archivo del registro (por defecto QUILLON_BASES o BASES.TXT junto al programa)";

    CLI::App* bases = app.add_subcommand("bases", "Conexiones registradas (BASES.TXT)");
    bases->require_subcommand(1);

    CLI::App* lista =
        bases->add_subcommand("listar", "Muestra nombre, base y servidor de cada una");
    lista->add_option("--registro", o->registro, ayudaRegistro);
    lista->callback([o] { listar(*o); });

    CLI::App* alta = bases->add_subcommand(
        "registrar", "Prueba la conexion como el dialogo de acceso y la agrega al registro");
    alta->add_option("--servidor", o->servidor, "Servidor (y puerto tras \":\")")->required();
    alta->add_option("--base", o->base, "Base de datos")->required();
    alta->add_option("--usuario", o->usuario, "Usuario con que se prueba la conexion");
    alta->add_option("--clave", o->clave,
                     "Su contrasena (por defecto la variable QUILLON_CLAVE, que no queda a la "
                     "vista de otros usuarios)");
    alta->add_option("--registro", o->registro, ayudaRegistro);
    alta->callback([o] { registrar(*o); });

    CLI::App* lanza = app.add_subcommand(
        "lanzar", "Inicia otro programa de la familia con la conexion y el usuario actuales");
    lanza
        ->add_option("programa", o->programa,
                     "Nombre en la carpeta del programa, o \"SHELL\" y una ruta completa")
        ->required();
    lanza->add_option("--parametro", o->parametro, "Parametro adicional");
    agregarOpcionConexion(lanza, o->conexion);
    lanza->callback([o] { lanzar(*o); });
}

}  // namespace cli
