#pragma once

#include <QString>

// Start-up: the launch parameters, the main and statistics connections, the
// statement time-out, the lookup settings, the configuration and the audit.
namespace app {

// The family's launch parameters ("@Name=value;" in any order).
struct ParametrosLanzamiento {
    QString ParametroAdicional;
    QString Menu;
    QString Server;
    QString DbName;
    QString Usuario;
    QString Password;
    QString UsuarioLogeado;
    QString Caja = QStringLiteral("1");
};

// One parameter: the text after "@Name" and its "=" up to the next ";" (the
// rest of the text when none follows), every "=" removed, trimmed. Names match
// without regard to case, and only where an "=" follows, so "@Usuario" is never
// read out of "@UsuarioLogeado".
QString ValorParametro(const QString& texto, const QString& nombre, const QString& porDefecto);
ParametrosLanzamiento LeerParametros(const QString& texto);

// The settings file's section for this workstation's connection keys:
// COMPUTER|USER + "BaseDeDatos" (upper case, never cut).
QString SeccionBaseDeDatos();
// The launch text built from that section (when start-up is asked to read it).
QString TextoDesdeIni();
// COMPUTER|USER in upper case, cut to 50 characters.
QString ClaveEquipo();
// The host of a server text: after the first "/", before the first ":".
QString NombreServidor(const QString& servidor);
// The program's command line after the program name.
QString LineaDeComandos();
// Where start-up keeps its data files (the lookup mask file): QUILLON_DATOS when
// set, else the user's data folder for Quillon; with its final separator.
QString CarpetaDatos();

// Fills the main DB_Dll's login from a launch text and opens it as start-up
// does (the access dialog when the server or the login is missing or refused).
// True when the connection is open.
bool AbrirConexionPrincipal(const QString& texto, const QString& CadenaConexion, int TipoCursor);

// For the command line: fills the main DB_Dll's login from a launch text and
// opens it without asking anything (no dialog, no error questions). False when
// it did not open; the provider's records stay in gCnn->errors().
bool AbrirConexionDesdeTexto(const QString& texto);

// Opens the statistics connection and settles gTiempoSQL ("TimeOut", else 360).
void AbrirEstadisticas();

// The start-up procedure. Returns false when no main connection results: the
// caller then ends the program (the access dialog or the connection's own
// messages have told the operator why).
bool InicioSistema(bool DesdeIni, const QString& Parametros, const QString& CadenaConexion,
                   int TipoCursor);

}  // namespace app
