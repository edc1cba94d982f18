// Reading a script line by line: line ends, offsets to come back to, and the
// encoding found without reading the file into memory.
#include "platform/LectorLineas.h"
#include "platform/RunError.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

using namespace platform;

namespace {

QString escribir(const QTemporaryDir& dir, const QByteArray& bytes) {
    static int n = 0;
    const QString ruta = dir.filePath(QStringLiteral("f%1.txt").arg(++n));
    QFile f(ruta);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return ruta;
}

std::vector<LectorLineas::Linea> todas(LectorLineas& l) {
    std::vector<LectorLineas::Linea> r;
    while (auto linea = l.siguiente()) {
        r.push_back(*linea);
    }
    return r;
}

QStringList textos(const std::vector<LectorLineas::Linea>& lineas) {
    QStringList r;
    for (const auto& l : lineas) {
        r << l.texto;
    }
    return r;
}

QByteArray codificar(QStringConverter::Encoding e, const QString& s, bool marca) {
    QStringEncoder enc(e, marca ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
    return QByteArray(enc.encode(s));
}

}  // namespace

TEST(LectorLineas, LinesEndInCrLfLfOrCrAndKeepTheirOffsets) {
    QTemporaryDir dir;
    LectorLineas l(escribir(dir, "a\r\nbb\ncc\rd\r\n\r\ne"));
    const auto lineas = todas(l);
    EXPECT_EQ(textos(lineas), QStringList({"a", "bb", "cc", "d", "", "e"}));
    EXPECT_EQ(lineas[1].inicio, 3);
    EXPECT_EQ(lineas[1].fin, 6);
    EXPECT_EQ(lineas[5].fin, 15);

    l.irA(lineas[2].inicio);  // back to a line given earlier
    EXPECT_EQ(l.siguiente()->texto, "cc");
    l.alPrincipio();
    EXPECT_EQ(l.siguiente()->texto, "a");

    LectorLineas vacio(escribir(dir, ""));
    EXPECT_FALSE(vacio.siguiente());
    EXPECT_THROW(LectorLineas(dir.filePath("no-existe")), RunError);
}

// Lines longer than the read buffer, and a CR LF split across two reads.
TEST(LectorLineas, LongLinesAndLineEndsAcrossTheBuffer) {
    QTemporaryDir dir;
    const QByteArray larga(200 * 1024, 'x');
    QByteArray bytes = larga + "\r\n";
    bytes += QByteArray(64 * 1024 - bytes.size() % (64 * 1024) - 1, 'y') + "\r\nz";
    LectorLineas l(escribir(dir, bytes));
    const auto lineas = todas(l);
    ASSERT_EQ(lineas.size(), 3u);
    EXPECT_EQ(lineas[0].texto.size(), larga.size());
    EXPECT_EQ(lineas[2].texto, "z");
    EXPECT_EQ(lineas[2].inicio, bytes.size() - 1);
}

TEST(LectorLineas, EncodingByMarkZeroBytesOrValidUtf8) {
    QTemporaryDir dir;
    const QString texto = QString::fromUtf8("SELECT 'Peña €'\r\nGO\r\n");
    struct Caso {
        const char* nombre;
        QByteArray bytes;
        Codificacion codificacion;
        QString primera;
    };
    const Caso casos[] = {
        {"UTF-8 con marca", codificar(QStringConverter::Utf8, texto, true), Codificacion::Utf8,
         "SELECT 'Peña €'"},
        {"UTF-8 sin marca", texto.toUtf8(), Codificacion::Utf8, "SELECT 'Peña €'"},
        {"UTF-16 LE sin marca", codificar(QStringConverter::Utf16LE, texto, false),
         Codificacion::Utf16LE, "SELECT 'Peña €'"},
        {"UTF-16 BE sin marca", codificar(QStringConverter::Utf16BE, texto, false),
         Codificacion::Utf16BE, "SELECT 'Peña €'"},
        {"UTF-16 LE con marca", codificar(QStringConverter::Utf16LE, texto, true),
         Codificacion::Utf16LE, "SELECT 'Peña €'"},
        {"Windows-1252", "SELECT 'Pe\xF1" "a \x80'\r\n", Codificacion::Windows1252,
         "SELECT 'Peña €'"},
        {"solo ASCII", "SELECT 1\r\n", Codificacion::Windows1252, "SELECT 1"},
        {"UTF-8 roto al final",
         texto.toUtf8() + QByteArray(70 * 1024, 'a') + "\xC3", Codificacion::Windows1252,
         QString::fromUtf8("SELECT 'PeÃ±a â‚¬'")},
        {"secuencia demasiado larga", "SELECT '\xC0\xAF'", Codificacion::Windows1252,
         QString::fromUtf8("SELECT 'À¯'")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        LectorLineas l(escribir(dir, c.bytes));
        EXPECT_EQ(l.codificacion(), c.codificacion);
        const auto primera = l.siguiente();
        ASSERT_TRUE(primera);
        EXPECT_EQ(primera->texto, c.primera);
    }
}
