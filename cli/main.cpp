#include "cli/Comandos.h"
#include "platform/RunError.h"
#include "ui/OperadorGuionado.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstring>

namespace {

// The family starts its programs with the launch text ("@Server=...;@DbName=...;",
// which the launcher begins with "; "), as one argument or split over several
// where a shell split it at its blanks; that, or no argument at all, opens the
// designer. No subcommand or option begins with "@" or ";".
bool abreVentana(int argc, char** argv) {
    return argc == 1 || (argv[1][0] == '@' || argv[1][0] == ';' ||
                         (argv[1][0] != '-' && std::strchr(argv[1], '@') != nullptr));
}

// The launch text as the family's programs read their command line: the
// arguments joined by blanks.
QString textoLanzamiento(int argc, char** argv) {
    QStringList partes;
    for (int i = 1; i < argc; ++i) {
        partes << QString::fromLocal8Bit(argv[i]);
    }
    return partes.join(QLatin1Char(' '));
}

const char* const kEstadosSalida =
    "Estado de salida (el mismo en todos los subcomandos):\n"
    "  0  correcto\n"
    "  1  fallo: el subcomando no pudo hacer su trabajo\n"
    "  2  entrada rechazada: opciones o valores no validos, o una validacion\n"
    "  3  hacia falta que alguien respondiera una pregunta";

int ejecutarSubcomando(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);
    CLI::App app{"Quillon: campos personalizados y mantenimiento de la base de datos", "quillon"};
    app.set_version_flag("--version", std::string("quillon ") + QUILLON_VERSION);
    app.require_subcommand(1);
    app.footer(kEstadosSalida);

    cli::registrarDemo(app);
    cli::registrarSql(app);
    cli::registrarConexion(app);
    cli::registrarScripts(app);
    cli::registrarCampos(app);
    cli::registrarBases(app);
    cli::registrarConsulta(app);
    cli::registrarServidor(app);

    // Headless: OK-only notices are accepted and recorded; any real question
    // without an answer fails instead of waiting for someone.
    ui::OperadorGuionado operador;
    operador.aceptarAvisos(true);
    ui::OperadorEnUso enUso(operador);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version end well; anything else is refused input.
        return app.exit(e) == 0 ? 0 : cli::kSalidaRechazo;
    } catch (const cli::Fallo& e) {
        cli::imprimirError(QStringLiteral("quillon: %1").arg(QString::fromStdString(e.what())));
        return e.codigo();
    } catch (const platform::RunError& e) {
        cli::imprimirError(
            QStringLiteral("quillon: error %1: %2").arg(e.number()).arg(e.description()));
        return cli::kSalidaFallo;
    } catch (const ui::PreguntaSinRespuesta& e) {
        cli::imprimirError(QStringLiteral("quillon: %1").arg(QString::fromStdString(e.what())));
        return cli::kSalidaPregunta;
    }
    return cli::estadoSalida();
}

}  // namespace

int main(int argc, char** argv) {
    if (abreVentana(argc, argv)) {
        return cli::abrirDisenador(argc, argv, textoLanzamiento(argc, argv));
    }
    return ejecutarSubcomando(argc, argv);
}
