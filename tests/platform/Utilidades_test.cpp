#include "platform/Utilidades.h"
#include "platform/RunError.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>

using namespace platform;

TEST(Utilidades, ValorNumericoReadsTheLeadingNumberLikeVal) {
    struct Caso {
        const char* texto;
        QChar separador;
        double valor;
    };
    const Caso casos[] = {
        {"12", '.', 12},
        {"  -3.5xyz", '.', -3.5},
        {"1 234.5", '.', 1234.5},  // blanks anywhere are skipped
        {"\t+7\n", '.', 7},
        {"3,75", ',', 3.75},  // the workstation's separator
        {"3,75", '.', 3},     // another separator ends the number
        {"3.75", ',', 3},
        {"1.23456789", '.', 1.2346},  // four decimals
        {"0.00004", '.', 0},
        {"1E3", '.', 1000},
        {"2.5d-1", '.', 0.25},
        {"1E", '.', 1},  // no exponent digits: not an exponent
        {"&H10", '.', 16},
        {"&HFFFF", '.', -1},  // 16-bit when it fits in four digits
        {"&O17", '.', 15},
        {"abc", '.', 0},
        {"", '.', 0},
        {"-", '.', 0},
        {".5", '.', 0.5},
        {"16776960", '.', 16776960},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_DOUBLE_EQ(ValorNumerico(QString::fromLatin1(c.texto), c.separador), c.valor);
    }
    EXPECT_THROW(ValorNumerico("1E300", '.'), RunError);
}

TEST(Utilidades, BarraFinalEndsInExactlyOneSeparator) {
    const std::pair<const char*, const char*> casos[] = {
        {"/opt/quillon", "/opt/quillon/"},
        {"/opt/quillon/", "/opt/quillon/"},
        {"/opt/quillon//", "/opt/quillon/"},
        {"C:\\Zimo\\", "C:\\Zimo/"},
        {"/", "/"},
        {"", ""},
    };
    for (const auto& [entrada, salida] : casos) {
        SCOPED_TRACE(entrada);
        EXPECT_EQ(BarraFinal(entrada), QString::fromLatin1(salida));
    }
}

TEST(Utilidades, TextHelpersIgnoreCaseAndTrimBlanksOnly) {
    EXPECT_EQ(Reemplazar("Select * FROM t where SELECT", "select", "X"), "X * FROM t where X");
    EXPECT_EQ(Reemplazar("a|b|c", "|"), "abc");
    EXPECT_EQ(Reemplazar("abc", "", "X"), "abc");

    EXPECT_EQ(InStr("Provider=ORACLE", "oracle"), 10);
    EXPECT_EQ(InStr("abcabc", "BC", 3), 5);
    EXPECT_EQ(InStr("abc", "x"), 0);
    EXPECT_EQ(InStr("abc", "", 2), 2);
    EXPECT_EQ(InStr("abc", "a", 9), 0);
    EXPECT_THROW(InStr("abc", "a", 0), RunError);

    EXPECT_EQ(TrimBlancos("  \tuno dos\r\n  "), "\tuno dos\r\n");
    EXPECT_EQ(ContarPalabras("  LEN  "), 1);
    EXPECT_EQ(ContarPalabras("select  LEN(x) from t"), 4);
    EXPECT_EQ(ContarPalabras("   "), 0);
    EXPECT_EQ(Recortar("abcdef", 3), "abc");
    EXPECT_EQ(Recortar("ab", 250), "ab");
    EXPECT_TRUE(IgualesTexto("De000DA", "DE000da"));
}

TEST(Utilidades, ContieneTextoAnswersAsQtCaseInsensitive) {
    struct Caso {
        QString texto;
        const char* palabra;
        bool esperado;
    };
    const Caso casos[] = {
        {"drop view x CREATE view", "DROP", true},
        {"Begin Tran", "trans", false},
        {"x @admin_t", "@ADMIN_", true},
        {"PROVIDER=OraOLEDB.Oracle.1", "oracle", true},
        {"abc", "", true},
        {"ab", "abc", false},
        // Non-ASCII letters that fold to ASCII ones: Qt's comparison decides.
        {QString::fromUtf8("claſe"), "CLASE", true},
        {QString::fromUtf8("Kelvin"), "kelvin", true},
        {QString::fromUtf8("año TRANS"), "trans", true},
        {QString::fromUtf8("año"), "ANO", false},
    };
    for (const Caso& c : casos) {
        const QLatin1StringView palabra(c.palabra);
        EXPECT_EQ(ContieneTexto(c.texto, palabra), c.esperado) << c.texto.toStdString();
        EXPECT_EQ(c.texto.contains(palabra, Qt::CaseInsensitive), c.esperado)
            << c.texto.toStdString();
    }
}

TEST(Utilidades, NumbersAsTheRuntimeWritesThem) {
    const std::pair<double, const char*> casos[] = {
        {0, "0"},
        {-0.0, "0"},
        {12, "12"},
        {-3.5, "-3,5"},
        {0.0001, "0,0001"},
        {0.00001, "1E-05"},
        {1e14, "100000000000000"},
        {1e15, "1E+15"},
        {1.2345, "1,2345"},
    };
    for (const auto& [valor, texto] : casos) {
        SCOPED_TRACE(texto);
        EXPECT_EQ(FormatoNumero(valor, ','), QString::fromLatin1(texto));
    }
    EXPECT_EQ(TextoCampo(QVariant()), "");
    EXPECT_EQ(TextoCampo(QVariant(QMetaType(QMetaType::QString))), "");
    EXPECT_EQ(TextoCampo(QVariant(42)), "42");
    EXPECT_EQ(TextoCampo(QVariant(QDate(2024, 3, 7))), "07/03/2024");
}

TEST(Utilidades, CodificarIsReversibleAndNotReadable) {
    const QString textos[] = {
        "trevano", "Brenlow", "", "con, coma|y barra", QString::fromUtf8("contraseña €"), "AB12"};
    for (const QString& t : textos) {
        SCOPED_TRACE(t.toStdString());
        const QString c = Codificar(t);
        EXPECT_EQ(Decodificar(c), t);
        EXPECT_TRUE(QRegularExpression("^([0-9A-F]{2})*$").match(c).hasMatch()) << c.toStdString();
        if (t.size() > 2) {
            EXPECT_FALSE(c.contains(t, Qt::CaseInsensitive));
            EXPECT_NE(c, t);
        }
    }
    // Texts that differ only at the end still scramble to different values.
    EXPECT_NE(Codificar("password1"), Codificar("password2"));
    // A value that was stored in the clear stays readable.
    EXPECT_EQ(Decodificar("sa"), "sa");
    EXPECT_EQ(Decodificar("not hex!"), "not hex!");
}
