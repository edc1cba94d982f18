// CargarConfiguracion: the configuration keys copied into the run's variables.
#include "app/Configuracion.h"
#include "db/Sinonimos.h"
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
        [] { configuracion().gTablaConfiguracion = QStringLiteral("ta_configuracion"); },
        [] { configuracion().gMostrarStockenConsultas = si("MostrarStockenConsultas"); },
        [] { configuracion().gTituloClientes = texto("TituloClientes"); },
        [] { configuracion().gTituloProveedores = texto("TituloProveedores"); },
        [&] { configuracion().gArchivoDocTareas = CarpetaPrograma + QStringLiteral("QXDOCTareas.qxd"); },
        [] { configuracion().gExigeClaveConsultaLikeArticulos = si("EXIGECLAVECONSULTALIKEARTICULOS"); },
        [] { configuracion().gUsaConsultaLike = si("UsaConsultaLike"); },
        [] { configuracion().gCantidadDecimales = leer("CantidadDecimales"); },
        [] { db::gConfidencialidad = si("SS_CONFIDENCIALIDAD"); },
        [] { configuracion().gUsaMultilesMonedas = si("UsaMultilesMonedas"); },
        [] { configuracion().gUsaFacturaProforma = si("UsaFacturaProforma"); },
        [] { configuracion().gUsaCCosto = si("USACCOSTO"); },
        [] { configuracion().gUsaStkStockUdKg = si("USA_STK_STOCK_UDKG"); },
        [] {
            db::DB_Dll& base = db::principal();
            ado::Recordset rs;
            base.AbrirRecordset(
                QStringLiteral("Select * from ta_usuarios  with(nolock)  where Nombre = '") +
                    db::textos::dentroDeComillas(inicio().gUsuarioLogeado) + QStringLiteral("'"),
                rs, base.gCnn.get(), ado::adOpenForwardOnly, ado::adLockReadOnly, -1);
            const bool hayFila = rs.State() == ado::adStateOpen && !rs.EOF_();
            if (hayFila) {
                configuracion().gUNegocio = platform::TextoCampo(rs[QStringLiteral("UNegocio")].Value());
                if (configuracion().gUsaFacturaProforma) {
                    configuracion().gUsaFacturaProforma = rs[QStringLiteral("verproforma")].Value().toBool();
                }
            }
            base.CierraRecordset(rs);
        },
        [] {
            if (configuracion().gUNegocio.isEmpty()) {
                configuracion().gUNegocio = QStringLiteral("   1");
            }
        },
        [] { configuracion().gUnidadMedidaM3 = texto("UNIDADDEMEDIDA_M3"); },
        [] { configuracion().gUnidadMedidaBL = texto("UNIDADDEMEDIDA_BL"); },
        [] { configuracion().gUnidadMedidaKG = texto("UNIDADDEMEDIDA_KG"); },
        [] { configuracion().gPeriodo = entero16(platform::ValorNumerico(leer("PERIODO"))); },
        [] { configuracion().gRazonSocialPorUneg = siRecortado("RazonSocialPorUneg"); },
        [] { configuracion().gValidaCodigoBarra = siRecortado("VALIDACODIGOBARRA"); },
        [] { configuracion().gColoresCfg = true; },
        [] {
            configuracion().gColorFondo = entero32(platform::ValorNumerico(leer("CFondo")));
            if (configuracion().gColorFondo == 0) {
                configuracion().gColorFondo = 16776960;
            }
        },
        [] { configuracion().gColorLetra = entero32(platform::ValorNumerico(leer("CLetra"))); },
        [] { configuracion().gModuloOrdenDeTrabajo = salvoNo("ModuloOrdenDeTrabajo"); },
        [] { configuracion().gVModificaCPrecio = ponerSalvoNo("V_ModificaCPrecio"); },
        [] { configuracion().gCModificaCPrecio = ponerSalvoNo("C_ModificaCPrecio"); },
        [] { configuracion().gMaderera = ponerSalvoNo("MADERERA"); },
        [] { configuracion().gMadTiras = texto("MAD_TIRAS"); },
        [] { configuracion().gMadP2 = texto("MAD_P2"); },
        [] { configuracion().gMadML = texto("MAD_ML"); },
        [] { configuracion().gMadM2 = texto("MAD_M2"); },
        [] { configuracion().gMadHojas = texto("MAD_HOJAS"); },
        [] { configuracion().gMadMLP2 = texto("MAD_ML_P2"); },
        [] { configuracion().gMadM2P2 = texto("MAD_M2_P2"); },
        [] { configuracion().gMadMLM2 = texto("MAD_ML_M2"); },
        [] { configuracion().gCuentaCtroDist = texto("CuentaCtroDist"); },
        [] { configuracion().gMaxDto = platform::ValorNumerico(texto("MaxDto")); },
        [] { configuracion().gMaxDtoProforma = platform::ValorNumerico(texto("MaxDtoProforma")); },
        [] { configuracion().gPideClaveStockNeg = ponerSalvoNo("PideClave_StockNeg"); },
        [] { configuracion().gPideClaveMarkUpBase = ponerSalvoNo("PideClave_MarkUpBase"); },
        [] { configuracion().gPideClaveLimiteCredito = ponerSalvoNo("PideClave_LimiteCredito"); },
        [] { configuracion().gBloqueoActivo = si("SS_BloqueoActivo"); },
        [] { configuracion().gUtilizarFechaDia = si("UTILIZARFECHADIA"); },
        [] { configuracion().gAsignacionAutomaticaDeLoteING = si("AsignacionAutomaticaDeLoteING"); },
        [] { configuracion().gAsignacionAutomaticaDeLoteINGOP = si("AsignacionAutomaticaDeLoteINGOP"); },
        // Each lookup is a step of its own: a value out of range in the first
        // still falls back to the second, and then to 1.
        [&] { iva = entero16(platform::ValorNumerico(leer("CONDIVAEMPRESA"))); },
        [&] {
            if (iva == 0) {
                iva = entero16(platform::ValorNumerico(leer("CONDIVA")));
            }
        },
        [&] { configuracion().gCondIvaEmpresa = iva == 0 ? 1 : iva; },
        [] {
            configuracion().gTopDefault = leer("Top_Default");
            if (TrimBlancos(configuracion().gTopDefault).isEmpty()) {
                configuracion().gTopDefault = QStringLiteral("1000");
            }
        },
    };
    trap.run(pasos);
}

}  // namespace app
