#pragma once

// The server's logins as the statements and system procedures that manage
// them see them (kept in the master file; see Servidor.cpp).
#include "ado/embedded/Motor.h"

#include <QString>
#include <QVariant>
#include <vector>

namespace ado::embedded {

// Sets one of the login's columns ("hash", "idioma", "administrador",
// "deshabilitado"); false when there is no such login. Throw RunError.
bool cambiarLogin(const QString& servidor, const QString& login, const QString& columna,
                  const QVariant& valor);
// Whether `clave` is the login's password (false for no such login).
bool claveDeLogin(const QString& servidor, const QString& login, const QString& clave);
// Drops the login; false when there is none.
bool quitarLogin(const QString& servidor, const QString& login);

// Adds `miembro` to (or takes it from) the fixed server role `rol`: sysadmin
// is the one the engine has. The caller checked the right to do it.
void rolServidor(Motor& m, const QString& rol, const QString& miembro, bool agregar);

// sp_addlogin, sp_droplogin, sp_password, sp_addsrvrolemember and
// sp_dropsrvrolemember; false when `proc` is none of them.
struct ArgumentoExec;
bool correrProcedimientoLogin(Motor& m, const QString& proc,
                              const std::vector<ArgumentoExec>& args);

}  // namespace ado::embedded
