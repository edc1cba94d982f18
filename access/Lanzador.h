#pragma once

#include "access/Procesos.h"

#include <QString>

namespace acceso {

// The connection and user handed to another program of the family.
struct ValoresLanzamiento {
    QString servidor;        // gServidor
    QString dbName;          // gDBName
    QString usuario;         // gUsuario
    QString password;        // gUserPassWord
    QString usuarioLogeado;  // gUsuarioLogeado
    QString caja;            // gCaja
};

// The values of this run: the shared connection's login members and the
// start-up's logged user and cash desk.
ValoresLanzamiento valoresActuales();

// The parameter text appended to every command line, in the family's order:
// " ; @server=...; @dbname=...; @usuario=...; @Password=...; @ParametroAdicional=...;
// kxpt@ ; @UsuarioLogeado = ...; @Caja=...;". Nothing is quoted or escaped: the
// text travels as one argument, so nothing in it can reach a shell.
QString textoParametros(const ValoresLanzamiento& valores, const QString& parametro);

// What MenuExes runs for a menu entry, relative to the program folder `carpeta`:
// - a name holding a path separator ("SHELL C:\...", "SHELL /opt/..."): the entry
//   from its seventh character on (the word "SHELL" and its blank dropped);
// - otherwise a name holding "SHELL" (any case): the program folder and the entry
//   from its seventh character on;
// - otherwise the program folder and the entry.
// The program keeps the stored ".exe" unless only the name without it exists here.
// The argument is the parameter text without its leading blank, which on the
// family's command lines only separates it from the program.
Orden ordenMenuExes(const QString& programa, const QString& parametros, const QString& carpeta);

// Starts another program of the family with the current connection and user.
// `Parametro` loses everything up to its first blank (in the caller too);
// `IdProceso` gets the process id, 0 when nothing started, in which case the
// operator is told "Opcion no Implementada!". Start failures go to the error
// report as "MenuExes" (4 retries, 5 continues).
void MenuExes(const QString& Programa, QString& Parametro, qint64& IdProceso,
              IniciadorProcesos& iniciador = iniciadorDelSistema());
void MenuExes(const QString& Programa, QString& Parametro, qint64& IdProceso,
              const ValoresLanzamiento& valores, const QString& carpeta,
              IniciadorProcesos& iniciador);

}  // namespace acceso
