#include "lookup/Lib_ClsCons3.h"

#include "app/Configuracion.h"
#include "app/Globales.h"
#include "app/MascaraConsultas.h"
#include "db/DB_Dll.h"
#include "platform/ArchivoTexto.h"
#include "platform/RunError.h"
#include "ui/Operador.h"

namespace lookup {

namespace {

// Configuration reads never stop a lookup from being created.
QString leerCfg(const QString& clave) {
    try {
        return app::Cfg(clave).trimmed();
    } catch (const platform::RunError&) {
        return {};
    }
}

QVariant nivel(const QString& clave) {
    const QString v = leerCfg(clave);
    return v.isEmpty() ? QVariant(0) : QVariant(v);
}

QStringList camposDeTabla(const QString& tabla) {
    QStringList campos;
    try {
        db::DB_Dll& base = db::principal();
        ado::Recordset rs;
        base.AbrirRecordset(QStringLiteral("select top 1 * from ") + tabla, rs);
        if (rs.State() == ado::adStateOpen) {
            auto fields = rs.fields();
            for (int i = 0; i < fields.Count(); ++i) {
                campos << fields.Item(i).Name();
            }
            base.CierraRecordset(rs);
        }
    } catch (const platform::RunError&) {
        // A table that cannot be read yields no columns, and so " * ".
    }
    return campos;
}

// The lookup's windows; headless there are none, and a lookup is an error rather
// than a wait for someone who is not there.
DialogosConsulta& dialogos() {
    DialogosConsulta* d = dialogosConsulta();
    if (!d) {
        throw platform::RunError(platform::err::kInvalidCall,
                                 QStringLiteral("No hay ventana de consulta disponible."),
                                 QStringLiteral("Lib_ClsCons3"));
    }
    return *d;
}

}  // namespace

Lib_ClsCons3::Lib_ClsCons3() {
    const app::AjustesConsultas& ajustes = app::ajustesConsultas();
    gUsarMascarasConsultas = ajustes.gUsarMascarasConsultas;
    gRutaMascaraConsultas = ajustes.gRutaMascaraConsultas;
    gConnString = ajustes.gCnnString;
    MuestraStock = leerCfg(QStringLiteral("MostrarStockenConsultas"));
    StkNivel1 = nivel(QStringLiteral("Stk_Nivel1"));
    StkNivel2 = nivel(QStringLiteral("Stk_Nivel2"));
    StkNivel3 = nivel(QStringLiteral("Stk_Nivel3"));
    StkNivel4 = nivel(QStringLiteral("Stk_Nivel4"));
    UsaLike = leerCfg(QStringLiteral("UsaConsultaLike"))
                  .compare(QStringLiteral("SI"), Qt::CaseInsensitive) == 0;
}

int Lib_ClsCons3::filasConfiguradas() {
    return LimiteFilas(leerCfg(QStringLiteral("TopConsArt")));
}

ConsultaArmada Lib_ClsCons3::ArmarConsultaSearch(const QString& consulta, QString& CampoBusqueda,
                                                 QString& Where, const QString& SentenciaOpcional) {
    FuentesConsulta fuentes;
    fuentes.filas = filasConfiguradas();
    fuentes.usarMascaras = gUsarMascarasConsultas;
    fuentes.rutaMascaras = gRutaMascaraConsultas;
    fuentes.camposDeTabla = camposDeTabla;
    ConsultaArmada r = ArmarConsulta({consulta, Where, CampoBusqueda, SentenciaOpcional}, fuentes);
    Where = r.Where;
    CampoBusqueda = r.CampoBusqueda;
    return r;
}

bool Lib_ClsCons3::ConsultaSearch(const QString& consulta, QStringList* CmpsDevueltos,
                                  const QVariant& Clave, QString* CampoBusqueda, QString* Where,
                                  const QString& SentenciaOpcional, bool TreeView,
                                  const QVariantList& ValoresDefault) {
    if (gConnString.isEmpty()) {
        gConnString = db::principal().gConnString;
    }
    QString campo = CampoBusqueda ? *CampoBusqueda : QString();
    QString where = Where ? *Where : QString();
    const ConsultaArmada armada = ArmarConsultaSearch(consulta, campo, where, SentenciaOpcional);
    if (CampoBusqueda) {
        *CampoBusqueda = campo;
    }
    if (Where) {
        *Where = where;
    }
    bool elegido = false;
    if (!armada.rechazo.isEmpty()) {
        ui::operador().msgBox(armada.rechazo, ui::mb::kExclamation,
                              QStringLiteral("Aviso al operador"));
    } else if (armada.sinConfigurar) {
        ui::operador().msgBox(QStringLiteral("Debe configurar la consulta para esta tabla"),
                              ui::mb::kInformation, QStringLiteral("Aviso al operador"));
    } else if (TreeView) {
        Valores.clear();
        const EleccionConsulta e = dialogos().mostrarArbol({armada.sql, CampoDevuelto, Checks});
        ValorDevuelto = e.ValorDevuelto;
        Valores = e.Valores;
        elegido = e.aceptada;
    } else {
        PedidoLista p = pedidoBase(QString());
        p.OrdenarPorLwv = !armada.sql.contains(QStringLiteral("ORDER BY"), Qt::CaseInsensitive);
        p.Clave = Clave;
        p.CampoBusqueda = campo;
        p.SQL = armada.sql;
        p.Busqueda = armada.partes;
        p.Filas = filasConfiguradas();
        p.ValoresDefault = ValoresDefault;
        if (CmpsDevueltos) {
            p.CmpsDevueltos = *CmpsDevueltos;
        }
        elegido = mostrar(p).aceptada;
    }
    // Every lookup starts afresh: the returned column and the caller's column
    // list are cleared.
    CampoDevuelto.clear();
    if (CmpsDevueltos) {
        CmpsDevueltos->clear();
    }
    return elegido;
}

PedidoLista Lib_ClsCons3::pedidoBase(const QString& titulo) const {
    PedidoLista p;
    p.Caption = titulo;
    p.StkNivel1 = StkNivel1;
    p.StkNivel2 = StkNivel2;
    p.StkNivel3 = StkNivel3;
    p.StkNivel4 = StkNivel4;
    p.MuestraStock = MuestraStock;
    p.UsaLike = UsaLike;
    p.gConnString = gConnString;
    p.CampoDevuelto = CampoDevuelto;
    p.CheckBoxes = Checks;
    p.UsaCantidades = UsaCantidades;
    return p;
}

EleccionConsulta Lib_ClsCons3::mostrar(const PedidoLista& pedido) {
    Valores.clear();
    Cantidades.clear();
    const EleccionConsulta e = dialogos().mostrarLista(pedido);
    guardarEleccion(e);
    return e;
}

void Lib_ClsCons3::guardarEleccion(const EleccionConsulta& e) {
    Valores = e.Valores;
    Cantidades = e.Cantidades;
    ValorDevuelto = e.ValorDevuelto;
    CamposDevueltos = e.CamposDevueltos;
}

QStringList Lib_ClsCons3::CheckOpciones(const QString& Titulo, const QStringList& Opc) {
    PedidoLista p = pedidoBase(Titulo);
    p.CheckBoxes = true;
    p.Opciones = Opc;
    const EleccionConsulta e = mostrar(p);
    QStringList elegidas;
    for (const QVariant& v : e.Valores) {
        elegidas << v.toString();
    }
    return elegidas;
}

QString Lib_ClsCons3::MenuOpciones(const QString& Titulo, const QStringList& Opc) {
    PedidoLista p = pedidoBase(Titulo);
    p.CheckBoxes = false;
    p.Opciones = Opc;
    const EleccionConsulta e = mostrar(p);
    return e.aceptada ? e.ValorDevuelto.toString() : QString();
}

QString Lib_ClsCons3::ConsultaDesdeArchivo(const QString& Titulo, QString QueArchivo,
                                           const QString& Separador) {
    QueArchivo.remove(QLatin1Char('"'));
    if (!app::ExisteArchivo(QueArchivo)) {
        ui::operador().msgBox(QStringLiteral("No existe el archivo ") + QueArchivo +
                                  QStringLiteral(" que desea consultar consulta "),
                              ui::mb::kOKOnly);
        return {};
    }
    QString texto = platform::leerTexto(QueArchivo);
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lineas = texto.split(QLatin1Char('\n'));
    if (!lineas.isEmpty() && lineas.last().isEmpty()) {
        lineas.removeLast();
    }
    PedidoLista p = pedidoBase(Titulo);
    p.CheckBoxes = false;
    p.Opciones = lineas;
    // With a separator, the dialog shows each part of a line in a column of its own.
    p.Separador = Separador;
    const EleccionConsulta e = mostrar(p);
    return e.aceptada ? e.ValorDevuelto.toString() : QString();
}

}  // namespace lookup
