#include "platform/ErrorTrap.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <deque>

using platform::ErrorTrap;
using platform::Honra;
using platform::Resultado;
using platform::RunError;

namespace {

struct Guion {
    std::deque<int> respuestas;
    int preguntas = 0;
    platform::Reporter reporter() {
        return [this](const RunError&) {
            ++preguntas;
            int r = respuestas.front();
            respuestas.pop_front();
            return r;
        };
    }
};

}  // namespace

TEST(ErrorTrap, RetryRepeatsTheFailedStepOnly) {
    Guion g{{4}};
    QStringList trace;
    int intentos = 0;
    ErrorTrap trap(g.reporter());
    auto r = trap.run({
        [&] { trace << "a"; },
        [&] {
            trace << "b";
            if (intentos++ == 0)
                throw RunError(91, "falla");
        },
        [&] { trace << "c"; },
    });
    EXPECT_EQ(r, Resultado::Completo);
    EXPECT_EQ(trace, QStringList({"a", "b", "b", "c"}));
    EXPECT_EQ(g.preguntas, 1);
}

TEST(ErrorTrap, IgnoreContinuesWithTheNextStepWhereHonoured) {
    struct Caso {
        const char* nombre;
        Honra honra;
        int respuesta;
        QStringList traza;
        Resultado resultado;
    };
    const Caso casos[] = {
        {"ignorar honrado", Honra::ReintentarEIgnorar, 5, {"a", "b", "c"}, Resultado::Completo},
        {"ignorar no honrado", Honra::SoloReintentar, 5, {"a", "b"}, Resultado::Abandonado},
        {"abortar", Honra::ReintentarEIgnorar, 3, {"a", "b"}, Resultado::Abandonado},
        {"respuesta ajena", Honra::ReintentarEIgnorar, 1, {"a", "b"}, Resultado::Abandonado},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        Guion g{{c.respuesta}};
        QStringList trace;
        ErrorTrap trap(g.reporter(), c.honra);
        auto r = trap.run({
            [&] { trace << "a"; },
            [&] {
                trace << "b";
                throw RunError(3021, "sin registro");
            },
            [&] { trace << "c"; },
        });
        EXPECT_EQ(r, c.resultado);
        EXPECT_EQ(trace, c.traza);
        EXPECT_EQ(trap.ultimoError().number(), 3021);
    }
}
