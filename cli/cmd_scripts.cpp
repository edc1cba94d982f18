// quillon script / quillon verificar: the script runner and the database upgrade
// without windows. Questions the operator would answer are answered as a careful
// operator would (no to "keep showing errors", leave after a run-time error),
// and the outcome is printed: the error file and whether errors were logged.
#include "cli/Comandos.h"
#include "platform/TextoPlano.h"
#include "platform/Equipo.h"
#include "scripts/Ejecutar.h"
#include "scripts/ProgresoTerminal.h"
#include "scripts/Verifica.h"

#include <QFileInfo>

#include <optional>

namespace cli {

namespace {

QString siNo(bool b) {
    return b ? QStringLiteral("SI") : QStringLiteral("NO");
}

// Prints one run's outcome; true when it went clean.
bool informar(const scripts::ResultadoEjecutar& r, const QString& ruta) {
    imprimir(QStringLiteral("Script: ") + platform::textoImprimible(ruta));
    imprimir(QStringLiteral("Archivo de errores: ") + r.archivoErrores);
    imprimir(QStringLiteral("Errores registrados: ") + siNo(r.erroresRegistrados));
    if (r.erroresSinRegistrar > 0) {
        imprimir(QStringLiteral("Errores sin registrar: %1 (no se pudo escribir el archivo de "
                                "errores: %2)")
                     .arg(r.erroresSinRegistrar)
                     .arg(platform::textoImprimible(r.falloArchivoErrores)));
    }
    if (r.erroresSentencia > 0) {
        imprimir(QStringLiteral("Errores de sentencias: %1").arg(r.erroresSentencia));
    }
    if (r.rechazado) {
        imprimir(QStringLiteral("Ejecucion rechazada: comando de eliminacion de tabla sin clave"));
    }
    if (r.detenido) {
        imprimir(QStringLiteral("Detenido en el error %1: %2")
                     .arg(r.errorNativo)
                     .arg(platform::textoImprimible(r.descripcionError)));
    }
    if (r.abandonado) {
        imprimir(QStringLiteral("Ejecucion abandonada por un error"));
    }
    return !r.erroresRegistrados && r.erroresSinRegistrar == 0 && !r.rechazado && !r.detenido &&
           !r.abandonado && r.erroresSentencia == 0;
}

struct ArgsScript {
    std::string archivo;
    std::string filtro;
    bool permitirBorrado = false;
    std::string clave;
    bool porSentencia = false;
    bool detener = false;
    std::string conexion;
};

void correrScript(const ArgsScript& a) {
    abrirPrincipal(textoConexion(a.conexion), Apertura::Inicio);
    // The password may come from the environment, where other users' process
    // listings cannot see it as they can see the command line.
    std::optional<QString> clave;
    if (!a.clave.empty()) {
        clave = QString::fromStdString(a.clave);
    } else if (!a.permitirBorrado && qEnvironmentVariableIsSet("QUILLON_CLAVE_BORRADO")) {
        clave = qEnvironmentVariable("QUILLON_CLAVE_BORRADO");
    }
    // The deletion password, if any, answers the question that asks for it.
    OperadorSinVentana operador;
    operador.guion.responderTexto(clave);
    scripts::ProgresoTerminal progreso;
    scripts::OpcionesEjecutar opciones;
    opciones.detenerEnError = a.detener;
    opciones.mensajeFinal = false;
    bool permitir = a.permitirBorrado;
    const QString ruta = QString::fromStdString(a.archivo);
    const scripts::ResultadoEjecutar r = scripts::Ejecutar(
        ruta, &progreso, QString::fromStdString(a.filtro), permitir, a.porSentencia, opciones);
    progreso.terminar();
    operador.imprimirMostrados();
    if (!informar(r, ruta)) {
        estadoSalida() = 1;
    }
}

struct ArgsVerificar {
    scripts::OpcionesVerifica o;
    std::string conexion;
};

void correrVerificar(ArgsVerificar a) {
    abrirPrincipal(textoConexion(a.conexion), Apertura::Inicio);
    OperadorSinVentana operador;
    operador.guion.responderTexto(std::nullopt);
    const scripts::OpcionesVerifica& o = a.o;
    scripts::ProgresoTerminal progreso;
    scripts::Verifica verifica(&progreso);
    scripts::OpcionesEjecutar opciones;
    opciones.mensajeFinal = false;
    verifica.setOpcionesEjecutar(opciones);
    const scripts::ResultadoVerifica r = verifica.ejecutar(o);
    progreso.terminar();
    operador.imprimirMostrados();
    bool limpio = r.completo;
    if (r.tablaCreada) {
        imprimir(QStringLiteral("Tabla creada: V_TA_Percepcion"));
    }
    for (const auto& s : r.scripts) {
        limpio = informar(s.resultado, s.ruta) && limpio;
    }
    imprimir(r.completo ? QStringLiteral("PROCESO FINALIZADO")
                        : QStringLiteral("Proceso abandonado por un error"));
    if (!limpio) {
        estadoSalida() = 1;
    }
}

}  // namespace

void registrarScripts(CLI::App& app) {
    auto a = std::make_shared<ArgsScript>();
    CLI::App* script = app.add_subcommand(
        "script", "Ejecuta un script SQL en la base (lotes separados por GO o /)");
    script->add_option("archivo", a->archivo, "Archivo del script")->required();
    script->add_option("--filtro", a->filtro, "Ejecuta solo los lotes que contienen este texto");
    CLI::Option* permitir = script->add_flag("--permitir-borrado", a->permitirBorrado,
                                             "Permite DROP TABLE / TRUNCATE TABLE sin clave");
    script
        ->add_option("--clave", a->clave,
                     "Clave para permitir comandos de eliminacion de tabla (o la variable "
                     "QUILLON_CLAVE_BORRADO)")
        ->excludes(permitir);
    script->add_flag("--por-sentencia", a->porSentencia,
                     "Una sentencia por linea (INSERT al momento, bloques IF NOT EXISTS)");
    script->add_flag("--detener-en-error", a->detener,
                     "Se detiene en el primer error del servidor y deshace la transaccion abierta");
    agregarOpcionConexion(script, a->conexion);
    script->callback([a] { correrScript(*a); });

    auto v = std::make_shared<ArgsVerificar>();
    // Each step of the window has its tick and each path box its option, with
    // the window's defaults (the program's folder and the family's file names).
    v->o = scripts::Verifica::opcionesPorDefecto(platform::carpetaPrograma());
    scripts::OpcionesVerifica& o = v->o;
    CLI::App* verificar = app.add_subcommand(
        "verificar", "Actualiza la base de datos (tablas, campos, scripts, indices)");
    verificar->add_flag("--tablas", o.tablas, "Crea la tabla V_TA_Percepcion si falta");
    verificar->add_flag("--campos", o.campos, "Agrega los campos que falten del catalogo");
    verificar->add_flag("--vistas", o.vistas, "Ejecuta el script de vistas (--ruta-vistas)");
    verificar->add_flag("--disparadores", o.disparadores,
                        "Ejecuta solo los disparadores del script completo (--ruta-completo)");
    verificar->add_flag("--procesos", o.procesos,
                        "Ejecuta el script de procesos almacenados (--ruta-procesos)");
    verificar->add_flag("--menu", o.menu, "Ejecuta el script del menu (--ruta-menu)");
    verificar->add_flag("--indices", o.indices, "Crea los indices adicionales");
    verificar->add_flag("--completo", o.completo, "Ejecuta el script completo (--ruta-completo)");
    verificar->add_flag("--desactivar-disparadores", o.desactivarDisparadores,
                        "Ejecuta el script de eliminacion de disparadores que acompana al "
                        "completo (COMPLETODROP.SQL)");
    auto ruta = [verificar](const char* nombre, QString& destino, const char* que) {
        verificar
            ->add_option_function<std::string>(
                nombre, [&destino](const std::string& r) { destino = QString::fromStdString(r); },
                std::string("Archivo del script ") + que + " (por defecto " +
                    QFileInfo(destino).fileName().toStdString() + " en la carpeta del programa)")
            ->type_name("RUTA");
    };
    ruta("--ruta-vistas", o.txtVistas, "de vistas");
    ruta("--ruta-procesos", o.txtStores, "de procesos almacenados");
    ruta("--ruta-menu", o.txtMenu, "del menu");
    ruta("--ruta-completo", o.txtCompleto, "completo (tambien para --disparadores y "
                                           "--desactivar-disparadores)");
    verificar
        ->add_option_function<std::string>(
            "--archivo",
            [&o](const std::string& r) {
                o.archivoSQL = true;
                o.txtArchSQL = QString::fromStdString(r);
            },
            "Ejecuta un archivo propio, una sentencia por linea")
        ->type_name("RUTA");
    agregarOpcionConexion(verificar, v->conexion);
    verificar->callback([v] { correrVerificar(*v); });
}

}  // namespace cli
