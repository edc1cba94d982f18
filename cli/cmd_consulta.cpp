#include "ado/Recordset.h"
#include "cli/Comandos.h"
#include "db/DB_Dll.h"
#include "lookup/Lib_ClsCons3.h"

#include <QStringList>

namespace cli {

namespace {

struct OpcionesConsulta {
    std::string conexion;
    std::string tabla;
    std::string where;
    std::string campoBusqueda;
    std::string buscar;
    bool soloSql = false;
    int filas = 20;
};

QString textoValor(const QVariant& v) {
    return v.isNull() ? QStringLiteral("NULL") : v.toString();
}

// The first rows of the lookup's query, tab-separated under a header line.
void imprimirFilas(const QString& sql, int filas) {
    ado::Recordset rs;
    db::principal().AbrirRecordset(sql, rs);
    if (rs.State() != ado::adStateOpen) {
        return;
    }
    auto fields = rs.fields();
    QStringList encabezado;
    for (int i = 0; i < fields.Count(); ++i) {
        encabezado << fields.Item(i).Name();
    }
    imprimir(encabezado.join(QLatin1Char('\t')));
    for (int n = 0; n < filas && !rs.EOF_(); ++n, rs.MoveNext()) {
        QStringList linea;
        for (int i = 0; i < fields.Count(); ++i) {
            linea << textoValor(fields.Item(i).Value());
        }
        imprimir(linea.join(QLatin1Char('\t')));
    }
}

// The search column the operator named: one of the query's columns.
QString campoElegido(const lookup::PartesConsulta& partes, const QString& campo) {
    const QString lista = partes.columnas.trimmed();
    if (lista == QLatin1String("*")) {
        return campo;
    }
    for (const QString& c : lista.split(QLatin1Char(','))) {
        if (c.trimmed().compare(campo.trimmed(), Qt::CaseInsensitive) == 0) {
            return c.trimmed();
        }
    }
    throw Fallo(QStringLiteral("la columna %1 no esta entre las de la consulta (%2)")
                    .arg(campo, lista),
                kSalidaRechazo);
}

void ejecutarConsulta(const OpcionesConsulta& o) {
    abrirPrincipal(textoConexion(o.conexion), Apertura::Inicio);
    lookup::Lib_ClsCons3 motor;
    QString campo = QString::fromStdString(o.campoBusqueda);
    QString where = QString::fromStdString(o.where);
    const lookup::ConsultaArmada armada =
        motor.ArmarConsultaSearch(QString::fromStdString(o.tabla), campo, where);
    if (!armada.rechazo.isEmpty()) {
        throw Fallo(armada.rechazo);
    }
    if (armada.sinConfigurar) {
        throw Fallo(QStringLiteral("Debe configurar la consulta para esta tabla"));
    }
    QString sql = armada.sql;
    // The column and the text of the dialog's search box, asked of the server as
    // the dialog asks.
    if (!o.campoBusqueda.empty() || !o.buscar.empty()) {
        lookup::PartesConsulta partes = armada.partes;
        if (partes.origen.isEmpty()) {
            throw Fallo(QStringLiteral("--campo-busqueda y --buscar van con una tabla o vista, no "
                                       "con una sentencia SELECT"),
                        kSalidaRechazo);
        }
        if (!o.campoBusqueda.empty()) {
            partes.campo = campoElegido(partes, q(o.campoBusqueda));
        }
        sql = lookup::SentenciaBusqueda(partes, q(o.buscar), motor.UsaLike,
                                        lookup::Lib_ClsCons3::filasConfiguradas());
    }
    imprimir(sql);
    if (!o.soloSql) {
        imprimirFilas(sql, o.filas);
    }
}

}  // namespace

void registrarConsulta(CLI::App& app) {
    auto opciones = std::make_shared<OpcionesConsulta>();
    CLI::App* sub = app.add_subcommand(
        "consulta",
        "Muestra la consulta que arma el motor de busquedas para una tabla y sus primeras filas");
    agregarOpcionConexion(sub, opciones->conexion);
    sub->add_option("--tabla", opciones->tabla, "Tabla, vista o sentencia SELECT")->required();
    sub->add_option("--where", opciones->where, "Condicion adicional");
    sub->add_option("--campo-busqueda", opciones->campoBusqueda,
                    "Columna de busqueda y orden, una de las de la consulta (tabla o vista)");
    sub->add_option("--buscar", opciones->buscar,
                    "Texto que buscar al principio de la columna de busqueda, como la caja "
                    "Buscar del dialogo (en cualquier parte si UsaConsultaLike es SI)");
    sub->add_flag("--sql", opciones->soloSql, "Solo imprime la consulta");
    sub->add_option("--filas", opciones->filas, "Cuantas filas imprimir (20)")
        ->check(CLI::PositiveNumber);
    sub->callback([opciones] { ejecutarConsulta(*opciones); });
}

}  // namespace cli
