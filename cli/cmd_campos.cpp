// quillon campo ver | agregar | regla | quitar: the custom field designer
// without its window, running the same code the window runs.
#include "cli/Comandos.h"
#include "controls/UtilKor.h"
#include "db/DB_Dll.h"
#include "designer/Disenador.h"
#include "designer/TextosCampos.h"
#include "ui/OperadorGuionado.h"

#include <memory>

namespace cli {

namespace {

struct OpcionesCampo {
    std::string conexion;
    std::string tabla;
    std::string campo;
    std::string nombre;
    std::string tipo;
    std::string tamano;
    std::string porDefecto;
    std::string operador;
    std::string valor;
    std::string mensaje;
    std::string clave;
    bool quitarRegla = false;
    bool si = false;
    bool soloSql = false;
};

// The designer on the main connection, opened from the launch text, with the
// table chosen and (when asked) the column selected.
class Sesion {
  public:
    explicit Sesion(const OpcionesCampo& o) : disenador_(db::principal(), barra_) {
        operador_.aceptarAvisos(true);
        abrirPrincipal(textoConexion(o.conexion), Apertura::Inicio);
        const QString tabla = q(o.tabla).trimmed().toUpper();
        if (!designer::textos::tablasPersonalizables().contains(tabla)) {
            throw Fallo(QStringLiteral("la tabla %1 no admite campos personalizados (%2)")
                            .arg(q(o.tabla), designer::textos::tablasPersonalizables().join(
                                                 QStringLiteral(", "))),
                        kSalidaRechazo);
        }
        disenador_.CargarTiposCampo();
        disenador_.seleccionarTabla(tabla);
        if (!o.campo.empty()) {
            const int i = indiceCampo(q(o.campo));
            if (i < 0) {
                throw Fallo(
                    QStringLiteral("el campo %1 no existe en la tabla %2").arg(q(o.campo), tabla),
                    kSalidaRechazo);
            }
            disenador_.seleccionarCampo(i);
        }
    }

    designer::Disenador& d() { return disenador_; }
    ui::OperadorGuionado& operador() { return operador_; }

    // The last message the designer showed, as the reason of a failure.
    QString ultimoMensaje() const {
        const auto& m = operador_.mostrados();
        return m.empty() ? QStringLiteral("la operacion no se completo") : m.back().prompt;
    }

  private:
    int indiceCampo(const QString& nombre) const {
        for (int i = 0; i < disenador_.campos.size(); ++i) {
            if (disenador_.campos[i].compare(nombre, Qt::CaseInsensitive) == 0) {
                return i;
            }
        }
        return -1;
    }

    ui::OperadorGuionado operador_;
    ui::OperadorEnUso enUso_{operador_};
    controls::UtilKor barra_;
    designer::Disenador disenador_;
};

void imprimirLineas(const QString& texto) {
    for (const QString& linea : texto.split(QStringLiteral("\r\n"))) {
        imprimir(linea);
    }
}

void ver(const OpcionesCampo& o) {
    Sesion s(o);
    designer::Disenador& d = s.d();
    if (o.campo.empty()) {
        for (const QString& c : d.campos) {
            imprimir(c);
        }
        return;
    }
    const designer::EditorCampo& e = d.editor;
    imprimir(QStringLiteral("Tabla: ") + d.tabla);
    imprimir(QStringLiteral("Nombre: ") + e.txtFieldName);
    imprimir(QStringLiteral("Tipo: ") + e.cboFieldType);
    imprimir(QStringLiteral("Tamaño: ") + e.txtFieldSize);
    imprimir(QStringLiteral("Valor predeterminado: ") + e.txtDefaultValue);
    imprimir(QStringLiteral("Regla de Validación: ") +
             (e.chkValida ? QStringLiteral("SI") : QStringLiteral("NO")));
    if (e.chkValida && !e.CboOperadores.isEmpty()) {
        // The rule in the designer's form, read back as the window shows it.
        imprimir(QStringLiteral("Operador: ") + e.CboOperadores);
        imprimir(QStringLiteral("Valor: ") + e.txtValor);
        imprimir(QStringLiteral("Texto de validación: ") + e.txtValidationText);
    }
    if (e.chkValida) {
        imprimirLineas(e.txtValidationRule);
    }
}

// Puts the rule of the options into the editor and builds its text. An option
// left out keeps what the column's rule holds (read back when it was shown).
void prepararRegla(Sesion& s, const OpcionesCampo& o) {
    designer::Disenador& d = s.d();
    d.chkValida_Click(true);
    if (!o.operador.empty()) {
        d.editor.CboOperadores = q(o.operador);
    }
    if (!o.valor.empty()) {
        d.editor.txtValor = q(o.valor);
    }
    if (!o.mensaje.empty()) {
        d.editor.txtValidationText = q(o.mensaje);
    }
    const std::size_t antes = s.operador().mostrados().size();
    d.VerificaTrigger();
    if (s.operador().mostrados().size() != antes) {
        throw Fallo(s.ultimoMensaje(), kSalidaRechazo);
    }
}

void grabar(Sesion& s, const OpcionesCampo& o) {
    designer::Disenador& d = s.d();
    // What the designer refuses to build is refused input, in every subcommand.
    QString error;
    const QStringList sql = d.sqlGrabar(&error);
    if (!error.isEmpty()) {
        throw Fallo(error, kSalidaRechazo);
    }
    if (o.soloSql) {
        for (const QString& sentencia : sql) {
            imprimirLineas(sentencia);
        }
        return;
    }
    if (!d.GrabarCampo()) {
        throw Fallo(s.ultimoMensaje());
    }
}

void agregar(const OpcionesCampo& o) {
    Sesion s(o);
    designer::Disenador& d = s.d();
    d.comando(QStringLiteral("NUEVO"));
    d.editor.txtFieldName = q(o.nombre);
    d.cboFieldType_Click(q(o.tipo));
    d.editor.txtFieldSize = q(o.tamano);
    d.editor.txtDefaultValue = q(o.porDefecto);
    if (!o.operador.empty()) {
        prepararRegla(s, o);
    }
    grabar(s, o);
}

void regla(const OpcionesCampo& o) {
    Sesion s(o);
    designer::Disenador& d = s.d();
    if (!d.habilitacion.chkValida) {
        throw Fallo(
            QStringLiteral("solo los campos personalizados (P_...) llevan regla de validacion"), kSalidaRechazo);
    }
    if (o.quitarRegla) {
        d.chkValida_Click(false);
    } else {
        const designer::EditorCampo& e = d.editor;
        if ((o.operador.empty() && e.CboOperadores.isEmpty()) ||
            (o.valor.empty() && e.txtValor.isEmpty()) ||
            (o.mensaje.empty() && e.txtValidationText.isEmpty())) {
            throw Fallo(QStringLiteral("indique --operador, --valor y --mensaje (los que la regla "
                                       "actual no tenga), o --quitar"),
                        kSalidaRechazo);
        }
        prepararRegla(s, o);
    }
    grabar(s, o);
}

void quitar(const OpcionesCampo& o) {
    Sesion s(o);
    designer::Disenador& d = s.d();
    if (o.soloSql) {
        QString error;
        const QString script = d.sqlQuitar(&error);
        if (!error.isEmpty()) {
            throw Fallo(error, kSalidaRechazo);
        }
        imprimirLineas(script);
        return;
    }
    if (!o.si) {
        throw Fallo(QStringLiteral("quitar un campo reconstruye la tabla: confirme con --si"), kSalidaRechazo);
    }
    if (o.clave.empty()) {
        throw Fallo(
            QStringLiteral("la reconstruccion borra la tabla vieja (DROP TABLE): indique la "
                           "clave que lo permite con --clave"),
            kSalidaRechazo);
    }
    s.operador().responder(ui::kYes);
    s.operador().responderTexto(q(o.clave));
    if (!d.BorrarCampo()) {
        throw Fallo(s.ultimoMensaje());
    }
    imprimir(QStringLiteral("Campo %1 quitado de la tabla %2 (script: %3)")
                 .arg(q(o.campo), d.tabla, d.ultimoScript()));
}

CLI::App* subcomando(CLI::App* campo, const char* nombre, const char* ayuda,
                     std::shared_ptr<OpcionesCampo> o) {
    CLI::App* sub = campo->add_subcommand(nombre, ayuda);
    agregarOpcionConexion(sub, o->conexion);
    sub->add_option("--tabla", o->tabla, "Tabla personalizable")->required();
    sub->add_flag("--solo-sql", o->soloSql, "Imprime las sentencias sin enviarlas");
    return sub;
}

}  // namespace

void registrarCampos(CLI::App& app) {
    CLI::App* campo =
        app.add_subcommand("campo", "Campos personalizados: ver, agregar, regla, quitar");
    campo->require_subcommand(1);

    auto oVer = std::make_shared<OpcionesCampo>();
    CLI::App* sVer = subcomando(campo, "ver", "Lista los campos de una tabla o muestra uno", oVer);
    sVer->add_option("--campo", oVer->campo, "Campo a mostrar (con su regla)");
    sVer->callback([oVer] { ver(*oVer); });

    auto oAgr = std::make_shared<OpcionesCampo>();
    CLI::App* sAgr = subcomando(campo, "agregar", "Agrega un campo personalizado (P_...)", oAgr);
    sAgr->add_option("--nombre", oAgr->nombre, "Nombre (se guarda con P_ delante)")->required();
    sAgr->add_option("--tipo", oAgr->tipo, "bit, datetime, float, int, money, ntext o nvarchar")
        ->required();
    sAgr->add_option("--tamano", oAgr->tamano, "Tamaño (solo nvarchar)");
    sAgr->add_option("--default", oAgr->porDefecto,
                     "Valor predeterminado: un numero, un 'texto' entre comillas simples, NULL o "
                     "una funcion como getdate(); una sola palabra se toma como texto");
    auto* op = sAgr->add_option("--operador", oAgr->operador, "Regla: =, <, > o <>");
    auto* va = sAgr->add_option("--valor", oAgr->valor, "Regla: valor de comparacion");
    auto* me = sAgr->add_option("--mensaje", oAgr->mensaje, "Regla: texto de validacion");
    op->needs(va)->needs(me);
    va->needs(op);
    me->needs(op);
    sAgr->callback([oAgr] { agregar(*oAgr); });

    auto oReg = std::make_shared<OpcionesCampo>();
    CLI::App* sReg = subcomando(campo, "regla", "Pone, cambia o quita la regla de un campo", oReg);
    sReg->add_option("--campo", oReg->campo, "Campo personalizado")->required();
    auto* rop = sReg->add_option("--operador", oReg->operador,
                                 "=, <, > o <> (omitido: el de la regla actual)");
    sReg->add_option("--valor", oReg->valor,
                     "Valor de comparacion (omitido: el de la regla actual)");
    sReg->add_option("--mensaje", oReg->mensaje,
                     "Texto de validacion (omitido: el de la regla actual)");
    auto* rq = sReg->add_flag("--quitar", oReg->quitarRegla, "Quita la regla");
    rq->excludes(rop);
    sReg->callback([oReg] { regla(*oReg); });

    auto oQui = std::make_shared<OpcionesCampo>();
    CLI::App* sQui = subcomando(campo, "quitar", "Quita un campo personalizado", oQui);
    sQui->add_option("--campo", oQui->campo, "Campo personalizado")->required();
    sQui->add_option("--clave", oQui->clave,
                     "Clave que permite el DROP TABLE de la reconstruccion");
    sQui->add_flag("--si", oQui->si, "Confirma la reconstruccion de la tabla");
    sQui->callback([oQui] { quitar(*oQui); });
}

}  // namespace cli
