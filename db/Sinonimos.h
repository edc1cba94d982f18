#pragma once

// The switch of the confidential accounts' filter (DB_Dll::SS_TSinonimos):
// configuration key SS_CONFIDENCIALIDAD, set by CargarConfiguracion. When it
// is off, statements naming MV_ASIENTOS go through unrestricted.
namespace db {

extern bool gConfidencialidad;

}  // namespace db
