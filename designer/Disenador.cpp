#include "designer/Disenador.h"

#include "ui/ReporteErrores.h"
#include "controls/UtilKor.h"
#include "db/DB_Dll.h"
#include "db/PermisoEsquema.h"
#include "db/TextosSQL.h"
#include "designer/LectorDefinicion.h"
#include "platform/ErrorTrap.h"
#include "platform/Utilidades.h"
#include "ui/Operador.h"

namespace designer {

namespace {

const QString kTituloAviso = QStringLiteral("Atencion");

}  // namespace

Disenador::Disenador(db::DB_Dll& base, controls::UtilKor& barra) : db_(base), barra_(barra) {}

QString Disenador::campoActual() const {
    if (campoSeleccionado < 0 || campoSeleccionado >= campos.size()) {
        return {};
    }
    return campos.at(campoSeleccionado);
}

void Disenador::avisar() {
    if (cambio) {
        cambio();
    }
}

void Disenador::pedirFoco(Foco f) {
    if (foco) {
        foco(f);
    }
}

void Disenador::mostrarError(const QString& texto) {
    avisar();
    ui::operador().msgBox(texto, ui::mb::kOKOnly + ui::mb::kExclamation, kTituloAviso);
}

// --- load and browsing -------------------------------------------------------

// The designer changes tables: a login that may not is told so before anything runs.
bool Disenador::puedeCambiarEsquema() {
    const QString falta =
        db::faltaPermisoEsquema(db_, QStringLiteral("cambiar los campos de las tablas"));
    if (falta.isEmpty()) {
        return true;
    }
    mostrarError(falta);
    return false;
}

void Disenador::Cargar() {
    if (!puedeCambiarEsquema()) {
        if (cerrar) {
            cerrar();
        }
        return;
    }
    CargarTiposCampo();
    CargarTablas();
    CargarCampos();
    barra_.setBorrarEnabled(false);
    habilitacion.frmValida = false;
    CampoNuevo = false;
    avisar();
}

void Disenador::CargarTiposCampo() {
    tiposCampo = textos::tiposCampo();
}

void Disenador::CargarTablas() {
    auto rs = db_.gCnn->OpenSchema(ado::adSchemaTables);
    tablas.clear();
    while (!rs->EOF_()) {
        const QString tipo = (*rs)[QStringLiteral("TABLE_TYPE")].Value().toString();
        const QString nombre = (*rs)[QStringLiteral("TABLE_NAME")].Value().toString().toUpper();
        if (platform::IgualesTexto(tipo, QStringLiteral("TABLE")) &&
            textos::tablasPersonalizables().contains(nombre)) {
            tablas << nombre;
        }
        rs->MoveNext();
    }
    if (tablas.isEmpty()) {
        // Nothing to design on: the window cannot work and does not stay open.
        throw platform::RunError(
            platform::err::kInvalidCall,
            QStringLiteral("Ninguna de las tablas que admiten campos personalizados existe en "
                           "la base de datos %1.")
                .arg(db_.gDBName),
            QStringLiteral("CargarTablas"));
    }
    tabla = tablas.first();
}

void Disenador::CargarCampos(const QString& seleccionar) {
    QStringList nombres;
    platform::ErrorTrap trampa(ui::reporteAvisoErrorLib(QStringLiteral("ListItemNames")));
    trampa.run({[&] {
        nombres.clear();
        auto rs = db_.gCnn->OpenSchema(ado::adSchemaColumns, {QVariant(), QVariant(), tabla});
        QList<QPair<int, QString>> orden;
        while (!rs->EOF_()) {
            orden.append({(*rs)[QStringLiteral("ORDINAL_POSITION")].Value().toInt(),
                          (*rs)[QStringLiteral("COLUMN_NAME")].Value().toString()});
            rs->MoveNext();
        }
        std::stable_sort(orden.begin(), orden.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& p : orden) {
            nombres << p.second;
        }
    }});
    campos = nombres;
    const int indice = seleccionar.isEmpty() ? -1 : static_cast<int>(campos.indexOf(seleccionar));
    campoSeleccionado = indice >= 0 ? indice : (campos.isEmpty() ? -1 : 0);
    lstFields_Click();
}

// Choosing a table or a column is browsing: a new column being typed is dropped.
void Disenador::seleccionarTabla(const QString& nombre) {
    CampoNuevo = false;
    tabla = nombre;
    CargarCampos();
    avisar();
}

void Disenador::seleccionarCampo(int indice) {
    CampoNuevo = false;
    campoSeleccionado = (indice >= 0 && indice < campos.size()) ? indice : -1;
    lstFields_Click();
}

void Disenador::lstFields_Click() {
    const QString columna = campoActual();
    if (columna.isEmpty()) {
        avisar();
        return;
    }
    platform::ErrorTrap trampa(ui::reporteAvisoErrorLib());
    ado::Recordset rs;
    reglaMostrada_.clear();
    trampa.run({
        [&] { LimpiarCampos(); },
        [&] { db_.AbrirRecordset(textos::consultaDocumentador(tabla, columna), rs); },
        [&] {
            if (rs.State() == ado::adStateOpen && !rs.EOF_()) {
                editor.txtFieldName = rs[QStringLiteral("COLUMN_NAME")].Value().toString();
                editor.cboFieldType = rs[QStringLiteral("DATA_TYPE")].Value().toString();
                editor.txtFieldSize =
                    rs[QStringLiteral("character_octet_length")].Value().toString();
                editor.txtDefaultValue = rs[QStringLiteral("column_default")].Value().toString();
            }
            db_.CierraRecordset(rs);
        },
        [&] {
            HabilitarEdicion(editor.txtFieldName.startsWith(textos::kPrefijo, Qt::CaseInsensitive));
        },
        [&] { db_.AbrirRecordset(textos::consultaTrigger(tabla, columna), rs); },
        [&] {
            if (rs.State() != ado::adStateOpen || rs.EOF_()) {
                editor.txtValidationRule.clear();
                habilitacion.frmValida = false;
            } else {
                editor.chkValida = true;
                editor.txtValidationRule = rs[QStringLiteral("Text")].Value().toString();
                reglaMostrada_ = editor.txtValidationRule;
                mostrarRegla(columna);
                habilitacion.frmValida = habilitacion.chkValida;
            }
            db_.CierraRecordset(rs);
        },
    });
    avisar();
}

// A rule in the designer's own form is shown in its boxes, ready to change.
void Disenador::mostrarRegla(const QString& columna) {
    const auto r = textos::leerRegla(editor.txtValidationRule);
    if (!r || !platform::IgualesTexto(r->columna, columna)) {
        return;
    }
    editor.CboOperadores = r->operador;
    editor.txtValor = r->valor;
    editor.txtValidationText = r->mensaje;
}

void Disenador::LimpiarCampos() {
    editor = EditorCampo{};
    editor.cboFieldType = tiposCampo.value(0);
    avisar();
}

void Disenador::HabilitarEdicion(bool flag) {
    habilitacion.txtFieldName = CampoNuevo;
    habilitacion.cboFieldType = CampoNuevo;
    habilitacion.txtFieldSize =
        CampoNuevo && platform::IgualesTexto(editor.cboFieldType, QStringLiteral("nvarchar"));
    habilitacion.txtDefaultValue = CampoNuevo;
    habilitacion.chkValida = flag;
    habilitacion.frmValida = flag && editor.chkValida;
    barra_.setGrabarEnabled(flag);
    barra_.setCancelarEnabled(flag);
    // Removal is offered for a selected custom column, never while a new one is typed.
    barra_.setBorrarEnabled(flag && !CampoNuevo);
    avisar();
}

void Disenador::NuevoCampo() {
    LimpiarCampos();
    HabilitarEdicion(true);
    pedirFoco(Foco::txtFieldName);
}

void Disenador::CancelarEdicion() {
    lstFields_Click();
}

void Disenador::chkValida_Click(bool marcado) {
    editor.chkValida = marcado;
    habilitacion.frmValida = marcado && habilitacion.chkValida;
    avisar();
}

void Disenador::cboFieldType_Click(const QString& tipo) {
    editor.cboFieldType = tipo;
    habilitacion.txtFieldSize =
        CampoNuevo && platform::IgualesTexto(tipo, QStringLiteral("nvarchar"));
    avisar();
}

// --- rules -------------------------------------------------------------------

QString Disenador::nombreColumnaEditor() const {
    return CampoNuevo ? textos::nombreNuevo(editor.txtFieldName) : editor.txtFieldName.trimmed();
}

textos::Regla Disenador::reglaDelEditor() const {
    return textos::Regla{tabla.trimmed(),      nombreColumnaEditor(),     editor.cboFieldType,
                         editor.CboOperadores, editor.txtValor.trimmed(), editor.txtValidationText};
}

void Disenador::VerificaTrigger() {
    if (CampoNuevo) {
        const QString error = textos::validarNombre(editor.txtFieldName);
        if (!error.isEmpty()) {
            mostrarError(error);
            return;
        }
    }
    const textos::Regla r = reglaDelEditor();
    const QString error = textos::validarRegla(r);
    if (!error.isEmpty()) {
        mostrarError(error);
        return;
    }
    editor.txtValidationRule = textos::textoTrigger(r);
    avisar();
}

void Disenador::comando(const QString& BTag) {
    const QString palabra = BTag.trimmed().toUpper();
    if (palabra == QLatin1String("NUEVO")) {
        CampoNuevo = true;
        NuevoCampo();
    } else if (palabra == QLatin1String("BORRAR")) {
        BorrarCampo();
        pedirFoco(Foco::lstFields);
    } else if (palabra == QLatin1String("GRABAR")) {
        if (GrabarCampo()) {
            pedirFoco(Foco::lstFields);
        } else if (CampoNuevo) {
            // The toolbar enabled Borrar on the press; nothing may be removed
            // while a new column is still being typed.
            barra_.setBorrarEnabled(false);
        }
    } else if (palabra == QLatin1String("CERRAR")) {
        if (cerrar) {
            cerrar();
        }
    } else if (palabra == QLatin1String("CANCELAR")) {
        CampoNuevo = false;
        CancelarEdicion();
        pedirFoco(Foco::lstFields);
    }
    // "PLANILLA", "CONSULTAR" and "REPORTE" do nothing in this window.
}

}  // namespace designer
