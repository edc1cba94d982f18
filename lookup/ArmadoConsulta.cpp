#include "lookup/ArmadoConsulta.h"

#include "app/MascaraConsultas.h"
#include "platform/RunError.h"
#include "platform/Utilidades.h"

#include <cmath>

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
    const QString motivo = app::MotivoCondicionInvalida(m.condicion);
    if (!motivo.isEmpty()) {
        r.rechazo = QStringLiteral("La condicion de la consulta de %1 en el archivo de "
                                   "consultas %2; la consulta no se abre.")
                        .arg(m.fuente.trimmed(), motivo);
        return r;
    }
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
    r.partes = {columnas, tabla + QStringLiteral(" with(nolock)"), condicion, r.CampoBusqueda};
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
    r.partes = {lista, tabla, where, r.CampoBusqueda};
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
    double n = 0;
    try {
        n = std::trunc(platform::ValorNumerico(topConsArt));
    } catch (const platform::RunError&) {
        return 1000;  // too large even to be read
    }
    // Checked as a double: a value beyond int would wrap (or trap) when converted.
    if (!(n >= 1 && n <= 2147483647.0)) {
        return 1000;
    }
    return static_cast<int>(n);
}

QString PatronLike(const QString& texto, bool contiene) {
    QString patron;
    for (const QChar c : texto) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('[')) {
            patron += QLatin1Char('[') + c + QLatin1Char(']');
        } else if (c == QLatin1Char('\'')) {
            patron += QStringLiteral("''");
        } else {
            patron += c;
        }
    }
    return QStringLiteral("N'") + (contiene ? QStringLiteral("%") : QString()) + patron +
           QStringLiteral("%'");
}

QString SentenciaBusqueda(const PartesConsulta& partes, const QString& texto, bool contiene,
                          int filas) {
    QStringList condiciones;
    if (!partes.condicion.trimmed().isEmpty()) {
        condiciones << QStringLiteral("(") + partes.condicion.trimmed() + QStringLiteral(")");
    }
    if (!texto.isEmpty()) {
        condiciones << partes.campo.trimmed() + QStringLiteral(" LIKE ") + PatronLike(texto, contiene);
    }
    QString sql = QStringLiteral("SELECT TOP %1 %2 FROM %3")
                      .arg(filas)
                      .arg(partes.columnas.trimmed(), partes.origen);
    if (!condiciones.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + condiciones.join(QStringLiteral(" AND "));
    }
    return sql + QStringLiteral(" ORDER BY ") + partes.campo.trimmed();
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
        std::optional<app::MascaraConsulta> m;
        try {
            m = app::BuscarMascara(fuentes.rutaMascaras, pedido.consulta);
        } catch (const platform::RunError& e) {
            ConsultaArmada r;
            r.Where = where;
            r.CampoBusqueda = pedido.CampoBusqueda;
            r.rechazo = e.description();
            return r;
        }
        if (m) {
            return desdeMascara(*m, where, pedido.CampoBusqueda, fuentes.filas);
        }
    }
    return desdeTabla(pedido, where, fuentes);
}

}  // namespace lookup
