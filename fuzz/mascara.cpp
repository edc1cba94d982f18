// The lookup mask file (fixed 1202-byte records): any file reads as records or
// as none, every condition is judged, and looking a source up never crashes.
#include "app/MascaraConsultas.h"
#include "fuzz/EntradaFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
    const QString ruta = fuzz::archivo(QStringLiteral("MASCARA.DAT"), fuzz::bytes(datos, largo));
    const std::vector<app::MascaraConsulta> mascaras = app::LeerMascaras(ruta);
    for (const app::MascaraConsulta& m : mascaras) {
        (void)app::MotivoCondicionInvalida(m.condicion);
        (void)app::RegistroMascara(m);
    }
    if (!mascaras.empty()) {
        (void)app::BuscarMascara(ruta, mascaras.front().fuente);
    }
    return 0;
}
