// Schema questions and column creation.
#include "db/DB_Dll.h"
#include "db/TextosSQL.h"
#include "platform/ErrorTrap.h"
#include "platform/Utilidades.h"

namespace db {

bool DB_Dll::ExisteTablaDB(const QString& Tabla) {
    bool hay = false;
    std::unique_ptr<ado::Recordset> rs;
    const QString buscada = platform::TrimBlancos(Tabla);
    const platform::ErrorTrap trap(reporte(QStringLiteral("VerificaCampos")));
    trap.run({
        [&] { rs = gCnn->OpenSchema(ado::adSchemaTables); },
        [&] {
            for (; rs && rs->State() == ado::adStateOpen && !rs->EOF_(); rs->MoveNext()) {
                const QString nombre = platform::TextoCampo((*rs)["TABLE_NAME"].Value());
                if (platform::IgualesTexto(platform::TrimBlancos(nombre), buscada)) {
                    hay = true;
                    return;
                }
            }
        },
    });
    return hay;
}

bool DB_Dll::ExisteCampoDB(const QString& Tabla, const QString& Campo) {
    if (esOracle()) {
        return false;
    }
    bool hay = false;
    std::unique_ptr<ado::Recordset> rs;
    const platform::ErrorTrap trap(reporte(QStringLiteral("VerificaCampos")));
    trap.run({
        [&] {
            rs = gCnn->OpenSchema(ado::adSchemaColumns, {QVariant(gDBName), QVariant(), Tabla});
        },
        [&] {
            for (; rs && rs->State() == ado::adStateOpen && !rs->EOF_(); rs->MoveNext()) {
                const QString nombre = platform::TextoCampo((*rs)["COLUMN_NAME"].Value());
                if (platform::IgualesTexto(nombre, Campo)) {
                    hay = true;
                    return;
                }
            }
        },
    });
    return hay;
}

void DB_Dll::AddField(const QString& Tabla, const QString& Campo, const QString& Tipo,
                      bool PermiteNulos, const QVariant& ValorDefault) {
    const platform::ErrorTrap trap(reporte(QStringLiteral("errAddField")));
    trap.run({[&] {
        QString sql = textos::sentenciaAddField(Tabla, Campo, Tipo, PermiteNulos, ValorDefault);
        EjecutaConsultaSQL(sql);
    }});
}

bool DB_Dll::VerCampoDB(const QString& Tabla, const QString& Campo, bool Agregar,
                        const QString& Tipo, bool PermiteNulos, const QVariant& ValorDefault) {
    if (ExisteTablaDB(Tabla) && !ExisteCampoDB(Tabla, Campo) && Agregar) {
        AddField(Tabla, Campo, Tipo, PermiteNulos, ValorDefault);
    }
    return true;
}

}  // namespace db
