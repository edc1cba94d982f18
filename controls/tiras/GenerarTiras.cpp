// Writes the toolbar's picture strips, one per theme, into the folder given as
// the only argument (the build runs it beside the program).
#include "controls/UtilKor.h"
#include "controls/qt/UtilKorDibujo.h"

#include <QDir>
#include <QString>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "uso: %s CARPETA\n", argv[0]);
        return 2;
    }
    const QDir carpeta(QString::fromLocal8Bit(argv[1]));
    // One strip per theme number, named as the toolbar looks for it.
    for (const char* tema : {"0", "1", "2", "3", "4"}) {
        const QString nombre = controls::UtilKor::archivoTira(QString::fromLatin1(tema));
        if (!controls::escribirBmp32(controls::dibujarTira(nombre), carpeta.filePath(nombre))) {
            std::fprintf(stderr, "no se pudo escribir %s\n", qPrintable(carpeta.filePath(nombre)));
            return 1;
        }
    }
    return 0;
}
