// What a save checks before it changes anything: that the default suits the
// column and its rule, and, inside the save's transaction, that the column and
// its rule are still the ones the save was built from.
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "db/DB_Dll.h"
#include "designer/Disenador.h"
#include "designer/ValorPredeterminado.h"
#include "platform/Utilidades.h"

#include <optional>

namespace designer {

namespace {

// The type a value is compared as: texts of any length as nvarchar(max) (ntext
// cannot be compared), the others as the column's type.
QString tipoComparable(const QString& tipo) {
    const QString t = tipo.trimmed().toLower();
    if (t.contains(QLatin1String("char")) || t.contains(QLatin1String("text"))) {
        return QStringLiteral("nvarchar(max)");
    }
    return t.section(QLatin1Char('('), 0, 0).trimmed();
}

// The first value of a query's first row, read straight from the connection;
// the server's message in `error` when it refused.
std::optional<QVariant> valorDelServidor(db::DB_Dll& base, const QString& sql, QString* error,
                                         const QString& campo = {}) {
    try {
        auto rs = base.gCnn->Execute(sql);
        if (rs && rs->State() == ado::adStateOpen && !rs->EOF_()) {
            return campo.isEmpty() ? rs->fields().Item(0).Value() : (*rs)[campo].Value();
        }
        return QVariant();
    } catch (const platform::RunError& e) {
        base.gCnn->errors().Clear();
        *error = e.description();
        return std::nullopt;
    }
}

}  // namespace

// The server itself says whether the default is a value of the column's type
// and whether it passes the rule the save will leave on the column: a default
// that breaks the rule would make every insert that leaves the column out fail.
QString Disenador::comprobarPredeterminado(const QString& expresion, const QString& columna) {
    const QString tipo = tipoComparable(editor.cboFieldType);
    const QString valor =
        QStringLiteral("CAST((") + expresion + QStringLiteral(") AS ") + tipo + QStringLiteral(")");
    std::optional<textos::ReglaLeida> regla;
    if (editor.chkValida) {
        regla = textos::leerRegla(editor.txtValidationRule);
        if (regla && !platform::IgualesTexto(regla->columna, columna)) {
            regla.reset();  // a rule on another column is the server's to judge
        }
    }
    if (!regla && !CampoNuevo) {
        return {};  // an existing default with no rule to break: nothing new is sent
    }
    const QString sql = regla ? QStringLiteral("SELECT CASE WHEN NOT (") + valor +
                                    QStringLiteral(" ") + regla->operador + QStringLiteral(" ") +
                                    regla->valorSql + QStringLiteral(") THEN 1 ELSE 0 END")
                              : QStringLiteral("SELECT ") + valor;
    QString error;
    const auto r = valorDelServidor(db_, sql, &error);
    if (!r) {
        return QStringLiteral(
                   "El valor predeterminado %1 no sirve para un campo de tipo %2.\r\n\r\n"
                   "El servidor respondió: %3")
            .arg(expresion, editor.cboFieldType, error);
    }
    if (regla && r->toInt() == 1) {
        return QStringLiteral(
                   "El valor predeterminado %1 no cumple la regla de validación del campo (%2 %3 "
                   "%4): ningún programa que deje el campo sin valor podría agregar filas. Cambie "
                   "el valor predeterminado o la regla.")
            .arg(expresion, columna, regla->operador, regla->valorSql);
    }
    return {};
}

// Run inside the save's transaction, after the table was locked: another
// administrator may have added the column, or changed or removed its rule,
// since this save was prepared; saving now would silently undo that.
QString Disenador::comprobarSinCambios(const QString& columna) {
    const QString T = tabla.trimmed();
    QString error;
    const auto existe = valorDelServidor(
        db_,
        QStringLiteral("SELECT COUNT(*) FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = '") +
            textos::literal(T) + QStringLiteral("' AND COLUMN_NAME = '") +
            textos::literal(columna) + QStringLiteral("'"),
        &error);
    if (!existe) {
        return error;
    }
    const bool hayColumna = existe->toInt() > 0;
    if (CampoNuevo && hayColumna) {
        return QStringLiteral(
                   "El campo %1 ya existe en la tabla %2: otro usuario lo agregó "
                   "mientras tanto. No se modificó nada.")
            .arg(columna, T);
    }
    if (CampoNuevo) {
        return {};
    }
    if (!hayColumna) {
        return QStringLiteral(
                   "El campo %1 ya no existe en la tabla %2: otro usuario lo quitó "
                   "mientras tanto. No se modificó nada.")
            .arg(columna, T);
    }
    const auto regla = valorDelServidor(db_, textos::consultaTrigger(tabla, columna), &error,
                                        QStringLiteral("Text"));
    if (!regla) {
        return error;
    }
    if (regla->toString() != reglaMostrada_) {
        return QStringLiteral(
                   "La regla de validación del campo %1 cambió desde que se mostró: otro usuario "
                   "la modificó o la quitó mientras tanto. No se modificó nada; vuelva a "
                   "seleccionar el campo para ver la regla vigente.")
            .arg(columna);
    }
    return {};
}

}  // namespace designer
