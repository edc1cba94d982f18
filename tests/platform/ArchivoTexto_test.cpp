#include "platform/ArchivoTexto.h"
#include "platform/RunError.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace platform;

TEST(ArchivoTexto, Windows1252KeepsEveryByteAndMapsTheHighRange) {
    QByteArray todos;
    for (int b = 0; b < 256; ++b) {
        todos.append(char(b));
    }
    EXPECT_EQ(aWindows1252(deWindows1252(todos)), todos);

    EXPECT_EQ(deWindows1252("\x80\x93\x94\xF1\xD3"), QString::fromUtf8("€“”ñÓ"));
    EXPECT_EQ(aWindows1252(QString::fromUtf8("€ñ—")), QByteArray("\x80\xF1\x97"));
    EXPECT_EQ(aWindows1252(QString::fromUtf8("Ω✓")), QByteArray("??"));
}

TEST(ArchivoTexto, ByteOrderMarkChoosesTheEncoding) {
    struct Caso {
        const char* nombre;
        QByteArray bytes;
        Codificacion codificacion;
    };
    const QString texto = QString::fromUtf8("Añ€");
    const Caso casos[] = {
        {"ansi", QByteArray("A\xF1\x80"), Codificacion::Windows1252},
        {"utf-8", QByteArray("\xEF\xBB\xBF") + texto.toUtf8(), Codificacion::Utf8},
        {"utf-16le",
         QByteArray("\xFF\xFE"
                    "A\0\xF1\0\xAC\x20",
                    8),
         Codificacion::Utf16LE},
        {"utf-16be", QByteArray("\xFE\xFF\0A\0\xF1\x20\xAC", 8), Codificacion::Utf16BE},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        Codificacion usada{};
        EXPECT_EQ(decodificarTexto(c.bytes, &usada), texto);
        EXPECT_EQ(usada, c.codificacion);
        EXPECT_EQ(codificarTexto(texto, c.codificacion), c.bytes);
    }
}

TEST(ArchivoTexto, ReadAppendAndMissingFile) {
    QTemporaryDir dir;
    const QString ruta = QDir(dir.path()).filePath("a.txt");
    agregarTexto(ruta, QString::fromUtf8("uno ñ\r\n"));
    agregarTexto(ruta, "dos\r\n");
    EXPECT_EQ(leerTexto(ruta), QString::fromUtf8("uno ñ\r\ndos\r\n"));
    try {
        leerTexto(QDir(dir.path()).filePath("no.txt"));
        FAIL() << "expected RunError";
    } catch (const RunError& e) {
        EXPECT_EQ(e.number(), err::kFileNotFound);
    }
}
