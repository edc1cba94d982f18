// The launch text ("@Server=...;@DbName=...;"), both readers of it: any text
// gives values, never a crash; and a value read from it, put into the family's
// connection string, comes back from that string as the same value, so nothing
// in a launch text can add keys to the connection.
#include "ado/CadenaConexion.h"
#include "ado/Lanzamiento.h"
#include "app/Inicio.h"
#include "fuzz/EntradaFuzz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
    const QString texto = fuzz::texto(datos, largo);
    const app::ParametrosLanzamiento p = app::LeerParametros(texto);
    const ado::Lanzamiento l = ado::leerLanzamiento(texto);
    for (const ado::Lanzamiento& valores :
         {l, ado::Lanzamiento{p.Server, p.DbName, p.Usuario, p.Password}}) {
        const ado::CadenaConexion cadena(ado::cadenaSqlServer(valores));
        if (!cadena.bienFormada() || cadena.pares().size() != 3 ||
            cadena.servidor() != valores.servidor || cadena.base() != valores.base ||
            cadena.proveedor() != QLatin1String("SQLOLEDB")) {
            std::abort();  // a launch value changed the connection string's keys
        }
    }
    // Written back as a launch text, the values read the same.
    const ado::Lanzamiento otra = ado::leerLanzamiento(ado::textoLanzamiento(l));
    if (otra.servidor != l.servidor || otra.base != l.base || otra.usuario != l.usuario ||
        otra.clave != l.clave) {
        std::abort();
    }
    return 0;
}
