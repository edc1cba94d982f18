#pragma once

#include <QString>
#include <QVariant>

namespace platform {

// The family's utility library: text and number helpers with the original
// runtime's semantics. Comparisons and searches ignore letter case unless a
// function says otherwise.

QString BarraFinal(const QString& carpeta);  // exactly one trailing separator of the platform
QString TextoCampo(const QVariant& valor);   // Null gives ""
double ValorNumerico(const QString& texto);  // Val-style leading number, workstation decimal
                                             // separator, fixed point with four decimals
QString Recortar(const QString& texto, int largo);
int ContarPalabras(const QString& texto);  // blank-separated words
QString Reemplazar(const QString& texto, const QString& buscar, const QString& nuevo = {});
QString Codificar(const QString& texto);    // scrambles a stored login or password
QString Decodificar(const QString& texto);  // the inverse of Codificar

// The runtime's own helpers that the procedures lean on.
int InStr(const QString& texto, const QString& buscar, int desde = 1);  // 1-based, 0 = absent
bool IgualesTexto(const QString& a, const QString& b);                  // case-insensitive
QString TrimBlancos(const QString& texto);  // Trim: blanks only, not tabs or line breaks
QString FormatoNumero(double valor);        // the runtime's Str/CStr of a number (with the
                                            // workstation's decimal separator)
QChar SeparadorDecimal();                   // the workstation's decimal separator

}  // namespace platform
