#pragma once

#include "ado/Errores.h"

#include <QString>
#include <QVariant>

// Every text that DB_Dll composes (connection strings, statements, the texts
// of its questions) is built here, one function per kind, so that tests can
// compare them and windows can show them before they run.
namespace db::textos {

// Connection strings, with the values as they stand; a value holding ";" or
// beginning with a quote is put in double quotes so that it stays one value.
QString cadenaSqlServer(const QString& servidor, const QString& base, const QString& usuario,
                        const QString& clave, const QString& extendido);
QString cadenaOracle(const QString& base, const QString& usuario, const QString& clave);
QString cadenaAccess(const QString& proveedor, const QString& base, const QString& cadenaID,
                     const QString& usuario, const QString& cadenaPWD, const QString& clave,
                     const QString& extendido);
// The database password clause appended to an Access string, quoted as above.
QString clausulaClaveAccess(const QString& clave);

// Quotes doubled, so that a searched value cannot end the literal it goes in.
QString dentroDeComillas(const QString& valor);

// ALTER TABLE of AddField; an invalid ValorDefault means "no default".
QString sentenciaAddField(const QString& tabla, const QString& campo, const QString& tipo,
                          bool permiteNulos, const QVariant& valorDefault);

// DatosTabla's query by type code (8 text, 7 date, 3/4/5 number, other unchanged).
QString consultaDatosTabla(const QString& tabla, const QString& valorBuscado, const QString& campo,
                           int tipodato, const QString& condicion, bool usaTrim);
QString consultaExisteEnTabla(const QString& tabla, const QString& campo, const QString& valor,
                              int tipodato, const QString& condicion);
QString consultaExisteEnTablaST(const QString& tabla, const QString& campo, const QString& valor,
                                int tipodato, const QString& condicion);
QString consultaBuscaMaximo(const QString& tabla, const QString& campo, const QString& condicion);
QString consultaBuscaMinimo(const QString& tabla, const QString& campo, const QString& condicion);
QString consultaBuscaUltimoCodigo(const QString& tabla, const QString& campo,
                                  const QString& condicion);

// The question shown when the server refuses a connection (Yes/No).
QString mensajeErrorConexion(const ado::Error& e, const QString& ejecutable,
                             const QString& servidor, const QString& usuario);
inline const QString kTituloErrorConexion = QStringLiteral(" Error de Conexion a Base de Datos");

// The question shown when a lost connection cannot be re-opened (Yes/No).
QString mensajeConexionPerdida(const QString& base, const QString& servidor);
inline const QString kTituloConexionPerdida = QStringLiteral("AVISO AL OPERADOR");

// A number the way the runtime writes it back into SQL: Val-style reading
// (stops at the first character that is not part of a number, "." decimal),
// written with "." and trimmed.
QString numeroSQL(const QString& texto);

}  // namespace db::textos
