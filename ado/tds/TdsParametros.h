#pragma once

// The parameters of a procedure call (RPC) as drivers send them. Their values
// are bound to the statement by name, never written into its text.
#include "ado/tds/TdsBytes.h"

#include <QString>
#include <QVariant>
#include <vector>

namespace ado::tds {

struct ParametroRpc {
    QString nombre;   // "@p1", or empty when given by position
    bool salida = false;
    std::uint8_t tipo = 0;
    QVariant valor;  // null for NULL; QString, qint64, double, bool, QDateTime, QDate, QByteArray
};

// Reads one parameter (name, status, TYPE_INFO, value). Throws ProtocoloRoto
// on malformed input and std::runtime_error for a type the server does not take.
ParametroRpc leerParametro(LectorTds& l);

// The parameter names of a declaration list ("@a int, @b nvarchar(10) OUTPUT"),
// in order.
QStringList nombresDeclarados(const QString& declaracion);

// Whether `nombre` is a parameter's name: "@" and a name's characters only.
bool esNombreDeParametro(const QString& nombre);

}  // namespace ado::tds
