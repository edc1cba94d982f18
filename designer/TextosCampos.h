#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Every statement the custom field designer composes for browsing, saving and
// rules is built here, one function per kind, so tests compare the text and the
// window can show an administrator what a save will send before it is sent.
namespace designer::textos {

inline const QString kCrLf = QStringLiteral("\r\n");

// The master tables that may carry custom columns, and the offered column types.
const QStringList& tablasPersonalizables();
const QStringList& tiposCampo();
const QStringList& operadores();  // "=", "<", ">", "<>"

// A custom column's name always carries this prefix.
inline const QString kPrefijo = QStringLiteral("P_");

// Text inside a SQL literal: quotes doubled, so a name or a message can never
// end the literal it goes in.
QString literal(const QString& texto);

// The column's row of qx_documentador.
QString consultaDocumentador(const QString& tabla, const QString& columna);
// The column's validation trigger and its stored text.
QString consultaTrigger(const QString& tabla, const QString& columna);
QString nombreTrigger(const QString& tabla, const QString& columna);

// The stored name of a new column and the type text sent for it.
QString nombreNuevo(const QString& tecleado);  // "P_" + trimmed text
QString tipoConTamano(const QString& tipo, const QString& tamano);

// Refuses a name that cannot be a column: "" when `tecleado` (without the
// prefix) is an identifier that fits, otherwise the message for the operator.
QString validarNombre(const QString& tecleado);
// "" when the size suits the type (only nvarchar takes one: 1 to 4000).
QString validarTamano(const QString& tipo, const QString& tamano);

// The inputs of a validation rule, taken from the editor.
struct Regla {
    QString tabla;
    QString columna;  // the stored name ("P_..." for a new column)
    QString tipo;     // decides the quoting of the value
    QString operador;
    QString valor;    // trimmed
    QString mensaje;  // as typed
};

// "" when the rule can be built; otherwise why not (an unknown operator, a
// value that is not a number for a numeric column, a datetime value that is
// not a date...).
QString validarRegla(const Regla& r);
// The value as the trigger compares it: quoted for text and dates, quotes
// doubled; a date written as the server reads it whatever its language
// ('yyyyMMdd', or 'yyyy-MM-ddThh:mm:ss' with a time). Only for a valid rule.
QString valorSqlRegla(const Regla& r);
// The complete CREATE TRIGGER statement of a rule. It checks every inserted or
// updated row at once, lets a null pass, and rolls the change back when a row
// breaks the rule, raising the message with severity 16.
QString textoTrigger(const Regla& r);
// What a validation trigger in the designer's own form holds (or in the form
// the family's earlier designer wrote): the column, the operator, the value
// as a SQL constant and as the operator typed it, and the message.
struct ReglaLeida {
    QString columna;
    QString operador;
    QString valorSql;  // 'Rosa' or 18, as it stands in the trigger
    QString valor;     // Rosa or 18
    QString mensaje;
};
// Reads a trigger's stored text back into its rule; nullopt when the text is
// not in one of those forms (written by hand, or by another program).
std::optional<ReglaLeida> leerRegla(const QString& textoTrigger);

// Drops the column's trigger when there is one (one statement, two lines).
QString sentenciaQuitarTrigger(const QString& nombreTrigger);

// The one view the program knows to mirror a customisable table.
QString consultaVistaCuentas();
QString sentenciaQuitarVistaCuentas();
// Re-creates the view from its stored definition; the token keeps the
// statement filter from pointing the table at the view itself.
QString sentenciaRecrearVista(const QString& definicion);

}  // namespace designer::textos
