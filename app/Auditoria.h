#pragma once

#include <QDateTime>
#include <QString>

// The access audit: one row of Control_Acceso per program start, with the menu
// task under which the user runs it.
namespace app {

// The task lookup: the user's TA_TAREAS entries whose TA_MENU.Proceso contains
// the audited name. Quotes inside both values are doubled.
QString SentenciaTareas(const QString& usuario, const QString& formulario);
inline QString SentenciaPrimerAcceso() {
    return QStringLiteral("Select TOP 1 * from Control_Acceso  with(nolock) ");
}

// "Ingreso" of the audit row: FormatoFecha, one blank, FormatoHora.
QString TextoIngreso(const QDateTime& cuando);

// What the last RegistrarAcceso wrote (for the command line and tests).
struct RegistroAcceso {
    QString Maquina;
    QString Usuario;
    QString Formulario;
    QString Tarea;
    QString Ingreso;
    QString NombreUsuario;
    QString sentencia;     // the INSERT run
    bool grabado = false;  // the transaction committed
};
const RegistroAcceso& ultimoRegistroAcceso();

// Writes the audit row of a program or form start (empty: this program).
// Passes over every error: a missing table or right skips the row silently.
void RegistrarAcceso(const QString& Formulario = {});

}  // namespace app
