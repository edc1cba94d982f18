#pragma once

#include <QString>
#include <QVariant>

// The shared settings of a database: rows of TA_CONFIGURACION, one per key.
namespace app {

// The statement that reads a key ("[FECHA DESDE]" and "[FECHA HASTA]" are sent
// in upper case). Quotes inside the key are doubled.
QString SentenciaCfg(const QString& tabla, const QString& clave);
// The statement that GrabaCfgQX opens for update (the key untrimmed).
QString SentenciaGrabaCfg(const QString& tabla, const QString& clave);

// Valor of a key on the main connection; ValorAux receives ValorAux. A missing
// key reads as one blank; with the connection closed the result is empty.
QString Cfg(const QString& Clave, QString& ValorAux);
QString Cfg(const QString& Clave);
// The same on the statistics connection.
QString CfgQX(const QString& Clave, QString& ValorAux);

// Writes a key on the statistics connection (stored trimmed and upper-cased; an
// empty ValorAux keeps the stored one). Errors are passed over, as the family's
// programs expect; the result says whether the row was saved.
bool GrabaCfgQX(const QString& Clave, const QVariant& Valor, const QString& ValorAux,
                bool PoliticaNegocio, const QString& Grupo, bool SinBlancos);

// Copies the configuration keys into the variables of Globales.h.
void CargarConfiguracion(const QString& CarpetaPrograma);

}  // namespace app
