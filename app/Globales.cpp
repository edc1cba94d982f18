#include "app/Globales.h"

namespace app {

int gTiempoSQL = 360;
QString gUsuarioLogeado;
QString gParametroAdicional;
QString gMenu;
QString gCaja = QStringLiteral("1");
QString gClaveEquipo;
double gBarrasPlanas = 0;
int gEstilo = 0;
QString gCarpetaPrograma;
std::int32_t gIdAcceso = 0;

QString gTablaConfiguracion;
bool gMostrarStockenConsultas = false;
QString gTituloClientes;
QString gTituloProveedores;
QString gArchivoDocTareas;
bool gExigeClaveConsultaLikeArticulos = false;
bool gUsaConsultaLike = false;
QString gCantidadDecimales;
bool gConfidencialidad = false;
bool gUsaMultilesMonedas = false;
bool gUsaFacturaProforma = false;
bool gUsaCCosto = false;
bool gUsaStkStockUdKg = false;
QString gUNegocio;
QString gUnidadMedidaM3;
QString gUnidadMedidaBL;
QString gUnidadMedidaKG;
std::int16_t gPeriodo = 0;
bool gRazonSocialPorUneg = false;
bool gValidaCodigoBarra = false;
bool gColoresCfg = false;
std::int32_t gColorFondo = 16777215;
std::int32_t gColorLetra = 0;
bool gModuloOrdenDeTrabajo = false;
bool gVModificaCPrecio = false;
bool gCModificaCPrecio = false;
bool gMaderera = false;
QString gMadTiras;
QString gMadP2;
QString gMadML;
QString gMadM2;
QString gMadHojas;
QString gMadMLP2;
QString gMadM2P2;
QString gMadMLM2;
QString gCuentaCtroDist;
double gMaxDto = 0;
double gMaxDtoProforma = 0;
bool gPideClaveStockNeg = false;
bool gPideClaveMarkUpBase = false;
bool gPideClaveLimiteCredito = false;
bool gBloqueoActivo = false;
bool gUtilizarFechaDia = false;
bool gAsignacionAutomaticaDeLoteING = false;
bool gAsignacionAutomaticaDeLoteINGOP = false;
std::int16_t gCondIvaEmpresa = 0;
QString gTopDefault;

AjustesConsultas& ajustesConsultas() {
    static AjustesConsultas ajustes;
    return ajustes;
}

void reiniciarGlobales() {
    gTiempoSQL = 360;
    gUsuarioLogeado.clear();
    gParametroAdicional.clear();
    gMenu.clear();
    gCaja = QStringLiteral("1");
    gClaveEquipo.clear();
    gBarrasPlanas = 0;
    gEstilo = 0;
    gCarpetaPrograma.clear();
    gIdAcceso = 0;
    gTablaConfiguracion.clear();
    gMostrarStockenConsultas = gExigeClaveConsultaLikeArticulos = gUsaConsultaLike = false;
    gTituloClientes.clear();
    gTituloProveedores.clear();
    gArchivoDocTareas.clear();
    gCantidadDecimales.clear();
    gConfidencialidad = gUsaMultilesMonedas = gUsaFacturaProforma = false;
    gUsaCCosto = gUsaStkStockUdKg = false;
    gUNegocio.clear();
    gUnidadMedidaM3.clear();
    gUnidadMedidaBL.clear();
    gUnidadMedidaKG.clear();
    gPeriodo = 0;
    gRazonSocialPorUneg = gValidaCodigoBarra = gColoresCfg = false;
    gColorFondo = 16777215;
    gColorLetra = 0;
    gModuloOrdenDeTrabajo = gVModificaCPrecio = gCModificaCPrecio = gMaderera = false;
    for (QString* s : {&gMadTiras, &gMadP2, &gMadML, &gMadM2, &gMadHojas, &gMadMLP2, &gMadM2P2,
                       &gMadMLM2, &gCuentaCtroDist, &gTopDefault}) {
        s->clear();
    }
    gMaxDto = gMaxDtoProforma = 0;
    gPideClaveStockNeg = gPideClaveMarkUpBase = gPideClaveLimiteCredito = false;
    gBloqueoActivo = gUtilizarFechaDia = false;
    gAsignacionAutomaticaDeLoteING = gAsignacionAutomaticaDeLoteINGOP = false;
    gCondIvaEmpresa = 0;
    ajustesConsultas() = AjustesConsultas{};
}

}  // namespace app
