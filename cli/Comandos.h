#pragma once

#include "ui/OperadorGuionado.h"

#include <CLI/CLI.hpp>
#include <QString>
#include <stdexcept>
#include <string>

namespace cli {

// Exit statuses, the same in every subcommand (listed at the end of --help).
constexpr int kSalidaFallo = 1;     // the subcommand could not do its job
constexpr int kSalidaRechazo = 2;   // the input was refused: options, values, a validation
constexpr int kSalidaPregunta = 3;  // a question needed someone to answer it

// A subcommand that cannot do its job throws this; main prints "quillon: <text>"
// on standard error and exits with `codigo`.
class Fallo : public std::runtime_error {
  public:
    explicit Fallo(const QString& texto, int codigo = kSalidaFallo)
        : std::runtime_error(texto.toStdString()), codigo_(codigo) {}
    int codigo() const { return codigo_; }

  private:
    int codigo_;
};

// The exit status a subcommand's callback leaves for main (0 unless it sets one).
int& estadoSalida();

// Adds --conexion to a subcommand; textoConexion() then gives the family's launch
// text from it or, when absent, from QUILLON_CONEXION (Fallo when neither is set).
void agregarOpcionConexion(CLI::App* sub, std::string& destino);
QString textoConexion(const std::string& opcion);

// Prints a line of text on standard output / standard error, in UTF-8.
void imprimir(const QString& linea);
void imprimirError(const QString& linea);

QString q(const std::string& texto);  // an option's text as a QString

// The operator of a run without windows, installed while it lives: notices are
// accepted and kept, every other question is answered No (a refused connection
// is not retried, a procedure is left after a run-time error).
struct OperadorSinVentana {
    OperadorSinVentana();
    ui::OperadorGuionado guion;
    ui::OperadorEnUso enUso{guion};

    // What was shown, one line each on standard error: nobody is there to read a box.
    void imprimirMostrados() const;
};

// Opens the main connection (db::principal()) from the launch text without
// windows: Inicio runs the whole start-up (InicioSistema: configuration,
// statistics connection, audit), SoloConexion only opens the connection
// (AbrirConexionDesdeTexto). Throws Fallo naming the server, database and login,
// with the server's reason (else the last notice shown) when it does not open.
enum class Apertura { Inicio, SoloConexion };
void abrirPrincipal(const QString& lanzamiento, Apertura modo);

// Each subsystem registers its subcommands in a file of its own (cmd_*.cpp).
void registrarDemo(CLI::App& app);      // quillon demo
void registrarSql(CLI::App& app);       // quillon sql
void registrarConexion(CLI::App& app);  // quillon conectar, quillon cfg
void registrarScripts(CLI::App& app);   // quillon script, quillon verificar
void registrarCampos(CLI::App& app);    // quillon campo
void registrarBases(CLI::App& app);     // quillon bases, quillon lanzar
void registrarConsulta(CLI::App& app);  // quillon consulta
void registrarServidor(CLI::App& app);  // quillon servidor

// Opens the designer window on the given launch text (empty: command line of the
// family or the settings file decide); returns the program's exit status.
int abrirDisenador(int argc, char** argv, const QString& parametros);

}  // namespace cli
