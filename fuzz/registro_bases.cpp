// The registry of known connections (BASES.TXT): any file reads as entries,
// damaged lines in part, never a crash; an entry that can be registered again
// (no field the registry refuses) reads back as registered, password included,
// both as the first line of a new file and added to the file it came from.
#include "access/RegistroBases.h"
#include "fuzz/EntradaFuzz.h"
#include "platform/ArchivoTexto.h"

#include <QFile>
#include <cstdlib>

namespace {

bool iguales(const acceso::EntradaBase& a, const acceso::EntradaBase& b) {
    return a.nombre == b.nombre && a.baseDeDatos == b.baseDeDatos && a.usuario == b.usuario &&
           a.password == b.password && a.servidor == b.servidor;
}

// Registers `e` in the file at `ruta`; false when the registry refuses it with
// its reason, and aborts when what it wrote reads back as something else.
bool registrarYReleer(const QString& ruta, const acceso::EntradaBase& e) {
    const acceso::RegistroBases registro(ruta, [](const QString&) {});
    try {
        registro.registrar(e.nombre, e.baseDeDatos, e.usuario, e.password, e.servidor);
    } catch (const std::exception&) {
        return false;
    }
    const std::vector<acceso::EntradaBase> leidas = registro.leer();
    if (leidas.empty() || !iguales(leidas.back(), e)) {
        std::abort();  // registered, then read back as something else
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
    const QByteArray bytes = fuzz::bytes(datos, largo);
    const QString ruta = fuzz::archivo(QStringLiteral("BASES.TXT"), bytes);
    const acceso::RegistroBases registro(ruta, [](const QString&) {});
    const std::vector<acceso::EntradaBase> entradas = registro.leer();
    if (entradas.empty()) {
        return 0;
    }
    const acceso::EntradaBase& e = entradas.front();
    (void)registro.buscar(e.nombre, true);
    if (!registrarYReleer(fuzz::archivo(QStringLiteral("BASES2.TXT"), {}), e)) {
        return 0;
    }
    // Added to a file that reads back as it is stored (a damaged UTF-8 or
    // UTF-16 file does not), in whatever encoding it has.
    platform::Codificacion como{};
    const QString texto = platform::decodificarTexto(bytes, &como);
    if (platform::codificarTexto(texto, como) == bytes) {
        (void)registrarYReleer(ruta, e);
    }
    return 0;
}
