// Every test starts with a settings folder of its own, empty: what one test
// writes there (or what the user keeps in their own QUILLON_CONFIG) never
// reaches another.
#include "platform/Ini.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

QString& carpetaDeLaPrimera() {
    static QString carpeta;
    return carpeta;
}

void comprobarCarpetaPropia() {
    const QString carpeta = platform::carpetaConfiguracion();
    EXPECT_TRUE(carpeta.startsWith(QDir::cleanPath(testenv::home() + "/.."))) << carpeta.toStdString();
    EXPECT_TRUE(QDir(carpeta).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    EXPECT_EQ(platform::LeerIni("DE000da.INI", "Scripts", "ClaveBorrado", "ninguna"), "ninguna");
}

}  // namespace

TEST(ConfiguracionPorPrueba, UnaPruebaEscribeSuClave) {
    comprobarCarpetaPropia();
    carpetaDeLaPrimera() = platform::carpetaConfiguracion();
    platform::EscribirIni("DE000da.INI", "Scripts", "ClaveBorrado", "DeOtraPrueba");
}

TEST(ConfiguracionPorPrueba, LaSiguienteNoLaVe) {
    comprobarCarpetaPropia();
    EXPECT_NE(platform::carpetaConfiguracion(), carpetaDeLaPrimera());
}
