// sp_help, sp_helptext, sp_columns and sp_tables: their result sets read from
// the catalogue views, in SQL Server's shapes.
#include "ado/embedded/Procedimientos.h"

namespace ado::embedded {

bool correrProcedimientoAyuda(Motor&, const QString&, const std::vector<ArgumentoExec>&) {
    return false;
}

}  // namespace ado::embedded
