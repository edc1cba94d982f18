#include "app/Globales.h"

#include "db/Sinonimos.h"

namespace app {

EstadoInicio& inicio() {
    static EstadoInicio estado;
    return estado;
}

VariablesConfiguracion& configuracion() {
    static VariablesConfiguracion variables;
    return variables;
}

AjustesConsultas& ajustesConsultas() {
    static AjustesConsultas ajustes;
    return ajustes;
}

void reiniciarGlobales() {
    inicio() = {};
    configuracion() = {};
    ajustesConsultas() = {};
    db::gConfidencialidad = false;
}

}  // namespace app
