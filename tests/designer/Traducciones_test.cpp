// Qt's own texts in the windows speak Spanish once the windows' module starts.
#include "cli/ventanas/Traducciones.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTranslator>

TEST(TraduccionesQt, StandardButtonsAreInSpanish) {
    QTranslator* traductor = cli::instalarTraduccionesQt();
    ASSERT_NE(traductor, nullptr) << "Qt's Spanish translations are not installed "
                                     "(tools/install-deps.sh installs them)";
    QDialogButtonBox botones(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Ok |
                             QDialogButtonBox::Cancel | QDialogButtonBox::Close);
    auto texto = [&](QDialogButtonBox::StandardButton b) {
        return botones.button(b)->text().remove(QLatin1Char('&'));
    };
    EXPECT_EQ(texto(QDialogButtonBox::Yes), QString::fromUtf8("Sí"));
    EXPECT_EQ(texto(QDialogButtonBox::No), "No");
    EXPECT_EQ(texto(QDialogButtonBox::Ok), "Aceptar");
    EXPECT_EQ(texto(QDialogButtonBox::Cancel), "Cancelar");
    EXPECT_EQ(texto(QDialogButtonBox::Close), "Cerrar");
    QCoreApplication::removeTranslator(traductor);
    delete traductor;
}
