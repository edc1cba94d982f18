#pragma once

#include <QImage>
#include <QString>

namespace controls {

// The toolbar's pictures, drawn here rather than shipped as artwork: one strip
// per theme, eight square pictures in bar order (Nuevo, Borrar, Reporte,
// Consultar, Planilla, Cancelar, Grabar, Cerrar).

// Side of one picture in the installed strips, in pixels.
constexpr int kLadoFigura = 32;

// Draws the strip named by a theme's file ("ABM2021B.bmp"...; an unknown name
// gives the plain strip). The image has an alpha channel.
QImage dibujarTira(const QString& archivoTira, int lado = kLadoFigura);

// Writes a 32-bit bitmap that keeps the alpha channel (Qt's own writer drops
// it). Returns false when the file cannot be written.
bool escribirBmp32(const QImage& imagen, const QString& ruta);

// Picture k (0..7) of a strip.
QImage figuraDeTira(const QImage& tira, int k);

}  // namespace controls
