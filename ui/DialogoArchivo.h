#pragma once

#include <QString>

namespace ui {

// The library's file dialog object: set the title, filter and default pattern,
// call MostrarAbrir, then read NombreArchivo or Cancelado. The dialog itself is
// the operator's (ui::Operador::elegirArchivo).
class DialogoArchivo {
  public:
    QString Titulo;
    QString Filtro;            // "Descripcion |*.EXT"
    QString PatronPorDefecto;  // "*.SQL"
    QString NombreArchivo;
    bool Cancelado = false;

    void MostrarAbrir();
};

}  // namespace ui
