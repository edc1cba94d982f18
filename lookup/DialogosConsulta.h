#pragma once

#include "lookup/ArmadoConsulta.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// What the lookup engine hands its two dialogs and reads back from them. The
// windows (lookup/qt) implement DialogosConsulta; tests may install their own.
namespace lookup {

// The list dialog's properties, named as the family's dialog names them.
struct PedidoLista {
    QString Caption;
    QVariant StkNivel1, StkNivel2, StkNivel3, StkNivel4;
    QString MuestraStock;
    bool UsaLike = false;
    bool OrdenarPorLwv = false;  // the query has no ORDER BY (the rows are shown as they come)
    QVariant Clave;              // the value to position on
    QString CampoBusqueda;
    QString SQL;  // empty when the dialog shows `Opciones` instead
    QString gConnString;
    QString CampoDevuelto;  // the column whose value is returned (first when empty)
    bool CheckBoxes = false;
    bool UsaCantidades = false;
    QVariantList ValoresDefault;  // pre-selected values
    QStringList CmpsDevueltos;    // columns whose values are returned for the chosen row
    QStringList Opciones;         // options or file lines, one per row, when SQL is empty
    QString Separador;            // splits each of `Opciones` into columns (none when empty)
    // The query's parts when the engine built it: the search box then asks the
    // server for the first `Filas` matching rows (more as the operator
    // scrolls); otherwise it looks among the rows of `SQL`.
    PartesConsulta Busqueda;
    int Filas = 1000;
};

struct PedidoArbol {
    QString SQL;
    QString CampoDevuelto;
    bool Checks = false;
};

struct EleccionConsulta {
    bool aceptada = false;
    QVariant ValorDevuelto;
    QVariantList Valores;
    QVariantList Cantidades;
    QVariantMap CamposDevueltos;  // CmpsDevueltos of the chosen row, by column name
};

class DialogosConsulta {
  public:
    virtual ~DialogosConsulta() = default;
    virtual EleccionConsulta mostrarLista(const PedidoLista& pedido) = 0;
    virtual EleccionConsulta mostrarArbol(const PedidoArbol& pedido) = 0;
};

// The dialogs of this process; none means a lookup cannot be shown (headless),
// which ConsultaSearch reports as a RunError instead of waiting.
DialogosConsulta* dialogosConsulta();
void instalarDialogosConsulta(DialogosConsulta* dialogos);

}  // namespace lookup
