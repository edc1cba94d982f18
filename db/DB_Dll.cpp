#include "db/DB_Dll.h"

#include "ui/ReporteErrores.h"

namespace db {

DB_Dll::DB_Dll() : gCnn(std::make_unique<ado::Connection>()) {}

DB_Dll::~DB_Dll() = default;

int DB_Dll::TratamientoErrores(const platform::RunError& CodErr, int Botones,
                               const QString& Rutina) {
    return ui::TratamientoErroresEn(CodErr, Botones, Rutina, gLogErr);
}

platform::Reporter DB_Dll::reporte(const QString& rutina) {
    return
        [this, rutina](const platform::RunError& e) { return TratamientoErrores(e, 18, rutina); };
}

}  // namespace db
