#include "cli/Comandos.h"
#include "platform/RunError.h"
#include "ui/OperadorGuionado.h"

#include <QCoreApplication>
#include <cstring>

namespace {

// The family starts its programs with one argument, the launch text
// ("@Server=...;@DbName=...;", which the launcher begins with "; "); that, or no
// argument at all, opens the designer. No subcommand or option holds an "@".
bool abreVentana(int argc, char** argv) {
    return argc == 1 || (argc == 2 && argv[1][0] != '-' && std::strchr(argv[1], '@') != nullptr);
}

int ejecutarSubcomando(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);
    CLI::App app{"Quillon: campos personalizados y mantenimiento de la base de datos", "quillon"};
    app.set_version_flag("--version", std::string("quillon ") + QUILLON_VERSION);
    app.require_subcommand(1);

    cli::registrarDemo(app);
    cli::registrarSql(app);
    cli::registrarConexion(app);
    cli::registrarScripts(app);
    cli::registrarCampos(app);
    cli::registrarBases(app);
    cli::registrarConsulta(app);

    // Headless: OK-only notices are accepted and recorded; any real question
    // without an answer fails instead of waiting for someone.
    ui::OperadorGuionado operador;
    operador.aceptarAvisos(true);
    ui::OperadorEnUso enUso(operador);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    } catch (const cli::Fallo& e) {
        cli::imprimirError(QStringLiteral("quillon: %1").arg(QString::fromStdString(e.what())));
        return e.codigo();
    } catch (const platform::RunError& e) {
        cli::imprimirError(
            QStringLiteral("quillon: error %1: %2").arg(e.number()).arg(e.description()));
        return 1;
    } catch (const ui::PreguntaSinRespuesta& e) {
        cli::imprimirError(QStringLiteral("quillon: %1").arg(QString::fromStdString(e.what())));
        return 3;
    }
    return cli::estadoSalida();
}

}  // namespace

int main(int argc, char** argv) {
    if (abreVentana(argc, argv)) {
        return cli::abrirDisenador(argc, argv,
                                   argc == 2 ? QString::fromLocal8Bit(argv[1]) : QString());
    }
    return ejecutarSubcomando(argc, argv);
}
