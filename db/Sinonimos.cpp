// SS_TSinonimos: users who are not administrators read confidential tables
// through restricted views ("SS_" + name).
#include "db/Sinonimos.h"

#include "db/Ajustes.h"
#include "db/DB_Dll.h"
#include "platform/Equipo.h"
#include "platform/Ini.h"

namespace db {

bool gConfidencialidad = false;

namespace ajustes {

QStringList programas(const QString& clave) {
    QStringList nombres;
    const QString valor = platform::LeerIni(kArchivo, kSeccion, clave, QString());
    for (const QString& n : valor.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!n.trimmed().isEmpty()) {
            nombres << n.trimmed();
        }
    }
    return nombres;
}

}  // namespace ajustes

namespace {

const QString kAdmin = QStringLiteral("@Admin_");

QString quitarAdmin(QString s) {
    return s.replace(kAdmin, QString(), Qt::CaseInsensitive);
}

// The five forms in which a name is redirected: followed by a blank or a ".",
// preceded by a blank or "(" (and "," before a ".").
void redirigir(QString& s, const QString& base, const QString& restringida) {
    const QString formas[][2] = {
        {QStringLiteral(" %1 "), QStringLiteral(" %1 ")},
        {QStringLiteral("(%1 "), QStringLiteral("(%1 ")},
        {QStringLiteral(" %1."), QStringLiteral(" %1.")},
        {QStringLiteral("(%1."), QStringLiteral("(%1.")},
        {QStringLiteral(",%1."), QStringLiteral(",%1.")},
    };
    for (const auto& f : formas) {
        s.replace(f[0].arg(base), f[1].arg(restringida), Qt::CaseInsensitive);
    }
}

// Reads the settings file: asked only when the statement names the view the
// list exempts, since this runs for every query of a non-administrator.
bool corriendoComo(const QString& clave) {
    const QString yo = platform::nombreEjecutable();
    for (const QString& n : ajustes::programas(clave)) {
        if (n.compare(yo, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

QString DB_Dll::SS_TSinonimos(const QString& Sentencia) const {
    if (gEsAdmin) {
        return quitarAdmin(Sentencia);
    }
    if (Sentencia.contains(QStringLiteral("MV_ASIENTOS"), Qt::CaseInsensitive) &&
        !db::gConfidencialidad) {
        return quitarAdmin(Sentencia);
    }
    QString s = Sentencia;
    redirigir(s, QStringLiteral("MA_CUENTAS"), QStringLiteral("SS_MA_CUENTAS"));
    s.replace(QStringLiteral("{MA_CUENTAS."), QStringLiteral("{SS_MA_CUENTAS."),
              Qt::CaseInsensitive);
    s.replace(QStringLiteral("@Admin_MA_CUENTAS"), QStringLiteral("MA_CUENTAS"),
              Qt::CaseInsensitive);
    const QString deposito = QStringLiteral("V_TA_DEPOSITO");
    if (s.contains(deposito, Qt::CaseInsensitive) &&
        !corriendoComo(ajustes::kSinRestriccionDeposito)) {
        redirigir(s, deposito, QStringLiteral("SS_V_TA_DEPOSITO"));
    }
    redirigir(s, QStringLiteral("MV_ASIENTOS"), QStringLiteral("SS_MV_ASIENTOS"));
    const QString familias = QStringLiteral("V_TA_FAMILIAS");
    if (s.contains(familias, Qt::CaseInsensitive) &&
        !corriendoComo(ajustes::kSinRestriccionFamilias)) {
        redirigir(s, familias, QStringLiteral("SS_V_TA_FAMILIAS"));
    }
    redirigir(s, QStringLiteral("V_TA_CAJAS"), QStringLiteral("SS_V_TA_CAJAS"));
    redirigir(s, QStringLiteral("AC_CUENTASDIARIO"), QStringLiteral("SS_AC_CUENTASDIARIO"));
    // The restricted view of this one is spelled with an extra underscore.
    redirigir(s, QStringLiteral("AC_CUENTASDIARIO_CCOSTO"),
              QStringLiteral("SS_AC_CUENTAS_DIARIO_CCOSTO"));
    return quitarAdmin(s);
}

}  // namespace db
