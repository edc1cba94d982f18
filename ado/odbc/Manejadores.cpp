#include "ado/odbc/Manejadores.h"

namespace ado::odbc {

namespace {

// SQL Server's driver-specific diagnostic fields (the SQL Server drivers and
// FreeTDS define them alike; other drivers refuse them).
constexpr SQLSMALLINT kDiagEstado = -1150;
constexpr SQLSMALLINT kDiagSeveridad = -1151;
constexpr SQLSMALLINT kDiagProcedimiento = -1153;
constexpr SQLSMALLINT kDiagLinea = -1154;

// A numeric field, or `defecto` when the driver does not give it. The buffer
// is wider than any of them and zeroed, so a driver writing a 16-bit value
// still reads right.
int campoEntero(SQLSMALLINT tipo, SQLHANDLE h, SQLSMALLINT i, SQLSMALLINT campo, int defecto) {
    SQLLEN valor = 0;
    if (!SQL_SUCCEEDED(SQLGetDiagFieldW(tipo, h, i, campo, &valor, 0, nullptr))) {
        return defecto;
    }
    return static_cast<int>(static_cast<SQLINTEGER>(valor & 0xffffffff));
}

QString campoTexto(SQLSMALLINT tipo, SQLHANDLE h, SQLSMALLINT i, SQLSMALLINT campo) {
    SQLWCHAR buf[260] = {};
    SQLSMALLINT largo = 0;
    if (!SQL_SUCCEEDED(SQLGetDiagFieldW(tipo, h, i, campo, buf, sizeof(buf) - sizeof(SQLWCHAR),
                                        &largo))) {
        return {};
    }
    return deWc(buf, std::min<qsizetype>(largo / 2, 259));
}

// SQL Server's refused logins: wrong login or password, untrusted domain,
// expired or must-change password, login disabled.
bool esLoginRechazado(long nativo) {
    return nativo == 18456 || nativo == 18452 || nativo == 18470 || nativo == 18486 ||
           nativo == 18487 || nativo == 18488;
}

}  // namespace

std::vector<RegistroDiag> leerRegistros(SQLSMALLINT tipo, SQLHANDLE h) {
    std::vector<RegistroDiag> registros;
    if (h == nullptr) {
        return registros;
    }
    for (SQLSMALLINT i = 1;; ++i) {
        SQLWCHAR estado[6] = {};
        SQLINTEGER nativo = 0;
        std::vector<SQLWCHAR> texto(1024);
        SQLSMALLINT largo = 0;
        SQLRETURN rc = SQLGetDiagRecW(tipo, h, i, estado, &nativo, texto.data(),
                                      static_cast<SQLSMALLINT>(texto.size()), &largo);
        if (rc == SQL_SUCCESS_WITH_INFO && largo >= static_cast<SQLSMALLINT>(texto.size())) {
            texto.resize(static_cast<std::size_t>(largo) + 1);
            rc = SQLGetDiagRecW(tipo, h, i, estado, &nativo, texto.data(),
                                static_cast<SQLSMALLINT>(texto.size()), &largo);
        }
        if (!SQL_SUCCEEDED(rc)) {
            break;
        }
        const qsizetype n = std::min<qsizetype>(largo, static_cast<qsizetype>(texto.size()) - 1);
        RegistroDiag r{deWc(estado, 5), static_cast<long>(nativo), deWc(texto.data(), n)};
        r.severidad = campoEntero(tipo, h, i, kDiagSeveridad, -1);
        r.estado = campoEntero(tipo, h, i, kDiagEstado, -1);
        r.linea = campoEntero(tipo, h, i, kDiagLinea, 0);
        r.procedimiento = campoTexto(tipo, h, i, kDiagProcedimiento);
        if (r.sqlState == QLatin1String("42000") && esLoginRechazado(r.nativo)) {
            // FreeTDS reports a refused login as a statement's error; SQL
            // Server's own drivers as 28000, which tells a wrong password apart.
            r.sqlState = QStringLiteral("28000");
        }
        registros.push_back(std::move(r));
    }
    return registros;
}

}  // namespace ado::odbc
