// The settings file reader and writer. Input: a section, a key and a value on
// the first three lines, the file after them. Any file reads without a crash;
// and a plain value written under a plain key reads back as written, whatever
// the rest of the file holds (the program keeps its settings this way).
#include "fuzz/EntradaFuzz.h"
#include "platform/Ini.h"

#include <cstdlib>

namespace {

bool sinSaltos(const QString& s) {
    return !s.contains(u'\r') && !s.contains(u'\n');
}

// What a settings line can hold as it stands: a trimmed, non-empty name with
// no line end, and no mark that would make it another kind of line.
bool seccionSimple(const QString& s) {
    return !s.trimmed().isEmpty() && sinSaltos(s) && !s.contains(u']');
}

bool claveSimple(const QString& s) {
    const QString t = s.trimmed();
    return !t.isEmpty() && sinSaltos(s) && !s.contains(u'=') && !t.startsWith(u';') &&
           !t.startsWith(u'[');
}

bool valorSimple(const QString& v) {
    const bool entreComillas =
        v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front();
    return sinSaltos(v) && v.trimmed() == v && !entreComillas;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
    const QStringList partes = fuzz::partir(fuzz::bytes(datos, largo), 3);
    const QString ruta = fuzz::archivo(QStringLiteral("DE000da.INI"), partes[3].toUtf8());
    const QString &seccion = partes[0], &clave = partes[1], &valor = partes[2];
    (void)platform::LeerIni(ruta, seccion, clave, QStringLiteral("?"));
    try {
        (void)platform::LeerIniExigente(ruta, seccion, clave);
    } catch (const std::exception&) {
    }
    if (!seccionSimple(seccion) || !claveSimple(clave) || !valorSimple(valor)) {
        return 0;
    }
    platform::EscribirIni(ruta, seccion, clave, valor);
    if (platform::LeerIniSiEsta(ruta, seccion, clave) != valor) {
        std::abort();  // the value written is not the value read
    }
    return 0;
}
