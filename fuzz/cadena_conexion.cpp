// The connection-string reader every provider shares: any text reads as pairs
// or as malformed, never a crash; and any value quoted by valorCadena reads back
// as it was, whatever it holds, without adding or hiding a key.
#include "ado/CadenaConexion.h"
#include "fuzz/EntradaFuzz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
    const QString texto = fuzz::texto(datos, largo);
    const ado::CadenaConexion c(texto);
    (void)c.proveedor();
    (void)c.servidor();
    (void)c.base();
    (void)c.usuario();
    (void)c.clave();
    (void)c.esSqlServer();
    (void)c.esOracle();
    (void)c.esJet();
    (void)c.esOdbc();
    (void)c.claveAntesDeSuelta();
    for (const auto& [clave, valor] : c.pares()) {
        (void)c.contiene(clave);
    }
    const ado::CadenaConexion puesta(QStringLiteral("Server=a;Pwd=") + ado::valorCadena(texto) +
                                     QStringLiteral(";Database=b;"));
    if (!puesta.bienFormada() || puesta.pares().size() != 3 || puesta.clave() != texto ||
        puesta.servidor() != QLatin1String("a") || puesta.base() != QLatin1String("b")) {
        std::abort();  // a quoted value did not come back as it was
    }
    return 0;
}
