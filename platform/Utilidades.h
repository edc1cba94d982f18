#pragma once

#include <QString>
#include <QVariant>

namespace platform {

// The family's utility library: text and number helpers with the original
// runtime's semantics. Comparisons and searches ignore letter case unless a
// function says otherwise. A "blank" is the space character only.

// Exactly one trailing separator of the platform ("/" here); trailing "/" and "\"
// are folded into it. An empty folder stays empty (never the file system's root).
QString BarraFinal(const QString& carpeta);
QString TextoCampo(const QVariant& valor);  // Null gives ""; numbers as FormatoNumero

// Val-style leading number: blanks, tabs and line feeds are ignored anywhere,
// then an optional sign, digits, the decimal separator, digits and an optional
// exponent (E or D); "&H" and "&O" read hexadecimal and octal. Reading stops at
// the first other character; no number gives 0. The result is fixed point with
// four decimals (half to even), as the runtime's currency. Throws RunError 6
// beyond the currency's range.
double ValorNumerico(const QString& texto);                   // workstation's separator
double ValorNumerico(const QString& texto, QChar separador);  // a given separator

QString Recortar(const QString& texto, int largo);  // the first `largo` characters
int ContarPalabras(const QString& texto);           // blank-separated words
QString Reemplazar(const QString& texto, const QString& buscar, const QString& nuevo = {});

// Scrambles a stored login or password so it is not readable at a glance, and
// back. This is obfuscation, not encryption: anyone with this code can reverse
// it. The scrambled form holds only the characters 0-9 and A-F, so it survives
// comma-separated and INI files, trimming and the removal of "|".
QString Codificar(const QString& texto);
QString Decodificar(const QString& texto);  // the inverse; text that Codificar cannot
                                            // have produced is returned unchanged

// The runtime's own helpers that the procedures lean on.
int InStr(const QString& texto, const QString& buscar, int desde = 1);  // 1-based, 0 = absent
// Whether `texto` holds the ASCII `palabra`, letters in any case on either side:
// the answer of Qt::CaseInsensitive, for the searches that every statement or
// script line passes. Plain ASCII text is scanned by hand; text with any other
// character that the scan does not match goes to Qt, because a few non-ASCII
// letters (the long s, the Kelvin sign) fold to ASCII ones.
bool ContieneTexto(QStringView texto, QLatin1StringView palabra);
bool IgualesTexto(const QString& a, const QString& b);  // case-insensitive
QString TrimBlancos(const QString& texto);  // Trim: blanks only, not tabs or line breaks
QString FormatoNumero(double valor);        // the runtime's CStr of a number (up to 15
                                            // significant digits, workstation's separator)
QString FormatoNumero(double valor, QChar separador);
QChar SeparadorDecimal();  // the workstation's decimal separator

}  // namespace platform
