#include "db/DB_Dll.h"
#include "db/DialogoAcceso.h"

namespace db {

namespace {
DialogoAcceso* g_dialogo = nullptr;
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

}  // namespace db
