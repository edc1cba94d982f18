// The registry of known connections (BASES.TXT): any file reads as entries,
// damaged lines in part, never a crash; an entry that can be registered again
// (no field the registry refuses) reads back as registered, password included.
#include "access/RegistroBases.h"
#include "fuzz/EntradaFuzz.h"

#include <QFile>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
    const QString ruta = fuzz::archivo(QStringLiteral("BASES.TXT"), fuzz::bytes(datos, largo));
    const acceso::RegistroBases registro(ruta, [](const QString&) {});
    const std::vector<acceso::EntradaBase> entradas = registro.leer();
    if (entradas.empty()) {
        return 0;
    }
    const acceso::EntradaBase& e = entradas.front();
    (void)registro.buscar(e.nombre, true);
    const QString copia = fuzz::archivo(QStringLiteral("BASES2.TXT"), {});
    const acceso::RegistroBases nuevo(copia, [](const QString&) {});
    try {
        nuevo.registrar(e.nombre, e.baseDeDatos, e.usuario, e.password, e.servidor);
    } catch (const std::exception&) {
        return 0;  // refused with its reason: nothing to read back
    }
    const auto leida = nuevo.buscar(e.nombre);
    if (!leida || leida->baseDeDatos != e.baseDeDatos || leida->usuario != e.usuario ||
        leida->password != e.password || leida->servidor != e.servidor) {
        std::abort();  // registered, then read back as something else
    }
    return 0;
}
