#pragma once

#include <QStringList>

namespace scripts {

// The indexes the family's reports need on the large movement tables.
const QStringList& sentenciasIndicesAdicionales();

// Warns the operator, runs every index statement on the main connection (one
// that fails, usually because the index exists, is skipped silently) and tells
// the operator it is done.
void CrearIndicesAdicionales();

// The two statements that create V_TA_Percepcion.
QStringList sentenciasTablaPercepcion();

}  // namespace scripts
