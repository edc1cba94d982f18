#include "ado/odbc/Diagnosticos.h"

#include "ado/Constantes.h"

namespace ado::odbc {

namespace {

// Short secrets would blank ordinary words out of messages; they are too weak
// to be recognised anyway.
constexpr qsizetype kSecretoMinimo = 4;

QString limpiar(const QString& mensaje, const QString& secreto) {
    QString m = sinPrefijos(mensaje);
    if (secreto.size() >= kSecretoMinimo) {
        m.replace(secreto, QStringLiteral("****"));
    }
    return m;
}

Error entrada(const RegistroDiag& r, long numero, const QString& fuente, const QString& secreto) {
    Error e{numero, limpiar(r.mensaje, secreto), r.nativo, r.sqlState, fuente};
    // A driver that does not give the server's severity: warnings are
    // information, anything else a statement error.
    e.Severidad = r.severidad >= 0 ? r.severidad : (esInformativo(r.sqlState) ? 0 : 16);
    e.Estado = r.estado >= 0 ? r.estado : 1;
    e.Linea = r.linea;
    e.Procedimiento = r.procedimiento;
    return e;
}

}  // namespace

Error entradaDiag(const RegistroDiag& r, const QString& fuente, const QString& secreto) {
    return entrada(r, esInformativo(r.sqlState) ? 0 : numeroAdo(r.sqlState), fuente, secreto);
}

QString sinPrefijos(const QString& mensaje) {
    qsizetype i = 0;
    while (i < mensaje.size() && mensaje[i] == QLatin1Char('[')) {
        const qsizetype cierre = mensaje.indexOf(QLatin1Char(']'), i);
        if (cierre < 0) {
            break;
        }
        i = cierre + 1;
        while (i < mensaje.size() && mensaje[i] == QLatin1Char(' ')) {
            ++i;
        }
    }
    return mensaje.mid(i).trimmed();
}

bool esInformativo(const QString& sqlState) {
    return sqlState.startsWith(QLatin1String("01")) || sqlState.startsWith(QLatin1String("00"));
}

long numeroAdo(const QString& s) {
    if (s == QLatin1String("42S02")) {
        return kNoSuchTable;
    }
    if (s == QLatin1String("22001") || s == QLatin1String("22003")) {
        return kDataOverflow;
    }
    if (s == QLatin1String("HYT00")) {
        return kQueryTimeout;
    }
    if (s == QLatin1String("28000")) {
        return kAuthFailed;
    }
    if (s == QLatin1String("07006") || s == QLatin1String("22018") || s == QLatin1String("22005")) {
        return kCantConvertValue;
    }
    if (s.startsWith(QLatin1String("23"))) {
        return kIntegrityViolation;
    }
    if (s.startsWith(QLatin1String("42")) || s.startsWith(QLatin1String("22")) ||
        s.startsWith(QLatin1String("21")) || s.startsWith(QLatin1String("24")) ||
        s.startsWith(QLatin1String("3")) || s == QLatin1String("HY000")) {
        // Statement errors: syntax, unknown names, RAISERROR, the server's own.
        return kErrorsInCommand;
    }
    return kProviderFailure;  // link failures (08xxx), driver and manager faults
}

bool esEnlacePerdido(const QString& s) {
    // 08004 is the server refusing a database (USE of one that does not exist,
    // which drivers send for a change of catalogue): the link stays.
    return (s.startsWith(QLatin1String("08")) && s != QLatin1String("08004")) ||
           s == QLatin1String("HYT01");
}

std::vector<Error> erroresDeFallo(const std::vector<RegistroDiag>& registros, const QString& fuente,
                                  const QString& secreto) {
    std::vector<Error> errores;
    std::vector<Error> avisos;
    for (const auto& r : registros) {
        if (esInformativo(r.sqlState)) {
            avisos.push_back(entrada(r, 0, fuente, secreto));
        } else {
            errores.push_back(entrada(r, numeroAdo(r.sqlState), fuente, secreto));
        }
    }
    if (errores.empty() && !avisos.empty()) {
        avisos.front().Number = kProviderFailure;
    }
    if (errores.empty() && avisos.empty()) {
        errores.push_back(Error{kProviderFailure,
                                QStringLiteral("El controlador ODBC fallo sin dar explicacion."), 0,
                                QStringLiteral("HY000"), fuente});
    }
    errores.insert(errores.end(), avisos.begin(), avisos.end());
    return errores;
}

std::vector<Error> mensajesInformativos(const std::vector<RegistroDiag>& registros,
                                        const QString& fuente, const QString& secreto) {
    std::vector<Error> salida;
    for (const auto& r : registros) {
        salida.push_back(entradaDiag(r, fuente, secreto));
    }
    return salida;
}

}  // namespace ado::odbc
