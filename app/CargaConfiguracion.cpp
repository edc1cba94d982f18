// CargarConfiguracion: the configuration keys copied into the run's variables.
#include "app/Configuracion.h"
#include "app/Globales.h"
#include "db/DB_Dll.h"
#include "db/TextosSQL.h"
#include "platform/Equipo.h"
#include "platform/ErrorTrap.h"
#include "platform/Utilidades.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace app {

namespace {

using platform::IgualesTexto;
using platform::TrimBlancos;

QString leer(const char* clave) {
    return Cfg(QString::fromLatin1(clave));
}

// The switch rules of the configuration table.
bool si(const char* clave) {
    return IgualesTexto(leer(clave), QStringLiteral("SI"));
}
bool siRecortado(const char* clave) {
    return IgualesTexto(TrimBlancos(leer(clave)), QStringLiteral("SI"));
}
bool salvoNo(const char* clave) {
    return !IgualesTexto(TrimBlancos(leer(clave)), QStringLiteral("NO"));
}
bool ponerSalvoNo(const char* clave) {
    const QString v = leer(clave);
    return !TrimBlancos(v).isEmpty() && !IgualesTexto(v, QStringLiteral("NO"));
}
QString texto(const char* clave) {
    return TrimBlancos(leer(clave));
}

// The runtime's CInt: banker's rounding, overflow beyond 16 bits.
std::int16_t entero16(double v) {
    const double r = std::nearbyint(v);
    if (r < -32768 || r > 32767) {
        throw platform::RunError(6, QStringLiteral("Desbordamiento"));
    }
    return static_cast<std::int16_t>(r);
}

std::int32_t entero32(double v) {
    const double r = std::nearbyint(v);
    if (r < -2147483648.0 || r > 2147483647.0) {
        throw platform::RunError(6, QStringLiteral("Desbordamiento"));
    }
    return static_cast<std::int32_t>(r);
}

}  // namespace

void CargarConfiguracion(const QString& CarpetaPrograma) {
    using Paso = platform::ErrorTrap::Step;
    std::int16_t iva = 0;
    // A key that cannot be read leaves its variable as it was.
    const platform::ErrorTrap trap([](const platform::RunError&) { return platform::kIgnorar; });
    const std::vector<Paso> pasos = {
        [] { std::srand(static_cast<unsigned>(std::time(nullptr))); },
        [] { gTablaConfiguracion = QStringLiteral("ta_configuracion"); },
        [] { gMostrarStockenConsultas = si("MostrarStockenConsultas"); },
        [] { gTituloClientes = texto("TituloClientes"); },
        [] { gTituloProveedores = texto("TituloProveedores"); },
        [&] { gArchivoDocTareas = CarpetaPrograma + QStringLiteral("QXDOCTareas.qxd"); },
        [] { gExigeClaveConsultaLikeArticulos = si("EXIGECLAVECONSULTALIKEARTICULOS"); },
        [] { gUsaConsultaLike = si("UsaConsultaLike"); },
        [] { gCantidadDecimales = leer("CantidadDecimales"); },
        [] { gConfidencialidad = si("SS_CONFIDENCIALIDAD"); },
        [] { gUsaMultilesMonedas = si("UsaMultilesMonedas"); },
        [] { gUsaFacturaProforma = si("UsaFacturaProforma"); },
        [] { gUsaCCosto = si("USACCOSTO"); },
        [] { gUsaStkStockUdKg = si("USA_STK_STOCK_UDKG"); },
        [] {
            db::DB_Dll& base = db::principal();
            ado::Recordset rs;
            base.AbrirRecordset(
                QStringLiteral("Select * from ta_usuarios  with(nolock)  where Nombre = '") +
                    db::textos::dentroDeComillas(gUsuarioLogeado) + QStringLiteral("'"),
                rs, base.gCnn.get(), ado::adOpenForwardOnly, ado::adLockReadOnly, -1);
            const bool hayFila = rs.State() == ado::adStateOpen && !rs.EOF_();
            if (hayFila) {
                gUNegocio = platform::TextoCampo(rs[QStringLiteral("UNegocio")].Value());
                if (gUsaFacturaProforma) {
                    gUsaFacturaProforma = rs[QStringLiteral("verproforma")].Value().toBool();
                }
            }
            base.CierraRecordset(rs);
        },
        [] {
            if (gUNegocio.isEmpty()) {
                gUNegocio = QStringLiteral("   1");
            }
        },
        [] { gUnidadMedidaM3 = texto("UNIDADDEMEDIDA_M3"); },
        [] { gUnidadMedidaBL = texto("UNIDADDEMEDIDA_BL"); },
        [] { gUnidadMedidaKG = texto("UNIDADDEMEDIDA_KG"); },
        [] { gPeriodo = entero16(platform::ValorNumerico(leer("PERIODO"))); },
        [] { gRazonSocialPorUneg = siRecortado("RazonSocialPorUneg"); },
        [] { gValidaCodigoBarra = siRecortado("VALIDACODIGOBARRA"); },
        [] { gColoresCfg = true; },
        [] {
            gColorFondo = entero32(platform::ValorNumerico(leer("CFondo")));
            if (gColorFondo == 0) {
                gColorFondo = 16776960;
            }
        },
        [] { gColorLetra = entero32(platform::ValorNumerico(leer("CLetra"))); },
        [] { gModuloOrdenDeTrabajo = salvoNo("ModuloOrdenDeTrabajo"); },
        [] { gVModificaCPrecio = ponerSalvoNo("V_ModificaCPrecio"); },
        [] { gCModificaCPrecio = ponerSalvoNo("C_ModificaCPrecio"); },
        [] { gMaderera = ponerSalvoNo("MADERERA"); },
        [] { gMadTiras = texto("MAD_TIRAS"); },
        [] { gMadP2 = texto("MAD_P2"); },
        [] { gMadML = texto("MAD_ML"); },
        [] { gMadM2 = texto("MAD_M2"); },
        [] { gMadHojas = texto("MAD_HOJAS"); },
        [] { gMadMLP2 = texto("MAD_ML_P2"); },
        [] { gMadM2P2 = texto("MAD_M2_P2"); },
        [] { gMadMLM2 = texto("MAD_ML_M2"); },
        [] { gCuentaCtroDist = texto("CuentaCtroDist"); },
        [] { gMaxDto = platform::ValorNumerico(texto("MaxDto")); },
        [] { gMaxDtoProforma = platform::ValorNumerico(texto("MaxDtoProforma")); },
        [] { gPideClaveStockNeg = ponerSalvoNo("PideClave_StockNeg"); },
        [] { gPideClaveMarkUpBase = ponerSalvoNo("PideClave_MarkUpBase"); },
        [] { gPideClaveLimiteCredito = ponerSalvoNo("PideClave_LimiteCredito"); },
        [] { gBloqueoActivo = si("SS_BloqueoActivo"); },
        [] { gUtilizarFechaDia = si("UTILIZARFECHADIA"); },
        [] { gAsignacionAutomaticaDeLoteING = si("AsignacionAutomaticaDeLoteING"); },
        [] { gAsignacionAutomaticaDeLoteINGOP = si("AsignacionAutomaticaDeLoteINGOP"); },
        // Each lookup is a step of its own: a value out of range in the first
        // still falls back to the second, and then to 1.
        [&] { iva = entero16(platform::ValorNumerico(leer("CONDIVAEMPRESA"))); },
        [&] {
            if (iva == 0) {
                iva = entero16(platform::ValorNumerico(leer("CONDIVA")));
            }
        },
        [&] { gCondIvaEmpresa = iva == 0 ? 1 : iva; },
        [] {
            gTopDefault = leer("Top_Default");
            if (TrimBlancos(gTopDefault).isEmpty()) {
                gTopDefault = QStringLiteral("1000");
            }
        },
    };
    trap.run(pasos);
}

}  // namespace app
