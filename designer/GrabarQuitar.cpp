// Saving a column or its rule, and removing a column: the designer's two
// changing operations, each shown in full before it runs.
#include "controls/UtilKor.h"
#include "db/DB_Dll.h"
#include "db/TextosSQL.h"
#include "designer/Disenador.h"
#include "designer/LectorDefinicion.h"
#include "designer/ValorPredeterminado.h"
#include "platform/Utilidades.h"
#include "scripts/ArchivoErrores.h"
#include "scripts/Ejecutar.h"
#include "scripts/Guardia.h"
#include "ui/Operador.h"

#include <QTime>

namespace designer {

namespace {

const QString kBegin = QStringLiteral("BEGIN TRANSACTION");
const QString kCommit = QStringLiteral("COMMIT TRANSACTION");
// The runner may have rolled everything back already when it stopped.
const QString kRollbackSiHay = QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION");

// A server error left in the connection becomes a thrown RunError carrying the
// server's own message; informational messages (PRINT in a rule, the caution
// every sp_rename sends) are not failures.
void comprobarErrores(db::DB_Dll& base) {
    ado::Errors& errores = base.gCnn->errors();
    if (const ado::Error* primero = errores.primerError()) {
        const ado::Error e = *primero;
        errores.Clear();
        throw platform::RunError(e.Number, e.Description, e.Source, e.NativeError);
    }
    errores.Clear();
}

// The statement that holds the table for the rest of the transaction, so that
// nobody changes it between the checks and the changes.
QString sentenciaBloqueo(const QString& tabla) {
    return QStringLiteral("SELECT COUNT(*) FROM dbo.") + tabla +
           QStringLiteral(" WITH (TABLOCKX, HOLDLOCK)");
}

// What another administrator changed meanwhile; the save stops and says so.
struct CambioAjeno {
    QString mensaje;
};

}  // namespace

// Runs one statement and turns a server error left in the connection into a
// thrown RunError with the server's own message.
void Disenador::ejecutar(const QString& sql, bool filtrada) {
    ado::Errors& errores = db_.gCnn->errors();
    errores.Clear();
    if (filtrada) {
        db_.EjecutaConsultaSQL(sql);
    } else {
        try {
            db_.gCnn->Execute(sql);
        } catch (const platform::RunError& e) {
            if (errores.primerError() == nullptr) {
                throw;
            }
        }
    }
    comprobarErrores(db_);
}

std::vector<SentenciaGrabar> Disenador::sentenciasGrabar(QString* error) {
    auto fallar = [error](const QString& texto) {
        if (error) {
            *error = texto;
        }
        return std::vector<SentenciaGrabar>();
    };
    if (error) {
        error->clear();
    }
    const QString T = tabla.trimmed();
    const bool conRegla = editor.chkValida && !editor.txtValidationRule.trimmed().isEmpty();
    if (editor.chkValida && !conRegla) {
        // Saving would drop the rule or leave the column without one, silently.
        return fallar(
            QStringLiteral("Genere la regla con el botón Generar antes de grabar, o "
                           "desmarque Regla de Validación."));
    }
    using Envio = SentenciaGrabar::Envio;
    std::vector<SentenciaGrabar> sql{{kBegin, Envio::Filtrada},
                                     {sentenciaBloqueo(T), Envio::Bloqueo}};
    if (CampoNuevo) {
        const QString porNombre = textos::validarNombre(editor.txtFieldName);
        if (!porNombre.isEmpty()) {
            return fallar(porNombre);
        }
        if (!textos::tiposCampo().contains(editor.cboFieldType, Qt::CaseInsensitive)) {
            return fallar(QStringLiteral("Elija el tipo del campo de la lista."));
        }
        const QString porTamano = textos::validarTamano(editor.cboFieldType, editor.txtFieldSize);
        if (!porTamano.isEmpty()) {
            return fallar(porTamano);
        }
        QString porDefecto;
        const QString defecto =
            textos::expresionPredeterminada(editor.txtDefaultValue, &porDefecto);
        if (!porDefecto.isEmpty()) {
            return fallar(porDefecto);
        }
        const QString columna = textos::nombreNuevo(editor.txtFieldName);
        if (db_.ExisteCampoDB(T, columna)) {
            return fallar(QStringLiteral("El campo %1 ya existe en la tabla %2.").arg(columna, T));
        }
        if (!defecto.isEmpty()) {
            const QString porRegla = comprobarPredeterminado(defecto, columna);
            if (!porRegla.isEmpty()) {
                return fallar(porRegla);
            }
        }
        sql.push_back(
            {db::textos::sentenciaAddField(
                 T, columna, textos::tipoConTamano(editor.cboFieldType, editor.txtFieldSize), true,
                 defecto.isEmpty() ? QVariant() : QVariant(defecto)),
             Envio::Columna});
        if (conRegla) {
            // A trigger left behind by an earlier column of the same name would
            // make the new rule fail.
            sql.push_back({textos::sentenciaQuitarTrigger(textos::nombreTrigger(T, columna)),
                           Envio::Directa});
            sql.push_back({editor.txtValidationRule, Envio::Directa});
        }
        if (platform::IgualesTexto(T, QStringLiteral("MA_CUENTAS"))) {
            for (const QString& s : recrearVistaCuentas(db_)) {
                sql.push_back({s, Envio::Filtrada});
            }
        }
    } else {
        const QString columna = campoActual();
        if (columna.isEmpty()) {
            return fallar(QStringLiteral("Seleccione un campo de la lista."));
        }
        if (conRegla) {
            // The column keeps its default: the new rule must let it through.
            const QString defecto =
                textos::expresionPredeterminada(editor.txtDefaultValue, nullptr);
            const QString porRegla =
                defecto.isEmpty() ? QString() : comprobarPredeterminado(defecto, columna);
            if (!porRegla.isEmpty()) {
                return fallar(porRegla);
            }
        }
        sql.push_back({textos::sentenciaQuitarTrigger(textos::nombreTrigger(tabla, columna)),
                       Envio::Directa});
        if (conRegla) {
            sql.push_back({editor.txtValidationRule, Envio::Directa});
        }
    }
    sql.push_back({kCommit, Envio::Filtrada});
    return sql;
}

QStringList Disenador::sqlGrabar(QString* error) {
    QStringList sql;
    for (const SentenciaGrabar& s : sentenciasGrabar(error)) {
        sql << s.texto;
    }
    return sql;
}

// Leaves the transaction the save opened, whatever state the server is in.
void Disenador::deshacer() {
    try {
        ejecutar(kRollbackSiHay, true);
    } catch (const platform::RunError&) {
        // The server already ended the transaction (or the link is gone).
    }
}

bool Disenador::GrabarCampo() {
    if (!puedeCambiarEsquema()) {
        return false;
    }
    QString error;
    const std::vector<SentenciaGrabar> sql = sentenciasGrabar(&error);
    if (!error.isEmpty()) {
        mostrarError(error);
        return false;
    }
    const QString columna = CampoNuevo ? textos::nombreNuevo(editor.txtFieldName) : campoActual();
    try {
        for (const SentenciaGrabar& s : sql) {
            switch (s.envio) {
                case SentenciaGrabar::Envio::Columna: {
                    const QString defecto =
                        textos::expresionPredeterminada(editor.txtDefaultValue, nullptr);
                    db_.gCnn->errors().Clear();
                    db_.VerCampoDB(tabla.trimmed(), columna, true,
                                   textos::tipoConTamano(editor.cboFieldType, editor.txtFieldSize),
                                   true, defecto.isEmpty() ? QVariant() : QVariant(defecto));
                    comprobarErrores(db_);  // what AddField left behind
                    break;
                }
                case SentenciaGrabar::Envio::Directa:
                    ejecutar(s.texto, false);
                    break;
                case SentenciaGrabar::Envio::Bloqueo: {
                    ejecutar(s.texto, false);
                    const QString cambio = comprobarSinCambios(columna);
                    if (!cambio.isEmpty()) {
                        throw CambioAjeno(cambio);
                    }
                    break;
                }
                case SentenciaGrabar::Envio::Filtrada:
                    ejecutar(s.texto, true);
                    break;
            }
        }
    } catch (const CambioAjeno& c) {
        deshacer();
        mostrarError(c.mensaje);
        return false;
    } catch (const platform::RunError& e) {
        deshacer();
        mostrarError(QStringLiteral("No se grabó el campo %1 de la tabla %2; la base de datos "
                                    "quedó como estaba.\r\n\r\nEl servidor respondió: %3")
                         .arg(columna, tabla.trimmed(), e.description()));
        return false;
    }
    CampoNuevo = false;
    CargarCampos(columna);
    avisar();
    return true;
}

// --- removal -----------------------------------------------------------------

QStringList Disenador::lotesQuitar(QString* error) {
    if (error) {
        error->clear();
    }
    const QString columna = campoActual();
    QString motivo;
    DefinicionTabla t;
    if (columna.isEmpty()) {
        motivo = QStringLiteral("Seleccione en la lista el campo que desea quitar.");
    } else {
        t = leerDefinicion(db_, tabla);
        motivo = validarQuitar(t, columna);
    }
    if (!motivo.isEmpty()) {
        if (error) {
            *error = motivo;
        }
        return {};
    }
    if (platform::IgualesTexto(t.nombre.trimmed(), QStringLiteral("MA_CUENTAS"))) {
        // The restricted view lists the table's columns: it is re-created as a save does.
        t.recrearAlFinal = recrearVistaCuentas(db_);
    }
    return lotesQuitarCampo(t, columna);
}

QString Disenador::sqlQuitar(QString* error) {
    const QStringList lotes = lotesQuitar(error);
    return lotes.isEmpty() ? QString() : textoScript(lotes);
}

bool Disenador::BorrarCampo() {
    if (!puedeCambiarEsquema()) {
        return false;
    }
    const QString columna = campoActual();
    const QString T = tabla;
    QString error;
    try {
        lotesQuitar(&error);
    } catch (const platform::RunError& e) {
        error = QStringLiteral("No se pudo leer la definición de la tabla %1: %2")
                    .arg(T, e.description());
    }
    if (!error.isEmpty()) {
        mostrarError(error);
        return false;
    }
    const int respuesta = ui::operador().msgBox(
        QStringLiteral("Se quitará el campo %1 de la tabla %2.\r\n\r\nLa tabla se reconstruye sin "
                       "ese campo: sus datos se pierden; las demás columnas, filas, claves, "
                       "índices, valores predeterminados y reglas se conservan.\r\n\r\n¿Desea "
                       "quitar el campo?")
            .arg(columna, T),
        ui::mb::kYesNo + ui::mb::kQuestion, QStringLiteral("Atencion"));
    if (respuesta != ui::kYes) {
        return false;
    }
    // The deletion password is asked before the table is held: nobody else
    // waits while the operator types it.
    bool permitirBorrado = false;
    if (!scripts::pasaGuardia(QStringLiteral("DROP TABLE dbo.") + T, permitirBorrado)) {
        return false;
    }
    const bool hecho = quitarEnTransaccion(columna, T);
    seleccionarTabla(T);
    return hecho;
}

// The rebuild is built from the definition read after the table is held by
// this transaction, so a column added or a rule changed by another
// administrator before that moment is part of the new table; the runner's own
// transaction nests in this one.
bool Disenador::quitarEnTransaccion(const QString& columna, const QString& T) {
    QStringList lotes;
    try {
        ejecutar(kBegin, true);
        ejecutar(sentenciaBloqueo(T), false);
        QString motivo;
        lotes = lotesQuitar(&motivo);
        if (!motivo.isEmpty()) {
            deshacer();
            mostrarError(motivo + QStringLiteral(" No se modificó nada."));
            return false;
        }
    } catch (const platform::RunError& e) {
        deshacer();
        mostrarError(QStringLiteral("No se pudo leer la definición de la tabla %1: %2. No se "
                                    "modificó nada.")
                         .arg(T, e.description()));
        return false;
    }
    ultimoScript_ = scripts::rutaTemporal(QStringLiteral("ScriptMant"), QTime::currentTime());
    bool permitirBorrado = true;  // the operator gave the password already
    scripts::ResultadoEjecutar r;
    try {
        r = correrReconstruccion(lotes, ultimoScript_, permitirBorrado);
    } catch (const platform::RunError& e) {
        deshacer();
        mostrarError(QStringLiteral("No se pudo escribir el archivo %1: %2. No se modificó nada.")
                         .arg(ultimoScript_, e.description()));
        return false;
    }
    bool hecho = !r.rechazado && !r.detenido && !r.abandonado && !r.erroresRegistrados;
    if (hecho) {
        try {
            ejecutar(kCommit, true);
        } catch (const platform::RunError& e) {
            hecho = false;
            r.descripcionError = e.description();
        }
    }
    if (!hecho) {
        deshacer();
        mostrarError(
            QStringLiteral("No se quitó el campo %1: la tabla %2 quedó como estaba.\r\n\r\nEl "
                           "servidor respondió: %3\r\n\r\nEl detalle está en %4")
                .arg(columna, T,
                     r.descripcionError.isEmpty() ? QStringLiteral("(sin mensaje)")
                                                  : r.descripcionError,
                     r.archivoErrores));
    }
    return hecho;
}

}  // namespace designer
