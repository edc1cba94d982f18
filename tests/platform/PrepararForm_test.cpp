#include "platform/qt/PrepararForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QWidget>

TEST(PrepararForm, CentresTheWindowUnlessAskedNotTo) {
    QWidget ventana;
    ventana.resize(300, 200);
    ventana.move(0, 0);
    platform::PrepararForm(&ventana);
    const QRect zona = QApplication::primaryScreen()->availableGeometry();
    EXPECT_LE((ventana.frameGeometry().center() - zona.center()).manhattanLength(), 2);

    QWidget otra;
    otra.move(10, 20);
    platform::PrepararForm(&otra, false);
    EXPECT_EQ(otra.pos(), QPoint(10, 20));

    platform::PrepararForm(nullptr);  // no window, nothing to do
}
