#include "db/DB_Dll.h"
#include "db/DialogoAcceso.h"
#include "db/FinPrograma.h"

#include <cstdio>
#include <cstdlib>

namespace db {

namespace {
DialogoAcceso* g_dialogo = nullptr;

Terminador& terminador() {
    static Terminador t;
    return t;
}
}  // namespace

DialogoAcceso* dialogoAcceso() {
    return g_dialogo;
}

void instalarDialogoAcceso(DialogoAcceso* dialogo) {
    g_dialogo = dialogo;
}

DB_Dll& principal() {
    static DB_Dll objeto;
    return objeto;
}

DB_Dll& estadisticas() {
    static DB_Dll objeto;
    return objeto;
}

void terminarPrograma(int codigo, const QString& motivo) {
    if (terminador()) {
        terminador()(codigo);
    }
    // The installed end returned (or none is installed): leave now.
    if (!motivo.isEmpty()) {
        std::fprintf(stderr, "%s\n", motivo.toUtf8().constData());
    }
    std::fflush(nullptr);
    std::exit(codigo);
}

void instalarTerminador(Terminador t) {
    terminador() = std::move(t);
}

}  // namespace db
