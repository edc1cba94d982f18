#pragma once

#include "designer/Reconstruccion.h"
#include "designer/TextosCampos.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace controls {
class UtilKor;
}
namespace db {
class DB_Dll;
}

namespace designer {

// What the column editor shows, control by control (the window copies these
// in and out; tests set and read them directly).
struct EditorCampo {
    QString txtFieldName;
    QString cboFieldType;
    QString txtFieldSize;
    QString txtDefaultValue;
    bool chkValida = false;
    QString CboOperadores;
    QString txtValor;
    QString txtValidationRule;
    QString txtValidationText;
};

// Which editor controls are open.
struct HabilitacionEditor {
    bool txtFieldName = false;
    bool cboFieldType = false;
    bool txtFieldSize = false;
    bool txtDefaultValue = false;
    bool chkValida = false;
    bool frmValida = false;
};

// One statement of a save and how it is sent.
struct SentenciaGrabar {
    enum class Envio {
        Filtrada,  // through the statement filter (EjecutaConsultaSQL)
        Directa,   // to the connection unchanged: trigger texts
        Columna,   // the new column, added through VerCampoDB as the family adds columns
        Bloqueo,   // locks the table for the transaction; then what the save was built
                   // from is checked again before anything changes
    };
    QString texto;
    Envio envio = Envio::Filtrada;
};

// Where the window should put the focus after a command.
enum class Foco { Ninguno, lstFields, txtFieldName };

// The custom field designer without its window: the table and column lists,
// the editor and its two modes (browsing, new column), the toolbar commands,
// saving, rules and removal. Every statement goes through the DB_Dll it is
// given; every question to the operator through ui::operador().
class Disenador {
  public:
    Disenador(db::DB_Dll& base, controls::UtilKor& barra);

    // Told after the lists, the editor or the enabled states changed.
    std::function<void()> cambio;
    // Asked to move the focus, and to close the window ("CERRAR").
    std::function<void(Foco)> foco;
    std::function<void()> cerrar;

    // --- state the window shows --------------------------------------------
    QStringList tiposCampo;  // cboFieldType's items
    QStringList tablas;      // txtTableName's items
    QString tabla;           // txtTableName's text
    QStringList campos;      // lstFields
    int campoSeleccionado = -1;
    EditorCampo editor;
    HabilitacionEditor habilitacion;
    bool CampoNuevo = false;

    QString campoActual() const;  // the selected entry of lstFields, "" when none

    // --- the window's procedures ----------------------------------------------
    // The load after start-up: types, tables, columns, Borrar off, rule closed.
    void Cargar();
    void CargarTiposCampo();
    void CargarTablas();
    // Lists the table's columns and shows `seleccionar` (the first column when
    // it is "" or not there) in the editor.
    void CargarCampos(const QString& seleccionar = QString());
    void seleccionarTabla(const QString& nombre);  // the table box's click
    void seleccionarCampo(int indice);             // a click in lstFields
    void lstFields_Click();
    void LimpiarCampos();
    void HabilitarEdicion(bool flag);
    void NuevoCampo();
    void CancelarEdicion();
    void chkValida_Click(bool marcado);
    void cboFieldType_Click(const QString& tipo);
    // Builds the rule into txtValidationRule; tells the operator when it cannot.
    void VerificaTrigger();
    // Saves the new column or the rule of the selected one, all or nothing.
    // Returns true when the save went through; on failure the operator was told
    // why and the editor still holds what was typed.
    bool GrabarCampo();
    // Removes the selected custom column by rebuilding its table.
    bool BorrarCampo();

    // The toolbar's command word (upper-cased here).
    void comando(const QString& BTag);

    // --- what a save or a removal would send, before sending it ----------------
    // The statements of a save, in order, each with how it is sent; "" in
    // `error` when they can be built. sqlGrabar gives their texts alone.
    std::vector<SentenciaGrabar> sentenciasGrabar(QString* error = nullptr);
    QStringList sqlGrabar(QString* error = nullptr);
    // The rebuild script of removing the selected column; "" and a reason when refused.
    QString sqlQuitar(QString* error = nullptr);

    // The script file of the last removal ("" before any).
    QString ultimoScript() const { return ultimoScript_; }

  private:
    void avisar();
    void pedirFoco(Foco f);
    void mostrarError(const QString& texto);
    bool puedeCambiarEsquema();
    textos::Regla reglaDelEditor() const;
    QString nombreColumnaEditor() const;
    void ejecutar(const QString& sql, bool filtrada);
    void mostrarRegla(const QString& columna);
    void deshacer();
    QStringList lotesQuitar(QString* error);
    // Checks of a save, in Comprobaciones.cpp: "" when they pass, else the
    // operator's message.
    QString comprobarPredeterminado(const QString& expresion, const QString& columna);
    QString comprobarSinCambios(const QString& columna);
    bool quitarEnTransaccion(const QString& columna, const QString& T);

    db::DB_Dll& db_;
    controls::UtilKor& barra_;
    QString ultimoScript_;
    // The rule text of the column as it was shown (the save of an existing
    // column replaces exactly this one, or nothing when it had none).
    QString reglaMostrada_;
};

}  // namespace designer
