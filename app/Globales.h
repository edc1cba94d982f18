#pragma once

#include <QString>
#include <cstdint>

// The run-time state of the shared module, in one struct per writer: start-up
// (InicioSistema, AbrirEstadisticas, the audit) and CargarConfiguracion. Most
// configuration variables serve the family's other modules, which share this
// one; in this program the start-up values are read by the access layer, the
// scripts' services and the command line. SS_CONFIDENCIALIDAD's switch lives
// with the synonym filter that reads it (db::gConfidencialidad).
namespace app {

struct EstadoInicio {
    int gTiempoSQL = 360;                 // statement time-out in seconds; never left at 0
    QString gUsuarioLogeado;              // the user for permissions, configuration and audit
    QString gParametroAdicional;          // "@ParametroAdicional"
    QString gMenu;                        // "@Menu"
    QString gCaja = QStringLiteral("1");  // "@Caja", "1" when absent
    QString gClaveEquipo;                 // COMPUTER|USER, at most 50 characters
    double gBarrasPlanas = 0;             // "FlatToolbars"
    int gEstilo = 0;                      // theme number 1-5
    QString gCarpetaPrograma;             // program folder with its final separator
    std::int32_t gIdAcceso = 0;           // "id" of the first Control_Acceso row read at audit
};
EstadoInicio& inicio();

// The configuration variables, in CargarConfiguracion's loading order.
struct VariablesConfiguracion {
    QString gTablaConfiguracion;
    bool gMostrarStockenConsultas = false;
    QString gTituloClientes;
    QString gTituloProveedores;
    QString gArchivoDocTareas;
    bool gExigeClaveConsultaLikeArticulos = false;
    bool gUsaConsultaLike = false;
    QString gCantidadDecimales;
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
    double gMaxDto = 0;          // currency: four decimals
    double gMaxDtoProforma = 0;  // currency: four decimals
    bool gPideClaveStockNeg = false;
    bool gPideClaveMarkUpBase = false;
    bool gPideClaveLimiteCredito = false;
    bool gBloqueoActivo = false;
    bool gUtilizarFechaDia = false;
    bool gAsignacionAutomaticaDeLoteING = false;
    bool gAsignacionAutomaticaDeLoteINGOP = false;
    std::int16_t gCondIvaEmpresa = 0;
    QString gTopDefault;
};
VariablesConfiguracion& configuracion();

// --- Lookup engine settings -----------------------------------------------
// Start-up hands the lookup engine its connection text and mask file here;
// the engine reads them when it is created.
struct AjustesConsultas {
    QString gCnnString;
    bool gUsarMascarasConsultas = false;
    QString gRutaMascaraConsultas;
};
AjustesConsultas& ajustesConsultas();

// Puts every value back to its value before start-up (tests run several
// start-ups in one process).
void reiniciarGlobales();

}  // namespace app
