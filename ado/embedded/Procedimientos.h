#pragma once

// SQL Server's system procedures that the engine runs itself: the extended
// properties (Propiedades.cpp) and the help procedures (Ayuda.cpp).
#include "ado/embedded/Motor.h"

#include <QString>
#include <QVariant>
#include <vector>

namespace ado::embedded {

// An argument of EXEC: its parameter's name when given ("@name = ..."), in
// lower case without the "@", and its value.
struct ArgumentoExec {
    QString nombre;
    QVariant valor;
};

// Runs `proc` when it is one of these procedures; false when it is not.
bool correrProcedimientoPropiedad(Motor& m, const QString& proc,
                                  const std::vector<ArgumentoExec>& args);
bool correrProcedimientoAyuda(Motor& m, const QString& proc,
                              const std::vector<ArgumentoExec>& args);

// The values of `args` by the procedure's parameters (named or in order);
// an unknown parameter name is SQL Server's error 8145.
std::vector<QVariant> parametros(const QString& proc, const std::vector<ArgumentoExec>& args,
                                 const std::vector<const char*>& nombres);

}  // namespace ado::embedded
