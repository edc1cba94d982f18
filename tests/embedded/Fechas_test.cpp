// Stored dates and times read back as Qt reads them, the common form by a faster
// path: every text gives what Qt's own format parser gives.
#include "ado/embedded/Tipos.h"

#include <gtest/gtest.h>

namespace prueba {
namespace {

TEST(Fechas, ComoLasLeeQt) {
    const char* casos[] = {
        "2026-12-13 09:05:07.250", "1900-01-01 00:00:00.000", "9999-12-31 23:59:59.997",
        "2024-02-29 12:00:00.000",
        "2023-02-29 12:00:00.000",  // not a day
        "2026-13-01 00:00:00.000", "2026-12-13 24:00:00.000", "2026-12-13 09:05:07",
        "2026-12-13T09:05:07.250", "2026-12-13 09:05:07.25x", "",
    };
    const QString formato = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
    for (const char* c : casos) {
        SCOPED_TRACE(c);
        const QString texto = QString::fromLatin1(c);
        const QDateTime esperado = QDateTime::fromString(texto, formato);
        const QDateTime leido = ado::embedded::fechaHoraIso(texto);
        EXPECT_EQ(leido.isValid(), esperado.isValid());
        EXPECT_EQ(leido, esperado);
        EXPECT_EQ(leido.timeSpec(), esperado.timeSpec());
    }
}

}  // namespace
}  // namespace prueba
