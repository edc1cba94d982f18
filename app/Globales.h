#pragma once

#include <QString>
#include <cstdint>

// The run-time state of the shared module: filled by start-up (InicioSistema,
// AbrirEstadisticas) and by CargarConfiguracion, read by every subsystem.
namespace app {

// --- Start-up -------------------------------------------------------------
extern int gTiempoSQL;               // statement time-out in seconds; never left at 0
extern QString gUsuarioLogeado;      // the user for permissions, configuration and audit
extern QString gParametroAdicional;  // "@ParametroAdicional"
extern QString gMenu;                // "@Menu"
extern QString gCaja;                // "@Caja", "1" when absent
extern QString gClaveEquipo;         // COMPUTER|USER, at most 50 characters
extern double gBarrasPlanas;         // "FlatToolbars"
extern int gEstilo;                  // theme number 1-5
extern QString gCarpetaPrograma;     // program folder with its final separator
extern std::int32_t gIdAcceso;       // "id" of the first Control_Acceso row read at audit

// --- Configuration variables (CargarConfiguracion) ------------------------
extern QString gTablaConfiguracion;
extern bool gMostrarStockenConsultas;
extern QString gTituloClientes;
extern QString gTituloProveedores;
extern QString gArchivoDocTareas;
extern bool gExigeClaveConsultaLikeArticulos;
extern bool gUsaConsultaLike;
extern QString gCantidadDecimales;
extern bool gConfidencialidad;  // read by the synonym filter of DB_Dll
extern bool gUsaMultilesMonedas;
extern bool gUsaFacturaProforma;
extern bool gUsaCCosto;
extern bool gUsaStkStockUdKg;
extern QString gUNegocio;
extern QString gUnidadMedidaM3;
extern QString gUnidadMedidaBL;
extern QString gUnidadMedidaKG;
extern std::int16_t gPeriodo;
extern bool gRazonSocialPorUneg;
extern bool gValidaCodigoBarra;
extern bool gColoresCfg;
extern std::int32_t gColorFondo;
extern std::int32_t gColorLetra;
extern bool gModuloOrdenDeTrabajo;
extern bool gVModificaCPrecio;
extern bool gCModificaCPrecio;
extern bool gMaderera;
extern QString gMadTiras;
extern QString gMadP2;
extern QString gMadML;
extern QString gMadM2;
extern QString gMadHojas;
extern QString gMadMLP2;
extern QString gMadM2P2;
extern QString gMadMLM2;
extern QString gCuentaCtroDist;
extern double gMaxDto;          // currency: four decimals
extern double gMaxDtoProforma;  // currency: four decimals
extern bool gPideClaveStockNeg;
extern bool gPideClaveMarkUpBase;
extern bool gPideClaveLimiteCredito;
extern bool gBloqueoActivo;
extern bool gUtilizarFechaDia;
extern bool gAsignacionAutomaticaDeLoteING;
extern bool gAsignacionAutomaticaDeLoteINGOP;
extern std::int16_t gCondIvaEmpresa;
extern QString gTopDefault;

// --- Lookup engine settings -----------------------------------------------
// Start-up hands the lookup engine its connection text and mask file here;
// the engine reads them when it is created.
struct AjustesConsultas {
    QString gCnnString;
    bool gUsarMascarasConsultas = false;
    QString gRutaMascaraConsultas;
};
AjustesConsultas& ajustesConsultas();

// Puts every global back to its value before start-up (tests run several
// start-ups in one process).
void reiniciarGlobales();

}  // namespace app
