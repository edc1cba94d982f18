// quillon conectar and quillon cfg: the start-up and the configuration store
// from the command line.
#include "app/Auditoria.h"
#include "app/Configuracion.h"
#include "app/Globales.h"
#include "app/Inicio.h"
#include "cli/Comandos.h"
#include "db/DB_Dll.h"
#include "db/TextosSQL.h"

#include <optional>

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
    imprimir(QStringLiteral("tiempo de espera: ") + QString::number(app::inicio().gTiempoSQL));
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

// What a key already holds besides its value: its group and its business-policy
// flag, kept unless the command gives new ones (a new key gets the defaults).
struct Clasificacion {
    QString grupo = QStringLiteral("BaseDeDatos");
    bool politica = false;
};

Clasificacion clasificacionGuardada(const QString& clave) {
    Clasificacion c;
    db::DB_Dll& est = db::estadisticas();
    ado::Recordset rs;
    est.AbrirRecordset(QStringLiteral("SELECT Grupo, PoliticaNegocio FROM ") +
                           app::configuracion().gTablaConfiguracion + QStringLiteral(" WHERE Clave = N'") +
                           db::textos::dentroDeComillas(clave.trimmed().toUpper()) +
                           QStringLiteral("'"),
                       rs, est.gCnn.get());
    if (rs.State() == ado::adStateOpen && !rs.EOF_()) {
        c.grupo = rs[QStringLiteral("Grupo")].Value().toString();
        c.politica = rs[QStringLiteral("PoliticaNegocio")].Value().toBool();
    }
    if (rs.State() == ado::adStateOpen) {
        est.CierraRecordset(rs);
    }
    return c;
}

void cfgEscribir(const QString& texto, const QString& clave, const QString& valor,
                 const QString& aux, const std::optional<QString>& grupo,
                 std::optional<bool> politica) {
    abrirPrincipal(texto, Apertura::SoloConexion);
    const OperadorSinVentana operador;
    abrirEstadisticas();
    if (app::configuracion().gTablaConfiguracion.trimmed().isEmpty()) {
        app::configuracion().gTablaConfiguracion = QStringLiteral("TA_CONFIGURACION");
    }
    Clasificacion c = clasificacionGuardada(clave);
    c.grupo = grupo.value_or(c.grupo);
    c.politica = politica.value_or(c.politica);
    if (!app::GrabaCfgQX(clave, valor, aux, c.politica, c.grupo, true)) {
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
        std::string grupo;
        bool politica = false;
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
    CLI::Option* grupo = escribir->add_option(
        "--grupo", op.grupo,
        "El grupo de la clave (por defecto el guardado; BaseDeDatos en una clave nueva)");
    CLI::Option* politica = escribir->add_option(
        "--politica-negocio", op.politica,
        "Marca de politica de negocio: SI o NO (por defecto la guardada; NO en una clave nueva)");
    politica->transform(CLI::Transformer(
        std::map<std::string, std::string>{{"SI", "true"}, {"NO", "false"}}, CLI::ignore_case));
    escribir->callback([grupo, politica] {
        cfgEscribir(textoConexion(op.conexion), QString::fromStdString(op.clave),
                    QString::fromStdString(op.valor), QString::fromStdString(op.aux),
                    grupo->count() > 0 ? std::optional(QString::fromStdString(op.grupo))
                                       : std::nullopt,
                    politica->count() > 0 ? std::optional(op.politica) : std::nullopt);
    });
}

}  // namespace cli
