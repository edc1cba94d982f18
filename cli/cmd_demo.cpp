// quillon demo: the local demonstration server, created on first use.
#include "ado/Lanzamiento.h"
#include "ado/demo/Demo.h"
#include "app/ClavesPredeterminadas.h"
#include "cli/Comandos.h"

namespace cli {

namespace {

struct OpcionesDemo {
    std::string claveAdmin;
    std::string guardarEn;
    bool soloLanzamiento = false;
};

// The launch text of the existing server: a new administrator password when one
// is given, otherwise the text saved when it was created.
QString lanzamientoExistente(const QString& claveAdmin) {
    if (!claveAdmin.isEmpty()) {
        return ado::textoLanzamiento(ado::demo::restablecerAdministrador(claveAdmin));
    }
    if (auto guardado = ado::demo::lanzamientoGuardado()) {
        return *guardado;
    }
    throw Fallo(QStringLiteral("el servidor de demostracion %1 existe pero falta su texto de "
                               "lanzamiento (%2); fije una clave nueva con: quillon demo "
                               "--clave-admin CLAVE")
                    .arg(ado::demo::kServidor, ado::demo::archivoLanzamiento()));
}

void ejecutarDemo(const OpcionesDemo& op) {
    const QString claveDada = QString::fromStdString(op.claveAdmin);
    // The launch text cuts values at ";" and drops every "=": such a password
    // could never be given back to the program.
    if (claveDada.contains(u';') || claveDada.contains(u'=') || claveDada != claveDada.trimmed()) {
        throw Fallo(QStringLiteral("la clave del administrador no puede llevar \";\", \"=\" ni "
                                   "blancos al principio o al final"),
                    kSalidaRechazo);
    }
    const bool creado = !ado::demo::existe();
    QString lanzamiento;
    QString lanzamientoOperador;
    if (creado) {
        const QString clave = claveDada.isEmpty() ? ado::demo::generarClave() : claveDada;
        const QString claveOperador = ado::demo::generarClave();
        lanzamiento = ado::textoLanzamiento(ado::demo::crear(
            clave, app::usuarioEstadisticas(), app::claveEstadisticas(), claveOperador));
        lanzamientoOperador =
            ado::textoLanzamiento(ado::demo::lanzamientoOperador(claveOperador));
        ado::demo::guardarTexto(ado::demo::archivoLanzamientoOperador(), lanzamientoOperador);
    } else if (op.soloLanzamiento || !claveDada.isEmpty()) {
        lanzamiento = lanzamientoExistente(claveDada);
    }
    if (!lanzamiento.isEmpty() && (creado || !claveDada.isEmpty())) {
        ado::demo::guardarTexto(ado::demo::archivoLanzamiento(), lanzamiento);
    }
    if (!lanzamiento.isEmpty() && !op.guardarEn.empty()) {
        ado::demo::guardarTexto(QString::fromStdString(op.guardarEn), lanzamiento);
    }

    if (op.soloLanzamiento) {
        imprimir(lanzamiento);
        return;
    }
    if (lanzamiento.isEmpty()) {
        imprimir(QStringLiteral("El servidor de demostracion %1 ya existe. Su texto de "
                                "lanzamiento esta en %2 (quillon demo --lanzamiento lo muestra).")
                     .arg(ado::demo::kServidor, ado::demo::archivoLanzamiento()));
        return;
    }
    imprimir(
        creado
            ? QStringLiteral("Servidor de demostracion %1 creado.").arg(ado::demo::kServidor)
            : QStringLiteral("Clave del administrador de %1 cambiada.").arg(ado::demo::kServidor));
    if (creado && claveDada.isEmpty()) {
        imprimir(QStringLiteral("Se genero la clave del administrador \"%1\"; va en el texto de "
                                "lanzamiento, guardado tambien en %2 (legible solo por usted).")
                     .arg(ado::demo::kAdministrador, ado::demo::archivoLanzamiento()));
    }
    imprimir(QStringLiteral("Texto de lanzamiento:"));
    imprimir(lanzamiento);
    if (!lanzamientoOperador.isEmpty()) {
        imprimir(QStringLiteral("Se genero la clave del operador \"%1\" (sin acceso a las cuentas "
                                "confidenciales); su texto de lanzamiento, guardado tambien en %2 "
                                "(legible solo por usted):")
                     .arg(ado::demo::kOperador, ado::demo::archivoLanzamientoOperador()));
        imprimir(lanzamientoOperador);
    }
}

}  // namespace

void registrarDemo(CLI::App& app) {
    static OpcionesDemo op;
    CLI::App* sub = app.add_subcommand(
        "demo",
        "Crea, si falta, el servidor local de demostracion DEMO y muestra su texto de "
        "lanzamiento");
    sub->add_option("--clave-admin", op.claveAdmin,
                    "Clave del administrador (por defecto se genera una); en un servidor ya "
                    "creado, la cambia");
    sub->add_option("--guardar-lanzamiento", op.guardarEn,
                    "Escribe el texto de lanzamiento en ARCHIVO (legible solo por su dueno)");
    sub->add_flag("--lanzamiento", op.soloLanzamiento,
                  "Muestra solo el texto de lanzamiento (crea el servidor si falta)");
    sub->callback([] { ejecutarDemo(op); });
}

}  // namespace cli
