#include "app/AuxErr.h"

#include "db/DB_Dll.h"
#include "platform/Equipo.h"
#include "platform/ErrorTrap.h"
#include "platform/Fechas.h"
#include "platform/Utilidades.h"

namespace app {

QString SentenciaAuxErr() {
    return QStringLiteral("select  top 1 * from AUX_ERR  with(nolock) ");
}

void GrabaAuxErr(const QString& Sql, QString& Proceso, long NumeroError,
                 const QString& Descripcion) {
    db::DB_Dll& base = db::principal();
    ado::Recordset rs;
    bool incompleta = false;
    // Every error is passed over; one while filling the row keeps it from being saved.
    const platform::ErrorTrap trap([&](const platform::RunError&) {
        incompleta = true;
        return platform::kIgnorar;
    });
    auto campo = [&](const char* nombre, const QVariant& valor) {
        return [&rs, nombre, valor] { rs[QString::fromLatin1(nombre)] = valor; };
    };
    trap.run({[&] {
        if (Proceso.isEmpty()) {
            Proceso = platform::nombreEjecutable();
        }
    }});
    incompleta = false;
    // Opened directly: this record is lost without a message when AUX_ERR is missing.
    trap.run({[&] {
        rs.Open(base.ORACLE_Dicc(SentenciaAuxErr()), *base.gCnn, ado::adOpenDynamic,
                ado::adLockOptimistic, -1);
    }});
    if (incompleta) {
        return;
    }
    trap.run({
        [&] { rs.AddNew(); },
        campo("Proceso", Proceso),
        campo("fecha", platform::FormatoFechaHora(QDateTime::currentDateTime())),
        campo("Error", QVariant::fromValue<qlonglong>(NumeroError)),
        campo("Descripcion", platform::Recortar(Descripcion, 250)),
        campo("SQL", Sql),
        campo("pc", platform::NombreEquipo()),
        campo("Usuario", base.gUsuario),
    });
    const platform::ErrorTrap silencio(
        [](const platform::RunError&) { return platform::kIgnorar; });
    silencio.run({
        [&] {
            if (incompleta) {
                rs.CancelUpdate();
            } else {
                rs.Update();
            }
        },
        [&] { base.CierraRecordset(rs); },
    });
}

}  // namespace app
