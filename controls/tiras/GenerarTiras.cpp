// Writes the toolbar's picture strips, one per theme, into the folder given as
// the only argument (the build runs it beside the program).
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
    for (const char* archivo :
         {"ABM2021.bmp", "ABM2021B.bmp", "ABM2021M.bmp", "ABM2021V.bmp", "ABM2021i.bmp"}) {
        const QString nombre = QString::fromLatin1(archivo);
        if (!controls::escribirBmp32(controls::dibujarTira(nombre), carpeta.filePath(nombre))) {
            std::fprintf(stderr, "no se pudo escribir %s\n", qPrintable(carpeta.filePath(nombre)));
            return 1;
        }
    }
    return 0;
}
