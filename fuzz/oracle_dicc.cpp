// The translation of SQL Server statements for an Oracle connection and the
// splitting of a batch into the statements run one by one: any text is
// translated or split, never a crash or a hang.
#include "db/TraduccionOracle.h"
#include "fuzz/EntradaFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
    const QString texto = fuzz::texto(datos, largo);
    (void)db::oracle::traducir(texto);
    for (const QString& sentencia : db::oracle::partirLote(texto)) {
        if (!db::oracle::soloSqlServer(sentencia)) {
            (void)db::oracle::traducir(sentencia);
        }
    }
    return 0;
}
