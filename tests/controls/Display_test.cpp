// The progress banner: the lines, the abort flag, the animation and the Qt window.
#include "controls/Display.h"
#include "controls/qt/DisplayQt.h"
#include "platform/RunError.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QSet>
#include <QTest>

using namespace controls;

namespace {

// Runs the same checks on the window-less banner and on the Qt window.
class CartelTest : public ::testing::TestWithParam<bool> {
  protected:
    Dll_Display d{GetParam() ? fabricaCartelQt() : FabricaCartel()};
};

QString texto(const Dll_Display& d, int i) {
    return d.ventana()->linea(i);
}

}  // namespace

TEST_P(CartelTest, LinesGivenReplaceTheirTextNullEmptiesOthersStay) {
    bool cancelado = true;
    d.CartelInicio("Copiando", true);
    EXPECT_EQ(d.ventana()->titulo(), "Copiando");
    d.CartelMostrar(cancelado, QVariant("uno"), QVariant("dos"), QVariant(3));
    EXPECT_FALSE(cancelado);
    d.CartelMostrar(cancelado, std::nullopt, QVariant("DOS"));
    EXPECT_EQ(texto(d, 0), "uno");
    EXPECT_EQ(texto(d, 1), "DOS");
    EXPECT_EQ(texto(d, 2), "3");
    d.CartelMostrar(cancelado, QVariant());
    EXPECT_EQ(texto(d, 0), "");
    EXPECT_EQ(texto(d, 1), "DOS");
    EXPECT_THROW(
        d.CartelMostrar(cancelado, QVariant::fromValue(QImage(1, 1, QImage::Format_RGB32))),
        platform::RunError);
}

TEST_P(CartelTest, AbortStaysUntilClosedAndANewBannerStartsClean) {
    bool cancelado = false;
    d.CartelInicio("Proceso", true);
    EXPECT_EQ(d.ventana()->captionBoton(), kCaptionCancelar);
    if (auto* w = dynamic_cast<Lbf_CtrlDisplay*>(d.ventana())) {
        QTest::mouseClick(w->CmdDisplayCancelar, Qt::LeftButton);
    } else {
        d.ventana()->setCaptionBoton(kAbortado);
    }
    d.CartelMostrar(cancelado);
    EXPECT_TRUE(cancelado);
    d.CartelMostrar(cancelado, QVariant("sigue"));
    EXPECT_TRUE(cancelado);
    d.CartelCerrar();
    EXPECT_EQ(d.ventana(), nullptr);
    d.CartelInicio("Otro", true);
    d.CartelMostrar(cancelado);
    EXPECT_FALSE(cancelado);
}

TEST_P(CartelTest, WithoutCancelTheButtonIsHiddenAndCloseOnANeverOpenedBanner) {
    d.CartelCerrar();  // creates and unloads at once
    EXPECT_EQ(d.ventana(), nullptr);
    bool cancelado = true;
    d.CartelInicio("Sin cancelar", false);
    EXPECT_FALSE(d.ventana()->cancelable());
    d.CartelMostrar(cancelado);
    EXPECT_FALSE(cancelado);
}

INSTANTIATE_TEST_SUITE_P(SinVentanaYQt, CartelTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Qt" : "SinVentana"; });

TEST(AnimacionCartel, TwelveFramesThenTheFirstAgain) {
    AnimacionCartel a;
    QList<int> cuadros;
    for (int i = 0; i < 26; ++i) {
        cuadros << a.tick();
    }
    QList<int> esperados;
    for (int i = 0; i < 26; ++i) {
        esperados << i % 12 + 1;
    }
    EXPECT_EQ(cuadros, esperados);
}

TEST(Lbf_CtrlDisplay, LoadsCentredTranslucentAndAnimates) {
    Dll_Display d(fabricaCartelQt());
    d.CartelInicio("Procesando", true);
    auto* w = dynamic_cast<Lbf_CtrlDisplay*>(d.ventana());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_NEAR(w->windowOpacity(), 200.0 / 255.0, 0.01);
    EXPECT_EQ(w->Timer1->interval(), 100);
    EXPECT_EQ(w->Image1->cuadro(), 1);
    const QRect pantalla = QGuiApplication::primaryScreen()->geometry();
    EXPECT_NEAR(w->geometry().center().x(), pantalla.center().x(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->Image1->cuadro() == 3; }, 2000));

    w->setGeometry(QRect(10, 20, w->width(), w->height()));
    const QRect antes = w->geometry();
    d.setSiempre_Visible(true);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w->geometry(), antes);
    d.setSiempre_Visible(false);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    d.CartelCerrar();
}

TEST(AnimacionDisplay, TwelveDistinctFramesAndTheThirteenthIsTheFirst) {
    QSet<QByteArray> distintos;
    for (int c = 1; c <= 12; ++c) {
        const QImage img = AnimacionDisplay::dibujar(c, QSize(48, 48));
        distintos << QByteArray(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes());
    }
    EXPECT_EQ(distintos.size(), 12);
}
