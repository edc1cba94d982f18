#include "app/Configuracion.h"

#include "app/Globales.h"
#include "ui/ReporteErrores.h"
#include "db/DB_Dll.h"
#include "db/TextosSQL.h"
#include "platform/ErrorTrap.h"
#include "platform/Utilidades.h"

namespace app {

namespace {

QString leerClave(db::DB_Dll& base, const QString& Clave, QString& ValorAux,
                  const QString& rutina) {
    if (platform::TrimBlancos(configuracion().gTablaConfiguracion).isEmpty()) {
        configuracion().gTablaConfiguracion = QStringLiteral("TA_CONFIGURACION");
    }
    QString resultado;
    ado::Recordset rs;
    const platform::ErrorTrap trap(
        [&rutina](const platform::RunError& e) {
            return ui::AvisoError(e, 18, rutina) == platform::kIgnorar ? platform::kIgnorar
                                                                   : platform::kAbortar;
        },
        platform::Honra::ReintentarEIgnorar);
    const auto r = trap.run({
        [&] {
            base.AbrirRecordset(SentenciaCfg(configuracion().gTablaConfiguracion, Clave), rs, base.gCnn.get(),
                                ado::adOpenForwardOnly, ado::adLockReadOnly, -1);
        },
        [&] {
            if (rs.BOF() && rs.EOF_()) {
                resultado = QStringLiteral(" ");
                ValorAux.clear();
            } else {
                resultado = platform::TextoCampo(rs[QStringLiteral("Valor")].Value());
                ValorAux = platform::TextoCampo(rs[QStringLiteral("ValorAux")].Value());
            }
        },
        [&] { base.CierraRecordset(rs); },
    });
    if (r == platform::Resultado::Abandonado) {
        base.CierraRecordset(rs);
        return {};
    }
    if (platform::IgualesTexto(Clave, QStringLiteral("THEME")) &&
        platform::TrimBlancos(resultado).isEmpty()) {
        resultado = QStringLiteral("1");
    }
    return resultado;
}

}  // namespace

QString SentenciaCfg(const QString& tabla, const QString& clave) {
    const QString limpia = platform::TrimBlancos(clave);
    QString s = QStringLiteral("SELECT VALOR, valoraux FROM ") + tabla +
                QStringLiteral(" with(nolock)  WHERE CLAVE = '") +
                db::textos::dentroDeComillas(limpia) + QStringLiteral("'");
    if (platform::IgualesTexto(limpia, QStringLiteral("[FECHA HASTA]")) ||
        platform::IgualesTexto(limpia, QStringLiteral("[FECHA DESDE]"))) {
        s = s.toUpper();
    }
    return s;
}

QString SentenciaGrabaCfg(const QString& tabla, const QString& clave) {
    return QStringLiteral("SELECT * FROM ") + tabla +
           QStringLiteral(" with(nolock)  WHERE CLAVE = '") + db::textos::dentroDeComillas(clave) +
           QStringLiteral("'");
}

QString Cfg(const QString& Clave, QString& ValorAux) {
    if (!db::principal().gOpenFlag) {
        return {};
    }
    return leerClave(db::principal(), Clave, ValorAux, QStringLiteral("Cfg"));
}

QString Cfg(const QString& Clave) {
    QString aux;
    return Cfg(Clave, aux);
}

QString CfgQX(const QString& Clave, QString& ValorAux) {
    return leerClave(db::estadisticas(), Clave, ValorAux, QStringLiteral("CfgQX"));
}

bool GrabaCfgQX(const QString& Clave, const QVariant& Valor, const QString& ValorAux,
                bool PoliticaNegocio, const QString& Grupo, bool SinBlancos) {
    db::DB_Dll& base = db::estadisticas();
    ado::Recordset rs;
    bool fallo = false;
    const platform::ErrorTrap trap([&](const platform::RunError&) {
        fallo = true;
        return platform::kIgnorar;
    });
    const QString valor = SinBlancos ? platform::TrimBlancos(platform::TextoCampo(Valor))
                                     : platform::TextoCampo(Valor);
    trap.run({
        [&] {
            base.AbrirRecordset(SentenciaGrabaCfg(configuracion().gTablaConfiguracion, Clave), rs, base.gCnn.get(),
                                ado::adOpenDynamic, ado::adLockOptimistic, -1);
        },
        [&] {
            if (rs.EOF_()) {
                rs.AddNew();
            } else {
                rs.MoveFirst();
            }
        },
        [&] { rs[QStringLiteral("Grupo")] = Grupo; },
        [&] { rs[QStringLiteral("Clave")] = platform::TrimBlancos(Clave).toUpper(); },
        [&] { rs[QStringLiteral("Valor")] = valor; },
        [&] { rs[QStringLiteral("PoliticaNegocio")] = PoliticaNegocio; },
        [&] {
            if (!ValorAux.isEmpty()) {
                rs[QStringLiteral("ValorAux")] = platform::TrimBlancos(ValorAux);
            }
        },
        // A row that could not be filled completely is not saved.
        [&] {
            if (fallo) {
                rs.CancelUpdate();
            } else {
                rs.Update();
            }
        },
    });
    const bool grabada = !fallo;
    trap.run({[&] { base.CierraRecordset(rs); }});
    return grabada;
}

}  // namespace app
