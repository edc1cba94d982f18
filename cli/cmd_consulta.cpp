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

void ejecutarConsulta(const OpcionesConsulta& o) {
    abrirPrincipal(textoConexion(o.conexion), Apertura::Inicio);
    lookup::Lib_ClsCons3 motor;
    QString campo = QString::fromStdString(o.campoBusqueda);
    QString where = QString::fromStdString(o.where);
    const lookup::ConsultaArmada armada =
        motor.ArmarConsultaSearch(QString::fromStdString(o.tabla), campo, where);
    if (armada.sinConfigurar) {
        throw Fallo(QStringLiteral("Debe configurar la consulta para esta tabla"));
    }
    imprimir(armada.sql);
    if (!o.soloSql) {
        imprimirFilas(armada.sql, o.filas);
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
    sub->add_option("--campo-busqueda", opciones->campoBusqueda, "Columna de busqueda y orden");
    sub->add_flag("--sql", opciones->soloSql, "Solo imprime la consulta");
    sub->add_option("--filas", opciones->filas, "Cuantas filas imprimir (20)")
        ->check(CLI::PositiveNumber);
    sub->callback([opciones] { ejecutarConsulta(*opciones); });
}

}  // namespace cli
