#pragma once

// The parameters of a procedure call (RPC) as drivers send them, and how their
// values enter a statement: as T-SQL literals in place of each @name, so the
// engine runs plain text and no value can change what the statement does.
#include "ado/tds/TdsBytes.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <vector>

namespace ado::tds {

struct ParametroRpc {
    QString nombre;   // "@p1", or empty when given by position
    bool salida = false;
    std::uint8_t tipo = 0;
    QVariant valor;   // null for NULL; QString, qint64, double, bool, QDateTime, QDate, QByteArray
    QString literal;  // the value as T-SQL
};

// Reads one parameter (name, status, TYPE_INFO, value). Throws ProtocoloRoto
// on malformed input and std::runtime_error for a type the server does not take.
ParametroRpc leerParametro(LectorTds& l);

// `sql` with every @name of `valores` (names compared without regard to case)
// replaced by its literal; strings, quoted names and comments are left alone.
QString sustituir(const QString& sql, const QHash<QString, QString>& valores);

// The parameter names of a declaration list ("@a int, @b nvarchar(10) OUTPUT"),
// in order.
QStringList nombresDeclarados(const QString& declaracion);

// A text as a Unicode T-SQL literal: N'...' with quotes doubled.
QString literalTexto(const QString& s);

}  // namespace ado::tds
