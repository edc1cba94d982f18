// The T-SQL tokenizer and parser on any text: each input must parse or fail
// with ErrorTsql; a parsed batch must print, and the printed text must parse
// again to the same text.
#include "ado/embedded/tsql/TsqlParser.h"

#include <cstdint>
#include <cstdlib>

using namespace ado::embedded::tsql;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(datos),
                                          static_cast<qsizetype>(largo));
    QString impreso;
    try {
        impreso = analizarLote(sql).imprimir();
    } catch (const ErrorTsql&) {
        return 0;
    }
    try {
        if (analizarLote(impreso).imprimir() != impreso) {
            std::abort();  // the printed form does not come back unchanged
        }
    } catch (const ErrorTsql&) {
        std::abort();  // the printer wrote text the parser refuses
    }
    return 0;
}
