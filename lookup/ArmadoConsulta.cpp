#include "lookup/ArmadoConsulta.h"

#include "app/MascaraConsultas.h"
#include "platform/Utilidades.h"

namespace lookup {

namespace {

bool contiene(const QString& texto, const QString& buscado) {
    return texto.contains(buscado, Qt::CaseInsensitive);
}

// A ready SELECT runs as given; only the articles view is swapped for the one
// that carries stock, and the caller's condition is appended.
QString desdeSelect(const QString& consulta, const QString& where) {
    QString sql =
        platform::Reemplazar(consulta, QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("VT_MA_ARTICULOS"));
    const QString condicion = where.trimmed();
    if (!condicion.isEmpty()) {
        sql += contiene(condicion, QStringLiteral("WHERE")) ? where
                                                            : QStringLiteral(" WHERE ") + where;
    }
    return sql;
}

QString listaDeMascara(const QString& columnas) {
    QString lista = columnas;
    lista.replace(QLatin1Char('|'), QLatin1Char(',')).replace(QChar(0), QChar(0xFF));
    lista = lista.trimmed();
    if (lista.startsWith(QLatin1Char(','))) {
        lista.remove(0, 1);
    }
    if (lista.endsWith(QLatin1Char(','))) {
        lista.chop(1);
    }
    return lista.isEmpty() ? QStringLiteral("*") : lista;
}

ConsultaArmada desdeMascara(const app::MascaraConsulta& m, const QString& where,
                            const QString& campoBusqueda, int filas) {
    ConsultaArmada r;
    r.Where = where;
    r.CampoBusqueda = campoBusqueda;
    const QString columnas = listaDeMascara(m.columnas);
    if (r.CampoBusqueda.isEmpty()) {
        const int coma = columnas.indexOf(QLatin1Char(','));
        if (coma < 0) {
            r.sinConfigurar = true;
            return r;
        }
        r.CampoBusqueda = columnas.left(coma);
    }
    QString condicion = m.condicion.trimmed();
    if (condicion.isEmpty()) {
        condicion = where;
    }
    QString tabla = m.fuente.trimmed();
    if (platform::IgualesTexto(tabla, QStringLiteral("VT_PROVEEDORES")) ||
        platform::IgualesTexto(tabla, QStringLiteral("VT_CLIENTES"))) {
        if (condicion.trimmed().isEmpty()) {
            condicion = QStringLiteral("Dada_De_Baja = 0");
        }
    } else if (platform::IgualesTexto(tabla, QStringLiteral("V_MA_ARTICULOS"))) {
        tabla = QStringLiteral("VT_MA_ARTICULOS");
        if (condicion.trimmed().isEmpty()) {
            condicion = QStringLiteral("SUSPENDIDO = 0");
        }
    }
    r.sql =
        QStringLiteral("SELECT TOP %1 %2 FROM %3 with(nolock) ").arg(filas).arg(columnas, tabla);
    if (!condicion.trimmed().isEmpty()) {
        r.sql += QStringLiteral(" WHERE ") + condicion;
    }
    if (!r.CampoBusqueda.isEmpty()) {
        r.sql += QStringLiteral(" ORDER BY ") + r.CampoBusqueda;
    }
    return r;
}

ConsultaArmada desdeTabla(const PedidoConsulta& p, const QString& where, const FuentesConsulta& f) {
    ConsultaArmada r;
    r.Where = where;
    r.CampoBusqueda = p.CampoBusqueda;
    if (!p.SentenciaOpcional.isEmpty()) {
        r.sql = p.SentenciaOpcional;
        return r;
    }
    const QString tabla = p.consulta;
    QString lista;
    if (platform::IgualesTexto(tabla.trimmed(), QStringLiteral("V_TA_DEPOSITO"))) {
        lista = QStringLiteral("Descripcion,IdDeposito,UnidadNegocio");
        r.CampoBusqueda = QStringLiteral("IDDEPOSITO");
    } else {
        const QStringList campos = f.camposDeTabla ? f.camposDeTabla(tabla) : QStringList();
        const ColumnasDeTabla c = ColumnasDesdeCampos(tabla, campos, r.CampoBusqueda);
        lista = c.lista;
        r.CampoBusqueda = c.campoBusqueda;
    }
    r.sql = QStringLiteral("SELECT TOP %1 %2 FROM %3").arg(f.filas).arg(lista, tabla);
    if (!where.trimmed().isEmpty()) {
        r.sql += QStringLiteral(" WHERE ");
    }
    r.sql += QStringLiteral(" ") + where;
    // A table read without a search column (none readable, or only ids and
    // dates) is shown as it comes: "ORDER BY" alone would not parse.
    if (!r.CampoBusqueda.isEmpty()) {
        r.sql += QStringLiteral(" ORDER BY ") + r.CampoBusqueda;
    }
    return r;
}

}  // namespace

QString CondicionPreparada(const QString& Where) {
    const QString t = Where.trimmed();
    if (t.size() > 1 && !t.startsWith(QLatin1Char('('))) {
        return QStringLiteral(" (") + Where + QStringLiteral(") ");
    }
    return Where;
}

int LimiteFilas(const QString& topConsArt) {
    const int n = static_cast<int>(platform::ValorNumerico(topConsArt));
    return n == 0 ? 1000 : n;
}

ColumnasDeTabla ColumnasDesdeCampos(const QString& tabla, const QStringList& campos,
                                    const QString& campoBusqueda) {
    ColumnasDeTabla r{QString(), campoBusqueda};
    const bool buscaPorId = platform::IgualesTexto(tabla.trimmed(), QStringLiteral("v_mv_mutuales")) ||
                            platform::IgualesTexto(tabla.trimmed(), QStringLiteral("V_MV_TROPA_STOCK"));
    for (const QString& campo : campos) {
        const bool deControl = platform::IgualesTexto(campo, QStringLiteral("ID")) ||
                               platform::IgualesTexto(campo, QStringLiteral("FECHAHORA_MODIFICACION")) ||
                               platform::IgualesTexto(campo, QStringLiteral("FECHAHORA_GRABACION"));
        if (deControl) {
            if (buscaPorId) {
                r.lista = campo + QLatin1Char(',') + r.lista;
                r.campoBusqueda = campo;
            }
            continue;
        }
        if (r.lista.isEmpty() || platform::IgualesTexto(campo, QStringLiteral("DESCRIPCION")) ||
            platform::IgualesTexto(campo, QStringLiteral("NOMBRE")) || platform::IgualesTexto(campo, QStringLiteral("DETALLE"))) {
            r.campoBusqueda = campo;
        }
        r.lista = campo + QLatin1Char(',') + r.lista;
    }
    if (r.lista.isEmpty()) {
        r.lista = QStringLiteral(" * ");
    } else {
        r.lista.chop(1);
    }
    return r;
}

ConsultaArmada ArmarConsulta(const PedidoConsulta& pedido, const FuentesConsulta& fuentes) {
    const QString where = CondicionPreparada(pedido.Where);
    if (contiene(pedido.consulta, QStringLiteral("SELECT"))) {
        return {desdeSelect(pedido.consulta, where), where, pedido.CampoBusqueda, false};
    }
    // A missing mask file falls back to the table's own columns, as a table
    // without a mask record does, rather than handing the dialog a bare name.
    if (fuentes.usarMascaras && app::ExisteArchivo(fuentes.rutaMascaras)) {
        if (auto m = app::BuscarMascara(fuentes.rutaMascaras, pedido.consulta)) {
            return desdeMascara(*m, where, pedido.CampoBusqueda, fuentes.filas);
        }
    }
    return desdeTabla(pedido, where, fuentes);
}

}  // namespace lookup
