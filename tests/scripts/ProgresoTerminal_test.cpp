#include "scripts/ProgresoTerminal.h"

#include <gtest/gtest.h>

#include <cstdio>

using scripts::ProgresoTerminal;

TEST(ProgresoTerminal, BarFromThePositionAndTextCutToTheWidth) {
    EXPECT_EQ(ProgresoTerminal::linea(5, 10, "Ciclo: 1(5 de 10)", 80),
              "[##########          ]  50% Ciclo: 1(5 de 10)");
    EXPECT_EQ(ProgresoTerminal::linea(0, 0, "Analizando Script 3", 80), "Analizando Script 3");
    EXPECT_EQ(ProgresoTerminal::linea(0, 0, "abcdef", 4), "abc");
    EXPECT_EQ(ProgresoTerminal::linea(0, 0, "a\r\nb", 80), "a  b");
}

TEST(ProgresoTerminal, SilentWhenNotATerminal) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    {
        ProgresoTerminal p(f);
        EXPECT_EQ(p.picStatus(), nullptr);
        p.avance(1, 2, 1);
        p.pintar(0, "x 1%");
    }
    EXPECT_EQ(std::ftell(f), 0);
    {
        ProgresoTerminal p(f, 40, true);
        ASSERT_NE(p.picStatus(), nullptr);
        p.pintar(0, "Analizando Script 0 1%");
    }
    std::rewind(f);
    char buf[128] = {};
    std::fread(buf, 1, sizeof buf - 1, f);
    // The status box's own percentage is dropped; the line is cleared at the end.
    EXPECT_STREQ(buf, "\r\x1b[KAnalizando Script 0\r\x1b[K");
    std::fclose(f);
}
