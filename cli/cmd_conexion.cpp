// quillon conectar and quillon cfg: the start-up and the configuration store
// from the command line.
#include "app/Auditoria.h"
#include "app/Configuracion.h"
#include "app/Globales.h"
#include "app/Inicio.h"
#include "cli/Comandos.h"
#include "db/DB_Dll.h"

namespace cli {

namespace {

void conectar(const QString& texto) {
    abrirPrincipal(texto, Apertura::Inicio);
    const db::DB_Dll& base = db::principal();
    imprimir(QStringLiteral("servidor: ") + base.gServidor);
    imprimir(QStringLiteral("base: ") + base.gDBName);
    imprimir(QStringLiteral("usuario: ") + base.gUsuario);
    imprimir(QStringLiteral("administrador: ") +
             (base.gEsAdmin ? QStringLiteral("si") : QStringLiteral("no")));
    imprimir(QStringLiteral("estadisticas: ") + (db::estadisticas().gOpenFlag
                                                     ? QStringLiteral("conectada")
                                                     : QStringLiteral("sin conexion")));
    imprimir(QStringLiteral("tiempo de espera: ") + QString::number(app::gTiempoSQL));
    const app::RegistroAcceso& r = app::ultimoRegistroAcceso();
    if (r.grabado) {
        imprimir(QStringLiteral("acceso registrado: ") + r.sentencia);
    } else {
        imprimir(QStringLiteral("acceso registrado: ninguno"));
    }
}

void abrirEstadisticas() {
    app::AbrirEstadisticas();
    if (!db::estadisticas().gOpenFlag) {
        throw Fallo(QStringLiteral("no se pudo abrir la base de estadisticas en el servidor %1")
                        .arg(db::principal().gServidor));
    }
}

void cfgLeer(const QString& texto, const QString& clave, bool estadisticas) {
    abrirPrincipal(texto, Apertura::SoloConexion);
    const OperadorSinVentana operador;
    QString aux;
    QString valor;
    if (estadisticas) {
        abrirEstadisticas();
        valor = app::CfgQX(clave, aux);
    } else {
        valor = app::Cfg(clave, aux);
    }
    imprimir(valor);
    imprimir(aux);
}

void cfgEscribir(const QString& texto, const QString& clave, const QString& valor,
                 const QString& aux, const QString& grupo) {
    abrirPrincipal(texto, Apertura::SoloConexion);
    const OperadorSinVentana operador;
    abrirEstadisticas();
    if (app::gTablaConfiguracion.trimmed().isEmpty()) {
        app::gTablaConfiguracion = QStringLiteral("TA_CONFIGURACION");
    }
    if (!app::GrabaCfgQX(clave, valor, aux, false, grupo, true)) {
        throw Fallo(
            QStringLiteral("no se pudo grabar la clave %1 en la base de estadisticas").arg(clave));
    }
}

}  // namespace

void registrarConexion(CLI::App& app) {
    struct Opciones {
        std::string conexion;
        std::string clave;
        std::string valor;
        std::string aux;
        std::string grupo = "BaseDeDatos";
        bool estadisticas = false;
    };
    static Opciones op;

    CLI::App* con = app.add_subcommand(
        "conectar",
        "Ejecuta el inicio completo (conexion, estadisticas, configuracion, registro "
        "de acceso) y muestra su resultado");
    agregarOpcionConexion(con, op.conexion);
    con->callback([] { conectar(textoConexion(op.conexion)); });

    CLI::App* cfg = app.add_subcommand("cfg", "Lee o escribe una clave de TA_CONFIGURACION");
    cfg->require_subcommand(1);
    CLI::App* leer = cfg->add_subcommand("leer",
                                         "Muestra el valor de la clave y, en una segunda "
                                         "linea, su valor auxiliar");
    agregarOpcionConexion(leer, op.conexion);
    leer->add_option("clave", op.clave, "La clave")->required();
    leer->add_flag("--estadisticas", op.estadisticas,
                   "Lee la clave en la base de estadisticas (QX_ESTADISTICAS)");
    leer->callback([] {
        cfgLeer(textoConexion(op.conexion), QString::fromStdString(op.clave), op.estadisticas);
    });

    CLI::App* escribir = cfg->add_subcommand(
        "escribir", "Graba la clave en la base de estadisticas (QX_ESTADISTICAS)");
    agregarOpcionConexion(escribir, op.conexion);
    escribir->add_option("clave", op.clave, "La clave")->required();
    escribir->add_option("valor", op.valor, "El valor")->required();
    escribir->add_option("--aux", op.aux, "El valor auxiliar (vacio: se conserva el guardado)");
    escribir->add_option("--grupo", op.grupo, "El grupo de la clave")->capture_default_str();
    escribir->callback([] {
        cfgEscribir(textoConexion(op.conexion), QString::fromStdString(op.clave),
                    QString::fromStdString(op.valor), QString::fromStdString(op.aux),
                    QString::fromStdString(op.grupo));
    });
}

}  // namespace cli
