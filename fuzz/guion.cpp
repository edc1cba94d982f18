// The script reader as the runner uses it: any file read line by line in its
// own encoding, cut into batches (batch mode) and joined into statements
// (statement mode), with the macros replaced and the deletion guard asked.
// A batch read again from its offsets, as a later pass reads it, must be the
// batch the first reading gave.
#include "fuzz/EntradaFuzz.h"
#include "platform/LectorLineas.h"
#include "platform/TextoPlano.h"
#include "scripts/Guardia.h"
#include "scripts/Lotes.h"
#include "scripts/Macros.h"

#include <QDateTime>
#include <cstdlib>
#include <vector>

namespace {

QString limpiar(QString linea) {
    if (linea.startsWith(QChar(0xFEFF))) {
        linea = linea.mid(1).trimmed();
    }
    return linea;
}

void revisarLote(const scripts::Lote& lote) {
    const QDateTime ahora(QDate(2026, 12, 13), QTime(9, 5, 7));
    (void)scripts::SustituirMacros(lote.texto, ahora, QStringLiteral("Gestion"));
    (void)scripts::sentenciaDestructiva(lote.texto);
}

QString releer(platform::LectorLineas& lector, const scripts::Lote& lote) {
    QString texto;
    if (lote.fin <= lote.inicio) {
        return texto;
    }
    lector.irA(lote.inicio);
    while (auto l = lector.siguiente()) {
        if (l->inicio >= lote.fin) {
            break;
        }
        const QString linea = limpiar(l->texto);
        if (!linea.trimmed().isEmpty()) {
            scripts::agregarLineaDeLote(texto, linea);
        }
    }
    return texto;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
    const QString ruta = fuzz::archivo(QStringLiteral("guion.sql"), fuzz::bytes(datos, largo));
    platform::LectorLineas lector(ruta);
    scripts::CortadorLotes cortador;
    scripts::UnidorSentencias sentencias;
    std::vector<scripts::Lote> lotes;
    while (auto l = lector.siguiente()) {
        const QString linea = limpiar(l->texto);
        (void)platform::tieneControlesBinarios(linea);
        (void)scripts::esLineaDestructiva(linea);
        if (auto lote = cortador.agregarLinea(linea, l->inicio, l->fin)) {
            lotes.push_back(std::move(*lote));
        }
        if (scripts::UnidorSentencias::esLineaInsert(linea)) {
            (void)scripts::UnidorSentencias::sentenciaInsert(linea);
        } else if (auto s = sentencias.agregarLinea(linea)) {
            (void)scripts::sentenciaDestructiva(*s);
        }
    }
    lotes.push_back(cortador.terminar());
    if (auto s = sentencias.terminar()) {
        (void)scripts::sentenciaDestructiva(*s);
    }
    for (const scripts::Lote& lote : lotes) {
        revisarLote(lote);
        if (!lote.texto.isEmpty() && releer(lector, lote) != lote.texto) {
            std::abort();  // a later pass would run another text than the first
        }
    }
    return 0;
}
