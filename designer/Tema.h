#pragma once

#include <QString>

namespace designer {

// The window theme of a workstation: its number (1 to 5, as the toolbar's
// picture strip uses it too) and the style sheet that draws it.
struct Tema {
    int numero = 1;
    QString archivo;  // below the program folder: "Styles/Vista.qss"...
};

// The theme number stored for this workstation's user ("Styles" in de000da.ini).
int leerEstilo();

// The theme for a number: 1 Vista, 2 WinXP Luna, 3 WinXP Royale, 4 iTunes,
// anything else Office 2007.
Tema temaPorEstilo(int estilo);

}  // namespace designer
